/*
 * Leads the player through three guided levels by deciding which rod may be lifted or targeted and
 * by keeping hints over the rods. Initialize must run first, since it sets the game manager and
 * the list of followed hints. CheckTutorialLevelStart then sets the step and shows the hand or
 * starts a timed routine. An accepted lift advances the step and moves the hand to the target rod,
 * and an accepted target finishes the tutorial. The routines set mInputClosed while captions play,
 * which makes SelectStateTutorial refuse lifts, and LateUpdate places the active hints again.
 */
#include "puzzle/TutorialManager.h"

#include <cmath>

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/InputManager.h"
#include "puzzle/Rod.h"
#include "puzzle/VibrationsManager.h"

namespace {
void Show(const tu::Ref<tu::GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}

constexpr double kPressPeriod = 1.1;      // one press of the hand, seconds
constexpr float kPressTravel = 34.0f;     // canvas units the hand moves towards the rod as it presses
constexpr double kNudgeSeconds = 0.4;     // the sideways shake after a refused tap
constexpr float kNudgeAmplitude = 22.0f;  // canvas units
constexpr float kHighlightPulse = 0.12f;  // share of its size a highlight breathes by
}  // namespace

void TutorialManager::Initialize(GameManager* gameManager) {
    mGameManager = gameManager;
    tu::PreferenceStore& prefs = PlayerPreferences::Prefs();
    // The first tutorial has no stored key of its own: progress past level 0 is what marks it
    // done. The other two are read from their saved flags.
    IsTutorialCompleted = CurrentLevel() != 0;
    IsHardKnodeTutorialCompleted = prefs.GetInt(PreferenceKeys::KnodeTutorial, 0) != 0;
    IsLockTutorialCompleted = prefs.GetInt(PreferenceKeys::LockTutorial, 0) != 0;
    // The latest finished tutorial decides the step, so a saved lock flag gives 3 even if the knot
    // flag is missing.
    if (IsLockTutorialCompleted)
        TutorialStep = 3;
    else if (IsHardKnodeTutorialCompleted)
        TutorialStep = 2;
    else if (IsTutorialCompleted)
        TutorialStep = 1;
    // Rebuilt from empty so a second call does not list a hint twice. A rod of -1 means not
    // assigned yet, and Place skips such a hint.
    mFollowers.clear();
    for (auto* o : {&mLeftHighlight, &mRightHighlight, &mTutorialArrow}) mFollowers.push_back({*o, -1});
    if (mHand) mFollowers.push_back({&mHand->gameObject(), -1});
}

int TutorialManager::CurrentLevel() const {
    // A missing manager reads as 0, the same value as the first level.
    return mGameManager && mGameManager->LevelManager ? mGameManager->LevelManager->CurrentLevel() : 0;
}

bool TutorialManager::InChallenge() const {
    return mGameManager && mGameManager->IsChallenge;
}

bool TutorialManager::IsTutorialLevel() const {
    const int level = CurrentLevel();
    return level == 0 || level == KnodeTutorialIndex || level == LockTutorialIndex;
}

void TutorialManager::StopRoutine() {
    if (mRoutine) tu::Tasks::Stop(mRoutine);
    // Clearing the handle makes a second call harmless.
    mRoutine = {};
}

// Every start of a tutorial level begins its tutorial from its first step: a restart in the middle of
// one must not leave the step counter where the interrupted attempt left it (the step only grows within
// an attempt, and the hand is placed by the step).
void TutorialManager::CheckTutorialLevelStart(int level) {
    if (InChallenge()) return;
    // The old routine has to end before a new one starts, or both would move the same hints and
    // write mInputClosed.
    StopRoutine();
    if (level == 0) {
        if (mGameManager) mGameManager->CloseStoreButton();
        TutorialStep = 0;
        const bool moveLevels = mGameManager && mGameManager->MoveLevelsAB;
        if (!moveLevels) {
            if (!IsTutorialCompleted) {
                ShowHandOn(FirstLiftRod);
                ShowHighlight(mLeftHighlight, FirstLiftRod);
            } else {
                if (mHand) mHand->gameObject().SetActive(false);
                Show(mLeftHighlight, false);
            }
        } else {
            mRoutine = tu::Tasks::Start(*this, ShowSolution());
        }
    } else if (level == KnodeTutorialIndex) {
        if (!IsHardKnodeTutorialCompleted) {
            // Step 1 is also what makes ResetObjects keep the knot captions, so it is set before
            // the routine shows them.
            TutorialStep = 1;
            mRoutine = tu::Tasks::Start(*this, HardTutorialRoutine());
        }
    } else if (level == LockTutorialIndex) {
        if (!IsLockTutorialCompleted) {
            // The accepted lift raises this to 3, the step that points the hand at LockTargetRod.
            TutorialStep = 2;
            mRoutine = tu::Tasks::Start(*this, LockTutorialRoutine());
        }
    }
}

