#pragma once
// The tracking dialog, drawn by the game's renderer as widgets over everything else: shown while the
// platform stand-in waits for an answer, its two buttons give that answer. The scene builds and places
// the widgets; this only follows the request and forwards the taps.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class Button;
class GameObject;
}  // namespace tu

namespace tu::tracking {

class TrackingAuthorization;

class TrackingPromptView : public Component {
    TU_COMPONENT(TrackingPromptView)
public:
    TrackingAuthorization* authorization = nullptr;  // none: TrackingAuthorization::Main()
    Ref<GameObject> content;                         // the dimmed backdrop and the dialog
    Ref<Button> allowButton, denyButton;

    int ExecutionOrder() const override { return 900; }  // after the game's updates, before drawing

    // The buttons call these.
    void OnAllow();
    void OnDeny();

protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
    TrackingAuthorization& Authorization() const;
};

}  // namespace tu::tracking
