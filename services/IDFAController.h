#pragma once
// The tracking-consent flow: the plans set in the scene, the one remote configuration picks, and the
// screens it opens. The tap-to-start screen starts it at a planned level; an explanatory screen leads
// to the in-game copy of the system prompt, and an Allow there asks the platform itself. Every step
// is reported. Once the player has accepted anywhere ("IDFA" = 1) the flow never starts again.
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "services/IDFA_Info.h"

class IDFAController : public tu::Component {
    TU_COMPONENT(IDFAController)
public:
    // Longest wait between an answer and the system prompt's copy a remote value may ask for: beyond
    // it the player would sit before an empty screen.
    static constexpr float kMaxDelayAfterClick = 5.0f;
    // How long the pop-up above the banner stays after a rejection, unless tapped away.
    static constexpr float kBannerPopupSeconds = 4.0f;

    bool isOpen = false;
    std::vector<tu::Ref<tu::GameObject>> IDFAScreens;  // indexed by ConsentScreen
    std::vector<IDFA_ORDER> IDFA_ORDERs;
    IDFA_ORDER CurrentOrder;
    int IDFA_ORDER_DEFAULT = 1;  // 1-based, like the remote value
    AppleConsentType LastCreatedAppleConsentType = AppleConsentType::Normal;
    tu::Ref<tu::GameObject> BannerUpsidePopup;
    bool IsBannerUpsidePopupActive = false;
    tu::Ref<tu::GameObject> HighlightLine, GreenArrow, Highlightx2, DoubleArrow, Smiley, Turn, Trafficlight;
    IDFA_ShowType mLastShowType = IDFA_ShowType::Level;

    // Picks CurrentOrder from remote "idfa_order_new" (1-based); a value below 1 or a missing plan list
    // falls back to the scene's default, a value past the last plan takes the last one.
    void UpdateValue();
    // The plan's position UpdateValue chose, -1 while there is no plan at all.
    int CurrentOrderIndex() const { return mCurrentOrderIndex; }
    bool IDFAConsentIsActive() const;
    bool GetIDFA() const;
    void SetIDFA();
    // The tap-to-start check: the flow is on, not accepted yet, the current plan has a screen at this
    // level number and that screen has not been shown at it in this run.
    bool ShouldShowAtLevel(int levelNumber) const;

    void ShowIDFA(IDFA_ShowType type);
    void OpenScreen(tu::GameObject* screen, bool closeAll);
    void OpenAppleScreen(bool closeAll);
    // After "delay_after_idfa" seconds of real time: the copy of the system prompt, with nothing shown
    // in between. Runs on this always-active object, so closing the screen that asked cannot drop it.
    void OpenAppleScreenAfter(float delay);
    void CloseScreen();
    void ShowMakeItYourOwn();
    void IDFA_Screen_Ended();
    // The platform's own prompt, after an Allow on its in-game copy.
    void RequestSystemPrompt();

    void IDFAConsentShown(const std::string& name);
    void IDFAConsentAccepted(const std::string& name);
    void IDFAConsentRejected(const std::string& name);
    void AppleIDFAConsentShown();
    void AppleIDFAConsentAccepted();
    void AppleIDFAConsentRejected();

    tu::GameObject* Screen(ConsentScreen screen) const;
    tu::GameObject* Decoration(AppleConsentType type) const;

private:
    // The "type" of the system-prompt copy's reports; empty for a value outside the enumeration.
    std::string AppleType() const;
    int mCurrentOrderIndex = -1;
    std::set<int> mShownAtLevels;  // level numbers the flow opened at in this run
};
