#include "platform/statemachine/StateMachine.h"

#include "platform/log/Log.h"

namespace tu {

StateMachine* State::machine() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* m = p->GetComponent<StateMachine>()) return m;
    return nullptr;
}

void State::ChangeState(GameObject& target) {
    if (StateMachine* m = machine())
        m->ChangeState(target);
    else
        Log::Error("State ", gameObject().name, " has no state machine above it");
}

void StateMachine::OnCreate() {
    // States wait inactive until entered, so none runs its entry work just by existing.
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        GameObject& child = gameObject().GetChild(i);
        if (child.GetComponent<State>() && &child != mCurrent.get()) child.SetActive(false);
    }
}

void StateMachine::OnEnable() {
    if (mEnteredDefault) return;
    mEnteredDefault = true;
    if (defaultState && !mCurrent) ChangeState(*defaultState);
}

void StateMachine::ChangeState(GameObject& stateObject) {
    if (mCurrent.get() == &stateObject) return;
    GameObject* old = mCurrent.get();
    mCurrent = stateObject;
    if (old) old->SetActive(false);
    // The exit work of the old state may itself have changed state; then that change stands.
    if (mCurrent.get() == &stateObject) stateObject.SetActive(true);
}

void StateMachine::Exit() {
    GameObject* old = mCurrent.get();
    mCurrent = nullptr;
    if (old) old->SetActive(false);
}

}  // namespace tu
