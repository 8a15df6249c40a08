#pragma once
// A screen state machine: its states are child objects carrying a State component; at most one is
// current. Changing state deactivates the old state's object and activates the new one inside the
// call, so a state's OnEnable is its entry action and its OnDisable its exit action.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {

class StateMachine;

class State : public Component {
public:
    // Asks this state's machine (the nearest one above it) to change.
    void ChangeState(GameObject& target);
    StateMachine* machine() const;
};

class StateMachine : public Component {
    TU_COMPONENT(StateMachine)
public:
    // Entered on the machine's first activation; set it before that.
    Ref<GameObject> defaultState;

    // A change to the current state is ignored (flows rely on a second identical call doing nothing).
    void ChangeState(GameObject& stateObject);
    // Leaves the current state; afterwards no state is current.
    void Exit();
    GameObject* currentState() const { return mCurrent.get(); }
    template <typename T>
    T* currentStateAs() const {
        return mCurrent ? mCurrent->GetComponent<T>() : nullptr;
    }

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    Ref<GameObject> mCurrent;
    bool mEnteredDefault = false;
};

}  // namespace tu
