#pragma once
// A drop-down list of text options. A click opens the list on top of its canvas, with a transparent
// blocker behind it: picking an option sets the value (raising onValueChanged when it changes) and
// closes the list; a tap anywhere else just closes it.
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace tu {

class GameObject;
class Text;

class Dropdown : public Selectable {
    TU_COMPONENT(Dropdown)
public:
    struct Option {
        std::string text;
        std::string sprite;
    };

    std::vector<Option> options;
    Ref<Text> captionText;  // shows the chosen option's text
    UiEvent<int> onValueChanged;

    // Look of the opened list, in canvas units.
    float itemHeight = 110.0f;
    float itemFontSize = 44.0f;
    glm::vec4 listColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 itemColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 selectedItemColor{0.86f, 0.92f, 1.0f, 1.0f};
    glm::vec4 itemTextColor{0.196f, 0.196f, 0.196f, 1.0f};
    std::string listSprite;

    int value() const { return mValue; }
    // Clamped to the options (a value out of range is logged); notifies only on a change.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(mList); }
    // The open list ("Dropdown List", one "Item i" child per option), for automation and tests.
    GameObject* list() const { return mList.get(); }

protected:
    void OnClick() override;
    void OnDisable() override;

private:
    int Clamp(int index) const;

    int mValue = 0;
    Ref<GameObject> mList;
    Ref<GameObject> mBlocker;
};

}  // namespace tu
