/*
 * Picks a consent plan, opens the screen that plan asks for and passes the player's answers on to
 * analytics. UpdateValue has to choose CurrentOrder first, because ShouldShowAtLevel and ShowIDFA
 * search only that plan. ShowIDFA also remembers the decoration, the banner pop-up flag and the
 * reason for showing, which OpenAppleScreen, IDFAConsentRejected and IDFA_Screen_Ended use later
 * in the flow. isOpen guards the whole sequence against a second start, including the pause in
 * which no screen is visible.
 */
#include "services/IDFAController.h"

#include <algorithm>

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/tracking/TrackingAuthorization.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

namespace {

// Accepts null, so callers can pass unset scene references and the null results of Screen or
// Decoration directly.
void SetActive(tu::GameObject* o, bool active) {
    if (o && o->activeSelf() != active) o->SetActive(active);
}

// Turns the zero-based level index into the number plans are written with; 0 means there is no
// level manager to ask.
int CurrentLevelNumber() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->LevelManager ? gm->LevelManager->CurrentLevel() + 1 : 0;
}

}  // namespace

void IDFAController::UpdateValue() {
    const int count = int(IDFA_ORDERs.size());
    if (count == 0) {
        // Stays quiet when the flow is off and no plan was ever chosen, since nothing is missing
        // then.
        if (mCurrentOrderIndex != -1 || IDFAConsentIsActive())
            tu::Log::Error("IDFAController: no consent plans in the scene; no consent screen can open");
        mCurrentOrderIndex = -1;
        CurrentOrder = {};
        return;
    }
    int number = PangolinConnection::GetIDFAOrder(IDFA_ORDER_DEFAULT);
    if (number < 1) {
        tu::Log::Warning("IDFAController: consent plan ", number,
                         " does not exist (plans count from 1); using ", IDFA_ORDER_DEFAULT);
        number = IDFA_ORDER_DEFAULT;
    }
    // With three plans, number 2 gives index 1, and number 7 gives 6, clamped to 2. The clamp also
    // covers a scene default outside the list.
    mCurrentOrderIndex = std::clamp(number - 1, 0, count - 1);
    // CurrentOrder is a copy, so later edits to IDFA_ORDERs take effect only after another call.
    CurrentOrder = IDFA_ORDERs[size_t(mCurrentOrderIndex)];
}

bool IDFAController::IDFAConsentIsActive() const {
    return PangolinConnection::GetIDFAConsentActive();
}

bool IDFAController::GetIDFA() const {
    return PlayerPreferences::Prefs().GetInt(PreferenceKeys::IDFA, 0) != 0;
}

void IDFAController::SetIDFA() {
    PlayerPreferences::Prefs().SetInt(PreferenceKeys::IDFA, 1);
}

// Only answers the question; ShowIDFA is what marks the level as shown.
bool IDFAController::ShouldShowAtLevel(int levelNumber) const {
    if (!IDFAConsentIsActive() || GetIDFA() || isOpen) return false;
    if (mShownAtLevels.count(levelNumber)) return false;
    return std::any_of(CurrentOrder.Idfa_Infos.begin(), CurrentOrder.Idfa_Infos.end(),
                       [levelNumber](const IDFA_Info& i) { return i.LevelInterval == levelNumber; });
}

tu::GameObject* IDFAController::Screen(ConsentScreen screen) const {
    // A negative value becomes a huge index in this cast, so the one bound check below rejects it
    // too.
    const size_t i = size_t(screen);
    return i < IDFAScreens.size() ? IDFAScreens[i].get() : nullptr;
}

tu::GameObject* IDFAController::Decoration(AppleConsentType type) const {
    switch (type) {
        case AppleConsentType::apple_with_highlight:
            return HighlightLine.get();
        case AppleConsentType::apple_with_arrow:
            return GreenArrow.get();
        case AppleConsentType::apple_with_red_green_highlight:
            return Highlightx2.get();
        case AppleConsentType::apple_with_double_arrow:
            return DoubleArrow.get();
        case AppleConsentType::apple_with_smiley:
            return Smiley.get();
        case AppleConsentType::apple_with_road_sign:
            return Turn.get();
        case AppleConsentType::apple_with_traffic_light:
            return Trafficlight.get();
        case AppleConsentType::Normal:
            break;
    }
    // Reached for Normal and for values outside the enumeration: neither has a decoration to show.
    return nullptr;
}

