#pragma once
// The tracking-consent plans: which screen design shows at which level, and how the in-game copy of
// the system prompt is decorated. Values are the designs' indices in IDFAController::IDFAScreens.
#include <vector>

enum class ConsentScreen {
    wall_of_text = 0,
    plain_text = 1,
    dont_miss_out = 2,
    dont_miss_out_button = 3,
    apple = 4,  // the in-game copy of the system prompt; every other design leads to it
    speech_bubble = 5,
    toggle = 6,
    apple_like_prime = 7,
    make_it_your_own = 8,
    make_it_your_own_redesign = 9,
    click_for_fun = 10,
    agree_to_terms = 11,
    thisgameisfree = 12,
    giftbox = 13,
    agree_to_terms_on_decline = 14,
};
inline constexpr int kConsentScreenCount = 15;
// The scene object name of a design ("wall_of_text", ...); empty outside the enumeration.
const char* ConsentScreenName(ConsentScreen screen);

enum class AppleConsentType {
    Normal = 0,
    apple_with_highlight = 1,
    apple_with_arrow = 2,
    apple_with_red_green_highlight = 3,
    apple_with_double_arrow = 4,
    apple_with_smiley = 5,
    apple_with_road_sign = 6,
    apple_with_traffic_light = 7,
};
// "Normal", "apple_with_highlight", ...; empty outside the enumeration.
const char* AppleConsentTypeName(AppleConsentType type);

enum class IDFA_ShowType { Level = 0, InterstitialStart = 1 };

// One planned screen.
struct IDFA_Info {
    ConsentScreen idfaScreen = ConsentScreen::apple;
    int LevelInterval = 0;  // the level number (CurrentLevel + 1) it shows at
    ::IDFA_ShowType IDFA_ShowType = ::IDFA_ShowType::Level;
    ::AppleConsentType AppleConsentType = ::AppleConsentType::Normal;
    bool IsBannerUpsidePopupActive = false;  // a pop-up above the banner after a rejection
};

// One plan.
struct IDFA_ORDER {
    std::vector<IDFA_Info> Idfa_Infos;
};
