/*
 * Plays animators in a real scene and checks the transforms, values and states that result. The
 * fixture owns the clock, the scene and the tween manager, and time moves only when a test calls
 * Frame or Run, at 60 frames a second, so expected poses can be worked out from the keys. Most
 * tests build on MakePanel, whose three states cover a chained clip, a looping one and a still
 * pose.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/time/Clock.h"
#include "platform/tween/TweenManager.h"

using namespace tu;

namespace {

// Stands in for a widget value an animator drives through a custom track (an image's fill amount).
class Fill : public Component {
    TU_COMPONENT(Fill)
public:
    float amount = 0;
};

class AnimatorTest : public ::testing::Test {
protected:
    // Clips have to land in this fixture's manager, since that is the one Frame updates and
    // activeCount is read from. The destructor clears the pointer while the member is still alive.
    AnimatorTest() { TweenManager::SetMain(&tweens); }
    ~AnimatorTest() override { TweenManager::SetMain(nullptr); }

    // The clock steps first, so the tween update that reads it sees this frame's time;
    // end-of-frame work comes last, after scripts and tweens have run.
    void Frame(double dt = 1.0 / 60) {
        clock.BeginFrame(dt);
        scene.RunUpdate();
        tweens.Update(clock);
        scene.EndOfFrame();
    }
    void Run(double seconds) {
        // Rounded rather than cut off, so a product that falls just below a whole number does not
        // lose a frame: 0.25 s is 15 frames, 0.1 s is 6.
        for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) Frame();
    }

    // A panel that pops in, a shine that sweeps its child forever, and a switch whose knob slides.
    Animator& MakePanel(GameObject& go) {
        Animator& a = go.AddComponent<Animator>();
        AnimatorState& pop = a.AddState("PopIn");
        pop.AddTrack(
            "", AnimatedProperty::LocalScale,
            {{0, glm::vec3(0)}, {0.2, glm::vec3(1.1f), Ease::OutQuad}, {0.3, glm::vec3(1), Ease::InOutSine}});
        // Set before the next AddState: the states sit in a vector, and its growth may move them
        // and leave pop dangling.
        pop.next = "Shine";
        AnimatorState& shine = a.AddState("Shine");
        shine.AddTrack("Shine", AnimatedProperty::LocalPosition,
                       {{0, glm::vec3(-1, 0, 0)}, {0.5, glm::vec3(1, 0, 0)}, {1.5, glm::vec3(1, 0, 0)}});
        shine.loop = true;
        // One key at time 0 gives a clip of length 0, which is a pose rather than a movement.
        a.AddState("Hidden").AddTrack("", AnimatedProperty::LocalScale, {{0, glm::vec3(0)}});
        // No `from` is given, so Close works in any state, while Open below is tied to Hidden.
        a.AddTransition("Close", "Hidden");
        a.AddTransition("Open", "PopIn", "Hidden");
        return a;
    }

    Clock clock;
    Scene scene;
    TweenManager tweens;
};

TEST_F(AnimatorTest, AStatePlaysItsKeysAndHandsOverToTheNextState) {
    GameObject& panel = scene.CreateObject("panel");
    GameObject& shine = scene.CreateObject("Shine", &panel);
    Animator& a = MakePanel(panel);
    ASSERT_TRUE(a.Play("PopIn"));
    EXPECT_EQ(panel.transform().localScale, glm::vec3(0));  // the first pose shows at once
    Run(0.1);
    // Halfway to the second key, OutQuad has covered 1 - 0.5 * 0.5 = 0.75 of the way from 0 to
    // 1.1.
    EXPECT_NEAR(panel.transform().localScale.x, 1.1f * 0.75f, 1e-4f);
    Run(0.1);
    EXPECT_NEAR(panel.transform().localScale.x, 1.1f, 1e-4f);
    // 0.2 s into a clip whose last key is at 0.3 s.
    EXPECT_NEAR(a.normalizedTime(), 2.0f / 3, 1e-3f);
    Run(0.1);
    // The frame that ends the clip both leaves the exact last key and enters the state named by
    // `next`.
    EXPECT_EQ(panel.transform().localScale, glm::vec3(1));
    EXPECT_EQ(a.currentState(), "Shine");
    EXPECT_TRUE(a.IsPlaying());
    // The shine sweeps for 0.5 s, waits a second, and goes again, for as long as it is left alone.
    Run(0.25);
    // Half of the 0.5 s sweep from -1 to 1, with linear easing, is 0.
    EXPECT_NEAR(shine.transform().localPosition.x, 0.0f, 1e-4f);
    // 0.25 + 1.25 completes the first 1.5 s cycle and three more follow, so this lands exactly on
    // a loop boundary, where the first key (-1) must show and not the last (1).
    Run(1.25 + 3 * 1.5);
    EXPECT_NEAR(shine.transform().localPosition.x, -1.0f, 1e-4f);
    EXPECT_TRUE(a.IsInState("Shine"));
}

TEST_F(AnimatorTest, PlayingAStateAgainRestartsIt) {
    GameObject& panel = scene.CreateObject("panel");
    scene.CreateObject("Shine", &panel);
    Animator& a = MakePanel(panel);
    a.Play("PopIn");
    Run(0.2);
    a.Play("PopIn");
    // No frame has run since the second Play, so the restart itself must have applied the first
    // key.
    EXPECT_EQ(panel.transform().localScale, glm::vec3(0));
    Run(0.2);
    EXPECT_NEAR(panel.transform().localScale.x, 1.1f, 1e-4f);
    EXPECT_EQ(tweens.activeCount(), 1u);  // the first run's clip is gone
}

TEST_F(AnimatorTest, TriggersFollowTheirTransitions) {
    GameObject& panel = scene.CreateObject("panel");
    scene.CreateObject("Shine", &panel);
    Animator& a = MakePanel(panel);
    struct Step {
        const char* trigger;
        bool taken;
        const char* state;
    };
    // The rows form a chain: each trigger is sent in the state the row before it left, and `state`
    // is what must be current afterwards, whether or not the trigger was taken.
    const Step steps[] = {
        {"Open", false, "Shine"},   // Open leads only from Hidden
        {"Close", true, "Hidden"},  // Close leads from any state
        {"Nothing", false, "Hidden"},
        {"Open", true, "PopIn"},
    };
    a.Play("Shine");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.trigger);
        EXPECT_EQ(a.SetTrigger(s.trigger), s.taken);
        EXPECT_EQ(a.currentState(), s.state);
        // One frame is far shorter than the 0.3 s of PopIn, so no clip moves on to its next state
        // between rows.
        Frame();
    }
    // A trigger that went nowhere is not kept for later.
    a.Play("Hidden");
    a.SetTrigger("Nothing");
    Run(1.0);
    EXPECT_EQ(a.currentState(), "Hidden");
    EXPECT_EQ(panel.transform().localScale, glm::vec3(0));
}

TEST_F(AnimatorTest, ASwitchSlidesFromWhereItIs) {
    GameObject& toggle = scene.CreateObject("toggle");
    GameObject& knob = scene.CreateObject("Knob", &toggle);
    Animator& a = toggle.AddComponent<Animator>();
    // The track reference that AddTrack returns is used within the same statement, before another
    // state or track is added.
    a.AddState("On")
        .AddTrack("Knob", AnimatedProperty::LocalPosition,
                  {{0, glm::vec3(-1, 0, 0)}, {0.2, glm::vec3(1, 0, 0)}})
        .fromCurrent = true;
    a.AddState("Off")
        .AddTrack("Knob", AnimatedProperty::LocalPosition,
                  {{0, glm::vec3(1, 0, 0)}, {0.2, glm::vec3(-1, 0, 0)}})
        .fromCurrent = true;
    // The arguments run trigger, to, from: one trigger leads to On from Off and to Off from On, so
    // the current state decides the direction.
    a.AddTransition("Toggle", "On", "Off");
    a.AddTransition("Toggle", "Off", "On");
    // This is already the end pose of Off, and fromCurrent ignores the first key's 1, so playing
    // Off leaves the knob at rest at -1.
    knob.transform().localPosition = {-1, 0, 0};
    a.Play("Off");
    Run(0.2);
    a.SetTrigger("Toggle");
    Run(0.1);
    // Half of the 0.2 s slide from -1 to 1.
    EXPECT_NEAR(knob.transform().localPosition.x, 0.0f, 1e-4f);
    a.SetTrigger("Toggle");  // changes its mind halfway: back from the middle, no jump
    EXPECT_NEAR(knob.transform().localPosition.x, 0.0f, 1e-4f);
    // The way back covers half the distance but still takes the full 0.2 s, because the key times
    // do not change.
    Run(0.2);
    EXPECT_EQ(knob.transform().localPosition, glm::vec3(-1, 0, 0));
    EXPECT_EQ(a.currentState(), "Off");
}

TEST_F(AnimatorTest, CustomTracksDriveAnyValueAndTheClipCanRunOnRealTime) {
    GameObject& bar = scene.CreateObject("bar");
    GameObject& fill = scene.CreateObject("Fill", &bar);
    fill.AddComponent<Fill>();
    Animator& a = bar.AddComponent<Animator>();
    a.unscaledTime = true;
    a.AddState("Fill").AddCustomTrack("Fill",
                                      [](GameObject& g) -> AnimationSetter {
                                          // Looked up when the state starts; the setter then keeps
                                          // the pointer, so the component has to outlive the clip.
                                          Fill* f = g.GetComponent<Fill>();
                                          if (!f) return {};
                                          return [f](const glm::vec4& v) { f->amount = v.x; };
                                      },
                                      {{0, 0.0f}, {1, 1.0f}});
    // With scaled time stopped, only a clip that runs on real time can make progress below.
    clock.SetTimeScale(0);
    a.Play("Fill");
    Run(0.5);
    EXPECT_NEAR(fill.GetComponent<Fill>()->amount, 0.5f, 1e-4f);
    Run(0.5);
    EXPECT_EQ(fill.GetComponent<Fill>()->amount, 1.0f);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(a.normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, LeavingTheHierarchyStopsTheClipAndComingBackPlaysTheDefault) {
    GameObject& panel = scene.CreateObject("panel");
    scene.CreateObject("Shine", &panel);
    Animator& a = MakePanel(panel);
    a.defaultState = "PopIn";
    // MakePanel added the animator while defaultState was still empty, so the panel has to go off
    // and on again for the default to play.
    panel.SetActive(false);
    panel.SetActive(true);  // the default plays on activation
    EXPECT_EQ(a.currentState(), "PopIn");
    Run(0.1);
    // Taken mid-clip, so the comparison after a further second shows that deactivating neither
    // finishes nor resets the pose.
    const glm::vec3 frozen = panel.transform().localScale;
    panel.SetActive(false);
    EXPECT_EQ(a.currentState(), "");
    Run(1.0);
    EXPECT_EQ(panel.transform().localScale, frozen);
    EXPECT_EQ(tweens.activeCount(), 0u);
    LogCapture log;
    EXPECT_FALSE(a.Play("PopIn"));
    EXPECT_TRUE(log.Contains("inactive"));
    panel.SetActive(true);
    EXPECT_EQ(panel.transform().localScale, glm::vec3(0));
}

TEST_F(AnimatorTest, DestroyingTheObjectMidClipLeavesNothingRunning) {
    GameObject& panel = scene.CreateObject("panel");
    scene.CreateObject("Shine", &panel);
    // Shine loops and would never end by itself, so a count of 0 at the end can only come from the
    // object's destruction.
    MakePanel(panel).Play("Shine");
    Run(0.1);
    scene.Destroy(panel);
    Run(1.0);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(AnimatorTest, ACopyFromATemplateAnimatesItsOwnParts) {
    GameObject& templ = scene.CreateObject("template");
    GameObject& templShine = scene.CreateObject("Shine", &templ);
    MakePanel(templ).defaultState = "Shine";
    templ.SetActive(false);
    Run(0.1);
    // No key holds this position, so a copy that wrote to the template's child instead of its own
    // would be noticed.
    templShine.transform().localPosition = {5, 5, 5};
    GameObject& copy = scene.Instantiate(templ, nullptr, true);
    Run(0.25);
    // Nothing called Play on the copy: its default state started by itself and is halfway through
    // the sweep.
    EXPECT_NEAR(copy.Find("Shine")->transform().localPosition.x, 0.0f, 1e-4f);
    EXPECT_EQ(templShine.transform().localPosition, glm::vec3(5, 5, 5));
    EXPECT_EQ(copy.GetComponent<Animator>()->currentState(), "Shine");
}

TEST_F(AnimatorTest, MistakesAreLoggedAndChangeNothing) {
    GameObject& panel = scene.CreateObject("panel");
    Animator& a = MakePanel(panel);  // no Shine child
    LogCapture log;
    EXPECT_FALSE(a.Play("Missing"));
    EXPECT_TRUE(log.Contains("no state \"Missing\""));
    // A track without a target does not fail the state; it is logged and Play still succeeds.
    EXPECT_TRUE(a.Play("Shine"));
    EXPECT_TRUE(log.Contains("finds no object at \"Shine\""));
    EXPECT_EQ(a.currentState(), "Shine");
    // Two seconds is past the 1.5 s cycle, so the clip has gone round at least once.
    Run(2.0);  // the clip still keeps its length and loops, with nothing to move
    EXPECT_TRUE(a.IsPlaying());
}

}  // namespace
