/*
 * Checks the order in which a machine leaves and enters its states. Three child screens write
 * their entry and exit into a shared list, and the tests compare that list with the expected
 * sequence. The root starts inactive, so a test can choose the default state before the first
 * activation enters it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/statemachine/StateMachine.h"

using namespace tu;

namespace {

// Shared by all screens and cleared in SetUp, so no test sees another's entries.
std::vector<std::string> gLog;

class Screen : public State {
    TU_COMPONENT(Screen)
public:
    Ref<GameObject> goToOnEnter;  // a state that hands over as soon as it is entered
protected:
    void OnEnable() override {
        // Logged before the hand-over, because the nested change runs this screen's exit inside
        // the call below.
        gLog.push_back("enter " + gameObject().name);
        if (goToOnEnter) ChangeState(*goToOnEnter);
    }
    void OnDisable() override { gLog.push_back("exit " + gameObject().name); }
};

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        root = &scene.CreateObject("Machine");
        root->SetActive(false);
        machine = &root->AddComponent<StateMachine>();
        for (const char* n : {"Menu", "Play", "End"}) {
            GameObject& s = scene.CreateObject(n, root);
            s.AddComponent<Screen>();
            states.push_back(&s);
        }
    }
    Scene scene;
    GameObject* root;
    StateMachine* machine;
    std::vector<GameObject*> states;
};

TEST_F(StateMachineTest, EntersDefaultOnFirstActivationOnly) {
    machine->defaultState = *states[0];
    root->SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"enter Menu"}));
    EXPECT_FALSE(states[1]->activeSelf()) << "other states wait inactive";
    machine->ChangeState(*states[1]);
    // Switching the root off and on enables the machine a second time; its default was used up the
    // first time, so Play stays current instead of Menu.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(machine->currentState(), states[1]) << "reactivation keeps the current state";
}

TEST_F(StateMachineTest, ChangeRunsExitThenEntryInsideTheCallAndIgnoresReentry) {
    machine->defaultState = *states[0];
    root->SetActive(true);
    // Drops "enter Menu" so that the list holds only what the change itself causes.
    gLog.clear();
    machine->ChangeState(*states[1]);
    EXPECT_EQ(gLog, (std::vector<std::string>{"exit Menu", "enter Play"}));
    machine->ChangeState(*states[1]);
    EXPECT_EQ(gLog.size(), 2u) << "a change to the current state does nothing";
    EXPECT_TRUE(states[1]->activeSelf());
    machine->Exit();
    EXPECT_EQ(gLog.back(), "exit Play");
    EXPECT_EQ(machine->currentState(), nullptr);
    machine->ChangeState(*states[2]);
    EXPECT_EQ(gLog.back(), "enter End");
}

TEST_F(StateMachineTest, StateCanHandOverFromItsEntry) {
    states[1]->GetComponent<Screen>()->goToOnEnter = *states[2];
    machine->defaultState = *states[0];
    root->SetActive(true);
    // Entering Play changes to End before the outer call returns. That call then finds Play is
    // current no longer than its own activation lasted, and End stays current.
    states[0]->GetComponent<Screen>()->ChangeState(*states[1]);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"enter Menu", "exit Menu", "enter Play", "exit Play", "enter End"}));
    EXPECT_EQ(machine->currentState(), states[2]);
    EXPECT_FALSE(states[1]->activeSelf());
}

}  // namespace
