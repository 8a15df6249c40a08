/*
 * Runs the offer of extra moves: enabling it resets the ring, holds back the decline button and
 * starts a watcher that frees the continue button once a rewarded video is ready. Update drives
 * the ring and nothing more, so when the ring is empty the panel stays and waits for a choice.
 * Declining moves on to the failed state, while Continue hands over to the gameplay state machine.
 */
#include "game/SecondChancePanel.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/MoveCountPanel.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

namespace {
constexpr double kRingSeconds = 10.0;
constexpr double kNoThanksDelay = 2.0;

// Video buttons wait on the facade's polled flag.
bool RewardedReady() {
    // A missing game manager or ad manager counts as not ready, which keeps the continue button
    // locked.
    GameManager* gm = GameManager::Instance;
    return gm && gm->AdManager && gm->AdManager->IsRewardedReady;
}
}  // namespace

void SecondChancePanel::OnEnable() {
    GameManager* gm = GameManager::Instance;
    if (gm) gm->CloseStoreButton();
    if (circleRectangle) circleRectangle->SetActive(true);
    if (titleText) titleText->text = "SO CLOSE";
    if (circleText) circleText->text = "3 MOVES";
    StartAdButton();
    // Started after StartAdButton, which shows the decline button; the other way round, that
    // button could stay visible through the whole delay.
    tu::Tasks::Start(*this, NoThanksDelay());
    if (circleRectangle) circleRectangle->transform().localRotation = glm::quat(1, 0, 0, 0);
    if (circleImage) circleImage->SetFillAmount(1.0f);
    mRingStart = tu::Clock::Main().time();
    mRingRunning = true;
    if (gm && gm->AdManager) gm->AdManager->HideSkipButton();
    if (gm && gm->GameStateMachine && gm->GameStateMachine->MoveCountPanel)
        gm->GameStateMachine->MoveCountPanel->gameObject().SetActive(false);
    PangolinConnection::LevelFailedRemote();
    if (continueButton) continueButton->gameObject().SetActive(true);
}

// One turn of the ring's frame and the ring emptying, both at constant speed over ten seconds.
void SecondChancePanel::Update() {
    if (!mRingRunning) return;
    // The cap at 1 makes the last step land exactly on an empty ring. After 2.5 seconds t is 0.25,
    // so the frame has turned by -90 degrees and the fill is 0.75.
    double t = std::min(1.0, (tu::Clock::Main().time() - mRingStart) / kRingSeconds);
    if (circleRectangle) circleRectangle->transform().SetLocalEulerAngles({0.0f, 0.0f, float(-360.0 * t)});
    if (circleImage) circleImage->SetFillAmount(float(1.0 - t));
    if (t >= 1.0) mRingRunning = false;
}

void SecondChancePanel::StartAdButton() {
    if (noThanksButton) noThanksButton->gameObject().SetActive(true);
    if (adsCoinButtonCountDown) adsCoinButtonCountDown->SetActive(false);
    if (continueButton) {
        continueButton->gameObject().SetActive(true);
        continueButton->interactable = false;
    }
    // Stopping the earlier watcher lets this be called again without two of them working on the
    // same button.
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = tu::Tasks::Start(*this, RewardedWatcher());
}

tu::Task SecondChancePanel::RewardedWatcher() {
    // The countdown object shows only when there is something to wait for. The wait has no time
    // limit, so without a video the continue button stays locked.
    if (!RewardedReady() && adsCoinButtonCountDown) adsCoinButtonCountDown->SetActive(true);
    co_await tu::WaitUntil(RewardedReady);
    if (adsCoinButtonCountDown) adsCoinButtonCountDown->SetActive(false);
    // The panel may have been closed during the wait, so the button is freed only while the object
    // is still active.
    if (gameObject().activeInHierarchy() && continueButton) continueButton->interactable = true;
}

tu::Task SecondChancePanel::NoThanksDelay() {
    if (noThanksButton) noThanksButton->gameObject().SetActive(false);
    co_await tu::WaitForSeconds(kNoThanksDelay);
    if (noThanksButton) noThanksButton->gameObject().SetActive(true);
}

void SecondChancePanel::ShowRewAds() {
    // Readiness is asked again at the tap because the watcher looks only until the first yes. A
    // tap that fails here is not reported.
    if (!RewardedReady()) return;
    PangolinConnection::RewardedSecondChanceTapped();
    if (GameManager* gm = GameManager::Instance; gm && gm->AdManager)
        gm->AdManager->ShowRewarded(RewardedAdsType::FAIL_RETRY_3_MOVES);
}

void SecondChancePanel::Fail() {
    PangolinConnection::RewardedSecondChanceSkipped();
    GameManager* gm = GameManager::Instance;
    if (gm && gm->GameStateMachine && gm->GameStateMachine->LevelFailedState)
        ChangeState(*gm->GameStateMachine->LevelFailedState);
}

void SecondChancePanel::Continue() {
    if (GameManager* gm = GameManager::Instance; gm && gm->GameStateMachine)
        gm->GameStateMachine->TurnGame3Move();
}