bool TutorialManager::SelectStateTutorial(int rodName) {
    if (InChallenge()) return true;
    // Comes before the rod is looked at, so even the right rod is refused while captions are
    // running.
    if (mInputClosed) return Refuse();
    const int level = CurrentLevel();
    // With the first two tutorials done only the lock level can still restrict lifts. There,
    // LockLiftRod passes only after mLockClicked is set: with the defaults, rod 0 is refused
    // before the chained rod 1 has been tapped and accepted after it.
    if (IsTutorialCompleted && IsHardKnodeTutorialCompleted) {
        if (IsLockTutorialCompleted) return true;
        if (level == LockTutorialIndex && mLockClicked && rodName == LockLiftRod) {
            Advance();
            return true;
        }
        return level == LockTutorialIndex ? Refuse() : true;
    }
    // Reached while the first or the knot tutorial is pending. The matching rod advances the step,
    // another rod is refused on level 0 and on the knot level, and other levels let the lift
    // through.
    if ((level == KnodeTutorialIndex && rodName == KnotLiftRod) || (level == 0 && rodName == FirstLiftRod) ||
        (level == LockTutorialIndex && rodName == LockLiftRod)) {
        Advance();
        return true;
    }
    if (level == 0 || level == KnodeTutorialIndex) return Refuse();
    return true;
}

bool TutorialManager::TargetingState(int rodName) {
    if (InChallenge()) return true;
    const int level = CurrentLevel();
    // The completed flags pick which tutorial is pending, and only that tutorial's level restricts
    // the target. With the first one done and the knot one not, rod 3 finishes the knot level by
    // default, another rod there is refused, and other levels accept any rod.
    if (IsTutorialCompleted && !IsHardKnodeTutorialCompleted) {
        if (level != KnodeTutorialIndex) return true;
        if (rodName != KnotTargetRod) return Refuse();
        FinishTutorial();
        return true;
    }
    if (IsTutorialCompleted && IsHardKnodeTutorialCompleted) {
        if (IsLockTutorialCompleted) {
            // Nothing is left to teach, so this only clears hints that may still be showing.
            ResetObjects();
            return true;
        }
        if (level != LockTutorialIndex) return true;
        if (rodName != LockTargetRod) return Refuse();
        FinishTutorial();
        return true;
    }
    if (level != 0) return true;
    if (rodName != FirstTargetRod) return Refuse();
    FinishTutorial();
    return true;
}

void TutorialManager::CheckLockTutorial() {
    // This flag ends the wait in LockTutorialRoutine and is the condition SelectStateTutorial
    // needs for the lift. Calls on other levels change nothing.
    if (CurrentLevel() == LockTutorialIndex) mLockClicked = true;
}

void TutorialManager::NextStep() {
    Advance();
}

void TutorialManager::Advance() {
    // Hiding runs with the old step. On the knot level that is still 1, so the captions stay up
    // during the guided move and go when FinishTutorial resets at step 2.
    ResetObjects();
    ++TutorialStep;
    ActivateTutorialStep();
}

void TutorialManager::FinishTutorial() {
    // Set on whichever level finishes. For level 0 nothing is written to the store here; the next
    // Initialize derives it from progress.
    IsTutorialCompleted = true;
    ResetObjects();
    const int level = CurrentLevel();
    if (level == KnodeTutorialIndex) HardTutorialCompleted();
    if (level == LockTutorialIndex) LockTutorialCompleted();
}

void TutorialManager::HardTutorialCompleted() {
    IsHardKnodeTutorialCompleted = true;
    PlayerPreferences::Prefs().SetInt(PreferenceKeys::KnodeTutorial, 1);
    ResetObjects();
}

void TutorialManager::LockTutorialCompleted() {
    IsLockTutorialCompleted = true;
    PlayerPreferences::Prefs().SetInt(PreferenceKeys::LockTutorial, 1);
    ResetObjects();
}

