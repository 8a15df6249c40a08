/*
 * Drives the buttons, pages and pressed looks of one consent screen and turns taps into calls on
 * the shared IDFAController. OnCreate wires the buttons once, OnEnable resets the screen and
 * reports it as shown, and Update holds input and banner off until OnDisable gives them back.
 * Accepting an explanatory screen opens the in-game copy of the system prompt, whose object name
 * makes the same code take its other branch: close the flow, then ask the platform.
 */
#include "services/IDFAScreenController.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/Button.h"
#include "puzzle/InputManager.h"
#include "services/AdManager.h"
#include "services/IDFAController.h"
#include "services/PangolinConnection.h"

namespace {

// Skips unset references and objects already in the wanted state, so optional parts of a design
// need no checks by the callers.
void SetActive(const tu::Ref<tu::GameObject>& o, bool active) {
    if (o && o->activeSelf() != active) o->SetActive(active);
}

void SetInput(bool enabled) {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->InputManager) gm->InputManager->InputEnabled = enabled;
}

void ShowBanner(bool show) {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->AdManager) gm->AdManager->ShowHideBanner(show, true);
}

}  // namespace

bool IDFAScreenController::IsApple() const {
    // The object's name selects the branch, so renaming the scene object changes which flow and
    // which reports it gets.
    return gameObject().name == ConsentScreenName(ConsentScreen::apple);
}

bool IDFAScreenController::AcceptsWithTick(const std::string& n) {
    for (ConsentScreen s : {ConsentScreen::dont_miss_out_button, ConsentScreen::make_it_your_own_redesign,
                            ConsentScreen::click_for_fun, ConsentScreen::agree_to_terms,
                            ConsentScreen::agree_to_terms_on_decline})
        if (n == ConsentScreenName(s)) return true;
    return false;
}

void IDFAScreenController::OnCreate() {
    float delay = PangolinConnection::GetDelayAfterIDFA();
    // Finiteness is tested first because NaN passes both range comparisons and std::clamp would
    // hand it back. A remote 9 becomes 5, -1 becomes 0, and NaN or infinity becomes 0.5.
    if (!std::isfinite(delay) || delay < 0 || delay > IDFAController::kMaxDelayAfterClick) {
        tu::Log::Warning("IDFAScreenController: delay_after_idfa ", delay, " is outside 0..",
                         IDFAController::kMaxDelayAfterClick, " s; clamped");
        delay = std::isfinite(delay) ? std::clamp(delay, 0.0f, IDFAController::kMaxDelayAfterClick) : 0.5f;
    }
    delayAfterClick = delay;
    // A second round of listeners would make one tap accept or reject twice, so the wiring below
    // runs once per object.
    if (mWired) return;
    mWired = true;
    const bool withTick = AcceptsWithTick(gameObject().name);
    if (!withTick) {
        SetActive(acceptPressedBg, false);
        SetActive(rejectPressedBg, false);
    }
    if (acceptButton)
        acceptButton->onClick.AddListener([this, withTick] { withTick ? AcceptWithTick() : Accept(); });
    if (rejectButton) rejectButton->onClick.AddListener([this] { Reject(); });
}

// Brings a reopened screen back to its starting state: first page, no tick, buttons usable. The
// shown report goes out on each enabling, not just the first.
void IDFAScreenController::OnEnable() {
    currentBgPanel = 0;
    ShowPages();
    SetInput(false);
    SetActive(tick, false);
    if (!idfaController) {
        tu::Log::Error("IDFAScreenController: ", gameObject().name, " has no consent controller");
    } else if (!IsApple()) {
        idfaController->IDFAConsentShown(gameObject().name);
    } else {
        // The copy may have been closed with a button still drawn as pressed.
        ApplePointerUp();
        idfaController->AppleIDFAConsentShown();
    }
    ResetButtons();
}

void IDFAScreenController::Update() {
    // Repeated on each update, so input or a banner switched on elsewhere in the meantime goes off
    // again. This also covers one consent screen closing, and restoring both in OnDisable, while
    // another is up.
    SetInput(false);
    ShowBanner(false);
    // The system-prompt copy darkens the button under the finger, like the real dialog.
    if (IsApple()) {
        // Accept wins when both buttons are held; -1 means neither.
        const int pressed = acceptButton && acceptButton->isPressed()   ? 0
                            : rejectButton && rejectButton->isPressed() ? 1
                                                                        : -1;
        // The backgrounds are touched only when the held button changes.
        if (pressed != mPressed) {
            mPressed = pressed;
            pressed < 0 ? ApplePointerUp() : ApplePointerDown(pressed);
        }
    }
}

void IDFAScreenController::OnDisable() {
    SetInput(true);
    ResetButtons();
    ShowBanner(true);
}

