#pragma once
// One consent screen's buttons. The screen's scene object name is its design ("plain_text", "apple",
// ...): it decides whether accepting goes straight on or first ticks a box, and which report is sent.
// While the screen shows, the game takes no input and the banner strip is hidden.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

namespace tu {
class Button;
}
class IDFAController;

class IDFAScreenController : public tu::Component {
    TU_COMPONENT(IDFAScreenController)
public:
    tu::Ref<tu::Button> acceptButton, rejectButton;
    tu::Ref<tu::GameObject> tick;
    tu::Ref<IDFAController> idfaController;
    std::vector<tu::Ref<tu::GameObject>> nextOne;  // the pages of a multi-page screen, first shown first
    int currentBgPanel = 0;
    float delayAfterClick = 0.5f;                              // remote "delay_after_idfa"
    tu::Ref<tu::GameObject> acceptPressedBg, rejectPressedBg;  // the system-prompt copy's pressed looks

    void Accept();
    void AcceptWithTick();
    void Reject();
    void JustNextClicked();
    void OpenNext();
    void ApplePointerDown(int val);
    void ApplePointerUp();

    bool IsApple() const;
    // The designs whose accept button ticks its box first.
    static bool AcceptsWithTick(const std::string& screenName);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void ResetButtons();
    void ShowPages();
    tu::Task TickThenAccept();
    bool mWired = false;
    int mPressed = -1;  // the system-prompt copy's button held down: 0 accept, 1 reject
};