void TutorialManager::ResetObjects() {
    if (mHand) mHand->gameObject().SetActive(false);
    Show(mLeftHighlight, false);
    Show(mRightHighlight, false);
    Show(mTutorialArrow, false);
    Show(mLockText1, false);
    Show(mLockText2, false);
    // Reopens lifts too, so a reset does more than hide objects.
    mInputClosed = false;
    if (TutorialStep != 1) {
        Show(mKnodText, false);
        Show(mLetsUntangleItFirst, false);
    }
}

void TutorialManager::ActivateTutorialStep() {
    if (InChallenge()) return;
    // These are the steps after a lift, so the hand goes to target rods. The knot level starts at
    // 1, its lift makes 2, and the hand moves to KnotTargetRod.
    switch (TutorialStep) {
        case 1:
            ShowHandOn(FirstTargetRod);
            ShowHighlight(mRightHighlight, FirstTargetRod);
            break;
        case 2:
            ShowHandOn(KnotTargetRod);
            break;
        case 3:
            ShowHandOn(LockTargetRod);
            Show(mLockText2, true);
            break;
        default:
            break;
    }
}

int TutorialManager::HandRod() const {
    // Tests the whole hierarchy, so a hand under an inactive parent also counts as hidden.
    if (!mHand || !mHand->gameObject().activeInHierarchy()) return -1;
    for (const Follower& f : mFollowers)
        if (f.object.get() == &mHand->gameObject()) return f.rod;
    return -1;
}

// A refused tap does nothing but say so, softly: one warning buzz and a shake of the hand towards the
// rod it shows. A finger kept over a wrong rod is asked about every frame, so this answers at most once
// per RefusalInterval.
bool TutorialManager::Refuse() {
    const double now = tu::Clock::Main().realtimeSinceStartup();
    // With an interval of 0.5 s, refusals at 10.0, 10.2 and 10.5 s buzz at 10.0 and 10.5.
    // mRefusals counts those two, not the one in between. The very low starting value of
    // mLastRefusal lets the first refusal through.
    if (now - mLastRefusal >= RefusalInterval) {
        mLastRefusal = now;
        mNudgeStart = now;
        ++mRefusals;
        if (mGameManager && mGameManager->VibrationsManager) mGameManager->VibrationsManager->PlayWarning();
    }
    // Returned on both paths, so callers can hand the result straight back as their answer.
    return false;
}

TutorialManager::Follower* TutorialManager::FollowerOf(const tu::Ref<tu::GameObject>& o) {
    // The result points into mFollowers, so it must not be kept across Initialize, which refills
    // the vector. A null or unlisted object gives nullptr.
    for (Follower& f : mFollowers)
        if (o && f.object.get() == o.get()) return &f;
    return nullptr;
}

void TutorialManager::ShowHandOn(int rod) {
    if (!mHand) return;
    ShowHighlight(&mHand->gameObject(), rod);
}

void TutorialManager::ShowHighlight(const tu::Ref<tu::GameObject>& highlight, int rod) {
    if (!highlight) return;
    // Placed before it is activated, so the hint does not appear at its previous rod first. An
    // object that is not followed is simply shown where it stands.
    if (Follower* f = FollowerOf(highlight)) {
        f->rod = rod;
        Place(*f);
    }
    highlight->SetActive(true);
}

Rod* TutorialManager::FindRod(int name) const {
    if (!mGameManager || !mGameManager->LevelManager) return nullptr;
    // Inactive rods are passed over, so a hint does not settle on one that is out of play.
    for (auto& rod : mGameManager->LevelManager->Rods)
        if (rod && rod->RodName == name && rod->gameObject().activeInHierarchy()) return rod.get();
    return nullptr;
}