// Undoes what AcceptWithTick and TickThenAccept changed; without it a reopened screen would keep a
// dead accept button and no reject button.
void IDFAScreenController::ResetButtons() {
    if (acceptButton) acceptButton->interactable = true;
    SetActive(tick, false);
    if (rejectButton) SetActive(tu::Ref<tu::GameObject>(&rejectButton->gameObject()), true);
}

// A page is shown alone; reopening a multi-page screen starts again at its first page rather than
// the page it was left on, which might be hidden.
void IDFAScreenController::ShowPages() {
    for (size_t i = 0; i < nextOne.size(); ++i) SetActive(nextOne[i], int(i) == currentBgPanel);
}

void IDFAScreenController::AcceptWithTick() {
    // Blocks a second tap during the tick's pause, which would start another task and accept
    // twice.
    if (acceptButton) acceptButton->interactable = false;
    tu::Tasks::Start(*this, TickThenAccept());
}

tu::Task IDFAScreenController::TickThenAccept() {
    if (rejectButton) SetActive(tu::Ref<tu::GameObject>(&rejectButton->gameObject()), false);
    SetActive(tick, true);
    // Leaves the ticked box visible for one second before the screen moves on.
    co_await tu::WaitForSeconds(1.0);
    Accept();
}

// On an explanatory screen this opens the prompt's copy and reports the screen by name. On the
// copy itself it reports, closes the flow, lets a waiting interstitial start and only then
// requests the platform's prompt.
void IDFAScreenController::Accept() {
    IDFAController* c = idfaController.get();
    if (!c) return;
    const std::string name = gameObject().name;
    if (!IsApple()) {
        // The speech bubble stays under the prompt's copy; every other explanation makes way for it.
        const bool closeAll = name != ConsentScreenName(ConsentScreen::speech_bubble);
        if (name == ConsentScreenName(ConsentScreen::agree_to_terms))
            c->OpenAppleScreenAfter(delayAfterClick);  // a blank pause, then the copy, shown once
        else
            c->OpenAppleScreen(closeAll);
        c->IDFAConsentAccepted(name);
    } else {
        c->AppleIDFAConsentAccepted();
        if (GameManager::Instance)
            GameManager::Instance->CloseIDFA();
        else
            c->CloseScreen();
        c->IDFA_Screen_Ended();
        c->RequestSystemPrompt();
    }
    // Runs for both branches, so accepting an explanation is enough: rejecting the copy afterwards
    // leaves the stored value at 1 and the flow does not start again.
    c->SetIDFA();
}

// Stores nothing, so a player who has only rejected can be asked again at another planned level.
void IDFAScreenController::Reject() {
    IDFAController* c = idfaController.get();
    if (!c) return;
    c->IDFA_Screen_Ended();
    if (!IsApple())
        c->IDFAConsentRejected(gameObject().name);
    else
        c->AppleIDFAConsentRejected();
    if (GameManager::Instance)
        GameManager::Instance->CloseIDFA();
    else
        c->CloseScreen();
}

// Counts as an acceptance of the explanation, like Accept, but opens the copy at once for every
// design, without the tick or the pause. It does nothing on the copy itself.
void IDFAScreenController::JustNextClicked() {
    IDFAController* c = idfaController.get();
    if (!c || IsApple()) return;
    const std::string name = gameObject().name;
    c->OpenAppleScreen(name != ConsentScreenName(ConsentScreen::speech_bubble));
    c->IDFAConsentAccepted(name);
    c->SetIDFA();
}

void IDFAScreenController::OpenNext() {
    // Also covers a screen without pages, where the list is empty. With three pages the index goes
    // 0, 1, 2 and then stays at 2.
    if (currentBgPanel < 0 || currentBgPanel >= int(nextOne.size())) return;
    // The last page has no page after it: its button stays where it is rather than emptying the screen.
    if (currentBgPanel + 1 >= int(nextOne.size())) return;
    SetActive(nextOne[size_t(currentBgPanel)], false);
    ++currentBgPanel;
    SetActive(nextOne[size_t(currentBgPanel)], true);
}

// Takes 0 for accept and 1 for reject, the values Update computes, and lights one background while
// clearing the other; other values change nothing.
void IDFAScreenController::ApplePointerDown(int val) {
    if (val == 0) {
        SetActive(acceptPressedBg, true);
        SetActive(rejectPressedBg, false);
    } else if (val == 1) {
        SetActive(acceptPressedBg, false);
        SetActive(rejectPressedBg, true);
    }
}

void IDFAScreenController::ApplePointerUp() {
    SetActive(acceptPressedBg, false);
    SetActive(rejectPressedBg, false);
}