void IDFAController::ShowIDFA(IDFA_ShowType type) {
    mLastShowType = type;
    // A second request while a screen is up would open it again over itself and report it twice.
    if (isOpen) return;
    const int level = CurrentLevelNumber();
    // The first matching entry wins. A level request needs an entry for exactly the current level
    // number; any other request takes the first entry marked InterstitialStart, whatever the
    // level.
    auto it =
        std::find_if(CurrentOrder.Idfa_Infos.begin(), CurrentOrder.Idfa_Infos.end(), [&](const IDFA_Info& i) {
            return type == IDFA_ShowType::Level ? i.LevelInterval == level
                                                : i.IDFA_ShowType == IDFA_ShowType::InterstitialStart;
        });
    if (it == CurrentOrder.Idfa_Infos.end()) return;
    tu::GameObject* screen = Screen(it->idfaScreen);
    if (!screen) {
        tu::Log::Error("IDFAController: the plan names consent screen ", int(it->idfaScreen),
                       ", which the scene does not have");
        return;
    }
    // Marked only once the screen is known to exist, so a plan naming an absent screen does not
    // use up its level.
    if (type == IDFA_ShowType::Level) mShownAtLevels.insert(level);
    IsBannerUpsidePopupActive = it->IsBannerUpsidePopupActive;
    if (it->idfaScreen == ConsentScreen::apple) SetActive(Decoration(it->AppleConsentType), true);
    // Kept even when another screen opens first, because OpenAppleScreen later picks its
    // decoration from it and AppleType its report name.
    LastCreatedAppleConsentType = it->AppleConsentType;
    OpenScreen(screen, true);
}

// With closeAll the requested screen is switched off too if it was showing, then on again, so it
// starts afresh. Without it, screens already up stay visible beside the new one.
void IDFAController::OpenScreen(tu::GameObject* screen, bool closeAll) {
    if (closeAll)
        for (const auto& s : IDFAScreens) SetActive(s.get(), false);
    SetActive(screen, true);
    isOpen = true;
}

void IDFAController::CloseScreen() {
    for (const auto& s : IDFAScreens) SetActive(s.get(), false);
    isOpen = false;
    // Decorations are separate objects from the screens in the list, so they are cleared here or
    // the next prompt copy could show an old one.
    for (tu::GameObject* d : {HighlightLine.get(), GreenArrow.get(), Highlightx2.get(), DoubleArrow.get(),
                              Smiley.get(), Turn.get(), Trafficlight.get()})
        SetActive(d, false);
}

void IDFAController::OpenAppleScreen(bool closeAll) {
    // Must come before the decoration is switched on, as CloseScreen hides all of them.
    if (closeAll) CloseScreen();
    SetActive(Decoration(LastCreatedAppleConsentType), true);
    OpenScreen(Screen(ConsentScreen::apple), closeAll);
}

void IDFAController::OpenAppleScreenAfter(float delay) {
    CloseScreen();
    // CloseScreen has just cleared the flag, so it has to be set again after that call.
    isOpen = true;  // the flow is still under way: nothing else may open in the gap
    // The wait is held to 0..5 seconds here as well, whatever the caller passes: 8 becomes 5 and
    // -1 becomes 0.
    tu::DelayUtility::DelayedAction(
        *this, [this] { OpenAppleScreen(true); }, std::clamp(delay, 0.0f, kMaxDelayAfterClick), true);
}

void IDFAController::ShowMakeItYourOwn() {
    OpenScreen(Screen(ConsentScreen::make_it_your_own), true);
}

void IDFAController::IDFA_Screen_Ended() {
    // Only a flow requested at the start of an interstitial goes on to the ad; one started by a
    // level ends here.
    if (mLastShowType != IDFA_ShowType::InterstitialStart) return;
    GameManager* gm = GameManager::Instance;
    if (gm && gm->AdManager) gm->AdManager->ShowInterstitial(false);
}

void IDFAController::RequestSystemPrompt() {
    // The platform's answer is only logged; the stored consent value does not depend on it.
    tu::tracking::TrackingAuthorization::Main().RequestAuthorization([](tu::tracking::TrackingStatus s) {
        tu::Log::Info("IDFAController: tracking ", tu::tracking::ToString(s));
    });
}

std::string IDFAController::AppleType() const {
    if (LastCreatedAppleConsentType == AppleConsentType::Normal) return "default";
    return AppleConsentTypeName(LastCreatedAppleConsentType);
}

void IDFAController::IDFAConsentShown(const std::string& name) {
    PangolinConnection::IDFAConsentShown(name);
}
void IDFAController::IDFAConsentAccepted(const std::string& name) {
    PangolinConnection::IDFAConsentAccepted(name);
}
void IDFAController::IDFAConsentRejected(const std::string& name) {
    // The flag comes from the plan entry ShowIDFA opened. The delayed action holds its own
    // reference to the pop-up, and hiding one that is already hidden does nothing.
    if (IsBannerUpsidePopupActive && BannerUpsidePopup) {
        SetActive(BannerUpsidePopup.get(), true);
        tu::DelayUtility::DelayedAction(
            *this, [popup = BannerUpsidePopup] { SetActive(popup.get(), false); }, kBannerPopupSeconds, true);
    }
    PangolinConnection::IDFAConsentRejected(name);
}
void IDFAController::AppleIDFAConsentShown() {
    const std::string type = AppleType();
    // An empty type means an unknown decoration value, and no report is sent for it.
    if (!type.empty()) PangolinConnection::AppleIDFAConsentShown(type);
}
void IDFAController::AppleIDFAConsentAccepted() {
    const std::string type = AppleType();
    if (!type.empty()) PangolinConnection::AppleIDFAConsentAccepted(type);
}
void IDFAController::AppleIDFAConsentRejected() {
    const std::string type = AppleType();
    if (!type.empty()) PangolinConnection::AppleIDFAConsentRejected(type);
}
