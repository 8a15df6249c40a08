/*
 * Turns finished ropes into chest bar points and takes points back while the player idles.
 * RopeFinished stamps the time, raises the combo step and adds the step's points to the chest
 * slider, then updates the colour and the caption. Update measures idle time from that stamp,
 * ending the combo after one delay and draining the bar after another. Once the slider reports a
 * full bar, both paths stop until OnEnable resets the state.
 */
#include "game/ComboManager.h"

#include <algorithm>

#include "economy/ChestSliderController.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "platform/graphics/Renderers.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

namespace {
double Now() {
    return tu::Clock::Main().realtimeSinceStartup();
}
}  // namespace

void ComboManager::OnCreate() {
    BarReduceDelay = PangolinConnection::GetReduceBarDelayByMs() / 1000.0f;
    DelayBetweenCombo = PangolinConnection::GetDelayBetweenComboByMs() / 1000.0f;
    ComboMultiplier = PangolinConnection::GetComboMultiplier();
    // The configured speed is in tenths of a point per second: 5 becomes 0.5, so one point drains
    // about every two seconds.
    BarReduceSpeed = float(PangolinConnection::GetBarReduceSpeed()) / 10.0f;
    if (ComboText) ComboText->text = "COMBO";
}

void ComboManager::OnEnable() {
    if (!ComboColors.empty() && SliderFill) SliderFill->color = ComboColors[0];
    // A colour tween left running would paint over the first colour just set.
    Tween.Kill();
    mTweenTarget = ComboColors.empty() ? glm::vec4(0.0f) : ComboColors[0];
    mComboCount = 0;
    mLastFinishRealTime = Now();
    mReduceAmount = 0.0f;
    mIsFull = false;
    if (ComboText) ComboText->gameObject().SetActive(false);
}

void ComboManager::RopeFinished() {
    GameManager* gm = GameManager::Instance;
    // A full bar waits for its chest room: neither combos nor draining move it until it shows again.
    if (!gm || !gm->IsShowChest || !gm->chestSlider || mIsFull) return;
    if (!gameObject().activeInHierarchy() || !ChestSliderController::IsChestProcessing()) return;
    mLastFinishRealTime = Now();
    ++mComboCount;
    const float fill = gm->chestSlider->AddSlider(mComboCount * ComboMultiplier);
    if (fill >= 1.0f) mIsFull = true;
    // Past the end of the list the last colour stays: a longer combo keeps the hottest look.
    if (!ComboColors.empty())
        ChangeFillColor(ComboColors[size_t(std::clamp(mComboCount - 1, 0, int(ComboColors.size()) - 1))]);
    if (mComboCount < 2 || !ComboText) return;
    ComboText->gameObject().SetActive(true);
    ComboText->transform().localScale = glm::vec3(1.0f);
    tu::Tweens::Kill(ComboText->gameObject());
    tu::Tweens::PunchScale(ComboText->transform(), glm::vec3(1.2f), 0.8, 1, 0.0f).SetLink(*this);
    if (ComboMultiplierText) ComboMultiplierText->text = "x" + std::to_string(mComboCount);
    // Restarting the wait keeps the caption up for two seconds after the latest step, not the
    // first.
    if (mComboTextCloseRoutine) tu::Tasks::Stop(mComboTextCloseRoutine);
    mComboTextCloseRoutine = tu::Tasks::Start(*this, CloseComboText());
}

tu::Task ComboManager::CloseComboText() {
    co_await tu::WaitForSecondsRealtime(2.0);
    if (ComboText) ComboText->gameObject().SetActive(false);
    mComboTextCloseRoutine = {};
}

void ComboManager::ChangeFillColor(const glm::vec4& c) {
    // Draining asks for the same colour at each lost point, so a tween already heading there is
    // left to finish instead of starting over.
    if (SliderFill && (!Tween.IsActive() || mTweenTarget != c)) {
        Tween.Kill();
        mTweenTarget = c;
        Tween = tu::Tweens::Color(*SliderFill, c, ColorChangeDuration).SetLink(*this);
    }
    for (auto& p : ParticleSystems)
        if (p) p->startColor = c;
}

void ComboManager::Update() {
    GameManager* gm = GameManager::Instance;
    if (mIsFull || !gm || (gm->GameStateMachine && gm->GameStateMachine->IsGameFinished())) return;
    const double idle = Now() - mLastFinishRealTime;
    if (idle > DelayBetweenCombo) mComboCount = 0;
    if (idle > BarReduceDelay)
        mReduceAmount = std::max(0.0f, mReduceAmount + BarReduceSpeed * float(tu::Clock::Main().deltaTime()));
    // The slider loses whole points, so fractions gather here. At most one point goes per frame,
    // and the remainder carries over: 1.2 takes one point and leaves 0.2.
    if (mReduceAmount > 1.0f) {
        mReduceAmount -= 1.0f;
        if (gm->chestSlider) gm->chestSlider->AddSlider(-1);
        ChangeFillColor(ReducingColor);
    }
}