// Puts a hint where its rod is on screen this frame: the hand's fingertip on the rod's body, a highlight
// on its foot, the arrow above its top.
void TutorialManager::Place(Follower& f) {
    if (!f.object || f.rod < 0) return;
    auto* rect = f.object->GetComponent<tu::RectTransform>();
    Rod* rod = FindRod(f.rod);
    // The input manager's camera is preferred, with the main camera as the fallback.
    tu::Camera* camera = mGameManager && mGameManager->InputManager && mGameManager->InputManager->MainCamera
                             ? mGameManager->InputManager->MainCamera.get()
                             : tu::Camera::Main();
    // Leaving early keeps the hint at its last position and does not hide it.
    if (!rect || !rod || !camera) return;
    const bool isHand = mHand && f.object.get() == &mHand->gameObject();
    const bool isArrow = f.object.get() == mTutorialArrow.get();
    float height = isHand ? HandPointHeight : 0.0f;
    if (isArrow) height = 0.55f;
    const glm::vec3 world = rod->transform().position() + glm::vec3(0.0f, height, 0.0f);
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    // A depth of zero or less is not in front of the camera, and its projected x and y would be
    // meaningless.
    if (screen.z <= 0.0f) return;
    // Sets the base position afresh on each call. The offset added at the end relies on this;
    // without it the hint would drift further with every frame.
    rect->SetPivotScreenPosition({screen.x, screen.y});

    const double now = tu::Clock::Main().realtimeSinceStartup();
    glm::vec2 offset(0.0f);
    if (isHand) {
        // Press towards the rod and back, easing both ways, like a finger tapping.
        const double phase = std::fmod(now, kPressPeriod) / kPressPeriod;
        // press runs 0, 1, 0 over a period: at 0.55 s of 1.1 it is 1, so the offset is 0 and the
        // scale 0.92. At the start it is 0, with the hand 34 units lower at full size.
        const float press = float(0.5 - 0.5 * std::cos(phase * 2.0 * M_PI));
        offset.y += kPressTravel * (press - 1.0f);
        const float s = 1.0f - 0.08f * press;
        f.object->transform().localScale = {s, s, 1.0f};
        const double since = now - mNudgeStart;
        // A shake of seven swings a second that dies out linearly. At 0.1 s fade is 0.75 and the
        // sine about -0.95, which moves the hand by about -15.7 units.
        if (since >= 0.0 && since < kNudgeSeconds) {
            const double fade = 1.0 - since / kNudgeSeconds;
            offset.x += float(kNudgeAmplitude * fade * std::sin(since * 2.0 * M_PI * 7.0));
        }
    } else if (isArrow) {
        offset.y += float(18.0 * std::sin(now * 2.0 * M_PI / 1.2));
    } else {
        // Breathes between 0.88 and 1.12 of full size every 1.2 s.
        const float s = 1.0f + kHighlightPulse * float(std::sin(now * 2.0 * M_PI / 1.2));
        f.object->transform().localScale = {s, s, 1.0f};
    }
    rect->SetAnchoredPosition(rect->anchoredPosition() + offset);
}

void TutorialManager::LateUpdate() {
    // Hidden hints are skipped but keep their rod. A hint faded out by OpenCloseStep is still
    // active, so it goes on being placed.
    for (Follower& f : mFollowers)
        if (f.object && f.object->activeSelf()) Place(f);
}

tu::Task TutorialManager::WaitForLevel() {
    co_await tu::WaitUntil([this] {
        // Without a manager the wait ends at once, as there would be nothing to end it later.
        return !mGameManager || !mGameManager->LevelManager || mGameManager->LevelManager->LevelCreated();
    });
}

tu::Task TutorialManager::ShowSolution() {
    Show(solutionBg, true);
    Show(objective, true);
    InputManager* input = mGameManager ? mGameManager->InputManager.get() : nullptr;
    // Input stays off through both waits, 8 s for the objective and 4 s for the move, 12 s in all.
    if (input) input->InputEnabled = false;
    co_await tu::WaitForSeconds(8.0);
    Show(showMove, true);
    Show(objective, false);
    Show(shine, true);
    co_await tu::WaitForSeconds(4.0);
    Show(solutionBg, false);
    Show(shine, false);
    Show(showMove, false);
    if (!IsTutorialCompleted) {
        ShowHandOn(FirstLiftRod);
        ShowHighlight(mLeftHighlight, FirstLiftRod);
    }
    if (input) input->InputEnabled = true;
}

