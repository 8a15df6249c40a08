/*
 * Maps the two consent enumerations to the texts that name them, with one switch for each. Both
 * functions hand out string literals, which last for the whole run and must not be freed.
 */
#include "services/IDFA_Info.h"

// The switch has no default label, so a compiler can warn when an enumerator is added without a
// case here.
const char* ConsentScreenName(ConsentScreen screen) {
    switch (screen) {
        case ConsentScreen::wall_of_text:
            return "wall_of_text";
        case ConsentScreen::plain_text:
            return "plain_text";
        case ConsentScreen::dont_miss_out:
            return "dont_miss_out";
        case ConsentScreen::dont_miss_out_button:
            return "dont_miss_out_button";
        case ConsentScreen::apple:
            return "apple";
        case ConsentScreen::speech_bubble:
            return "speech_bubble";
        case ConsentScreen::toggle:
            return "toggle";
        case ConsentScreen::apple_like_prime:
            return "apple_like_prime";
        case ConsentScreen::make_it_your_own:
            return "make_it_your_own";
        case ConsentScreen::make_it_your_own_redesign:
            return "make_it_your_own_redesign";
        case ConsentScreen::click_for_fun:
            return "click_for_fun";
        case ConsentScreen::agree_to_terms:
            return "agree_to_terms";
        case ConsentScreen::thisgameisfree:
            return "thisgameisfree";
        case ConsentScreen::giftbox:
            return "giftbox";
        case ConsentScreen::agree_to_terms_on_decline:
            return "agree_to_terms_on_decline";
    }
    // Reached by a number outside 0 to 14, such as static_cast<ConsentScreen>(15). The result is
    // an empty string, not a null pointer.
    return "";
}

// The texts match the enumerators letter for letter, including the capital in "Normal".
const char* AppleConsentTypeName(AppleConsentType type) {
    switch (type) {
        case AppleConsentType::Normal:
            return "Normal";
        case AppleConsentType::apple_with_highlight:
            return "apple_with_highlight";
        case AppleConsentType::apple_with_arrow:
            return "apple_with_arrow";
        case AppleConsentType::apple_with_red_green_highlight:
            return "apple_with_red_green_highlight";
        case AppleConsentType::apple_with_double_arrow:
            return "apple_with_double_arrow";
        case AppleConsentType::apple_with_smiley:
            return "apple_with_smiley";
        case AppleConsentType::apple_with_road_sign:
            return "apple_with_road_sign";
        case AppleConsentType::apple_with_traffic_light:
            return "apple_with_traffic_light";
    }
    // The same fallback for numbers outside 0 to 7, so a caller can read the result without a null
    // check.
    return "";
}
