/*
 * Update runs two jobs on the rope's measured length. Before the finish it compares the length
 * with MaxRopeLength, using mWait as a latch so one over-stretch is reported once. After
 * GetSmaller it cuts the rest length a little each frame until the rope is short enough, then
 * disables itself and calls Finish on the rope. Initialize must come first, since it enables the
 * component and finds the rope and its actor.
 */
#include "puzzle/RopeResizer.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "platform/time/Clock.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SoundManager.h"

void RopeResizer::OnCreate() {
    SetEnabled(false);
    // Scales the speed to the length limit: with the defaults, 2.0 * 2.3 / 2.4 is about 1.92 units
    // per second.
    ResizeSpeed = ResizeSpeed * MaxRopeLength / 2.4f;
}

void RopeResizer::Initialize(GameManager* gameManager) {
    mExpandOnce = false;
    SetEnabled(true);
    mGameManager = gameManager;
    mRope = nullptr;
    // The Rope may sit on this object or on an ancestor; the nearest one wins.
    for (tu::GameObject* o = &gameObject(); o && !mRope; o = o->parent()) mRope = o->GetComponent<Rope>();
    Actor = gameObject().GetComponent<RopeActor>();
}

void RopeResizer::GetSmaller() {
    if (mGameManager && mGameManager->soundManager) mGameManager->soundManager->PlayChainFinish();
    mGetSmaller = true;
    mFinishFrom = Actor ? Actor->RestLength() : 0.0f;
}

void RopeResizer::Update() {
    const float len = Actor ? Actor->CurrentLength() : 0.0f;
    const double now = tu::Clock::Main().realtimeSinceStartup();

    if (mWait) {
        // The latch opens only once the rope is back under the limit, and only then can another
        // over-stretch be reported.
        if (len < MaxRopeLength) mWait = false;
    } else if (!mGetSmaller && len > MaxRopeLength) {
        mWait = true;
        if (mRope) mRope->StopControlAndGetack();
        if (mGameManager && mGameManager->soundManager) mGameManager->soundManager->PlayFailAction();
        if (mGameManager) ++mGameManager->Rope_Tangled;
        mLastAccruedTime = now + RepeatTime;
    }
    CheckExpandOnce();

    if (!mGetSmaller) return;
    const float dt = float(tu::Clock::Main().deltaTime());
    if (!Handles.empty() && Handles[0]) {
        const glm::vec3 s = Handles[0]->transform().localScale;
        // The first handle's scale is the measure for all of them; growth stops once its y reaches
        // 2.
        if (s.y < 2.0f) {
            for (const auto& h : Handles)
                if (h) h->transform().localScale = glm::vec3(s.x, s.y + mSpeed * dt, s.z);
            tu::GameObject* lower = Handles[0].get();
            if (Handles.size() > 1 && Handles[1] &&
                Handles[1]->transform().position().y < lower->transform().position().y)
                lower = Handles[1].get();
            lower->transform().Translate(glm::vec3(0.0f, mSpeed / 14.0f * dt, 0.0f));
        }
    }
    // A rope whose ends sit far apart on one rod cannot get shorter than that span; once the cursor
    // has nothing left to take it is finished too, instead of shrinking for ever.
    const float rest = Actor ? Actor->RestLength() : 0.0f;
    // Without an actor len is 0, so the finish goes straight to the branch that ends it.
    if (len > kFinishLength && rest > 0.0f) {
        float speed = ResizeSpeed;
        const bool levelOver = mGameManager && mGameManager->GameStateMachine &&
                               mGameManager->GameStateMachine->IsGameFinished();
        // Spreads the remaining length over LastFinishSeconds, but never speeds a rope up: from
        // 2.0 the rate is (2.0 - 0.3) / 1.35, about 1.26.
        if (levelOver && LastFinishSeconds > 0.0f)
            speed = std::min(speed, (mFinishFrom - kFinishLength) / LastFinishSeconds);
        // The floor of 0.05 keeps the rope shrinking when it began at or below kFinishLength,
        // where the rate above would be zero or negative.
        if (Actor) Actor->ChangeLength(rest - std::max(speed, 0.05f) * dt);
        // The glow runs from 0 at the starting length to 1 at kFinishLength: from 2.0, a rest
        // length of 1.15 gives 0.5. The check also avoids dividing by zero.
        if (mRope && mFinishFrom > kFinishLength)
            mRope->ShowFinishGlow(1.0f - (rest - kFinishLength) / (mFinishFrom - kFinishLength));
    } else {
        SetEnabled(false);
        if (mRope) mRope->Finish();
    }
}

void RopeResizer::CheckExpandOnce() {
    if (mExpandOnce) return;
    const double now = tu::Clock::Main().realtimeSinceStartup();
    if (now < mLastAccruedTime) {
        // Counts frames spent over the limit within RepeatTime of the last report. With
        // RepeatLimit 0 the first such frame is enough, and 2.3 becomes 2.325.
        if (mWait) ++mRepeatCount;
        if (mRepeatCount > RepeatLimit) {
            mExpandOnce = true;
            MaxRopeLength += kLimitRelief;
        }
    } else {
        mRepeatCount = 0;
    }
}