tu::Task TutorialManager::HardTutorialRoutine() {
    // Closed before the first wait, so no lift is accepted until the hand has been shown on its
    // rod.
    mInputClosed = true;
    co_await WaitForLevel();
    Show(mKnodText, true);
    if (mTutorialArrow) {
        // The rod is assigned before the fade activates the arrow, so LateUpdate can place it from
        // its first visible frame.
        if (Follower* f = FollowerOf(mTutorialArrow)) f->rod = KnotLiftRod;
        co_await OpenCloseStep(mTutorialArrow.get(), 0.5f, false);
        co_await OpenCloseStep(mTutorialArrow.get(), 0.5f, true);
    }
    if (mLetsUntangleItFirst) co_await OpenCloseStep(mLetsUntangleItFirst.get(), 1.0f, false);
    ShowHandOn(KnotLiftRod);
    mInputClosed = false;
}

tu::Task TutorialManager::LockTutorialRoutine() {
    // Cleared on each start, so a restarted level waits for a new tap on the chained rod.
    mLockClicked = false;
    mInputClosed = true;
    co_await WaitForLevel();
    co_await tu::NextPhysicsStep();
    co_await tu::NextPhysicsStep();
    Show(mGameManager ? mGameManager->unlockButton : tu::Ref<tu::GameObject>(), false);
    co_await WaitForLevel();
    ShowHandOn(LockChainedRod);
    // Opening input does not yet allow a lift: with the first two tutorials done,
    // SelectStateTutorial keeps refusing until mLockClicked is set.
    mInputClosed = false;
    co_await tu::WaitUntil([this] { return mLockClicked; });
    if (mHand) mHand->gameObject().SetActive(false);
    // Closed again while the explanation runs, because mLockClicked alone would now let
    // LockLiftRod be lifted.
    mInputClosed = true;
    Show(mLockText1, true);
    if (mTutorialArrow) {
        if (Follower* f = FollowerOf(mTutorialArrow)) f->rod = LockChainedRod;
        co_await OpenCloseStep(mTutorialArrow.get(), 0.75f, false);
    }
    co_await tu::WaitForSeconds(1.5);
    if (mTutorialArrow) co_await OpenCloseStep(mTutorialArrow.get(), 0.75f, true);
    Show(mLockText1, false);
    if (mLockText2) co_await OpenCloseStep(mLockText2.get(), 1.75f, false);
    ShowHandOn(LockLiftRod);
    mInputClosed = false;
}

// The alpha a graphic was built with, so a fade ends on a translucent chip's own alpha rather than
// on opaque. Taken the first time the graphic is faded.
float TutorialManager::DesignAlpha(const tu::Graphic* g) {
    // try_emplace keeps the first value, so later calls made in the middle of a fade do not take a
    // faded alpha as the design. A graphic first met at 0 counts as 1, since scaling by 0 would
    // keep it invisible.
    auto [it, added] = mDesignAlpha.try_emplace(g, g->color.a);
    if (added && it->second <= 0.0f) it->second = 1.0f;
    return it->second;
}

// Fades a hint in or out in ten rounds, one graphic at a time, then holds for `sec`. A closed step
// stays active with every alpha at 0.
tu::Task TutorialManager::OpenCloseStep(tu::GameObject* step, float sec, bool close) {
    if (!step) co_return;
    tu::Ref<tu::GameObject> hold(step);
    std::vector<tu::Image*> images = step->GetComponentsInChildren<tu::Image>(true);
    std::vector<tu::Text*> texts = step->GetComponentsInChildren<tu::Text>(true);
    float alpha = close ? 1.0f : 0.0f;
    // Start every graphic where the fade starts, so nothing flashes at full strength while the ones
    // before it take their turn.
    for (tu::Image* image : images) image->color.a = alpha * DesignAlpha(image);
    for (tu::Text* text : texts) text->color.a = alpha * DesignAlpha(text);
    step->SetActive(true);
    const float delta = close ? -0.1f : 0.1f;
    // An opening fade on a design alpha of 0.6 writes 0.06 in the first round and about 0.6 in the
    // tenth. Each graphic costs 0.05 s a round, so three graphics take about 1.5 s before the
    // hold, and a step with none goes straight to it.
    for (int round = 0; round < 10; ++round) {
        alpha += delta;
        for (tu::Image* image : images) {
            // Tested before each write, because the step may have gone during the preceding wait.
            if (!hold) co_return;
            image->color.a = alpha * DesignAlpha(image);
            co_await tu::WaitForSeconds(0.05);
        }
        for (tu::Text* text : texts) {
            if (!hold) co_return;
            text->color.a = alpha * DesignAlpha(text);
            co_await tu::WaitForSeconds(0.05);
        }
    }
    co_await tu::WaitForSeconds(sec);
}
