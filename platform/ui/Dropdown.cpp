/*
 * Keeps a chosen index within an option list, mirrors it into a caption, and builds the opened
 * list out of ordinary images and buttons each time it is shown. A click toggles between Show and
 * Hide, with the reference to the list object serving as the open or closed state. The popup's
 * widgets hang from the root canvas rather than from the drop-down, and their listeners call back
 * into it to set the value and close.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace tu {

// With three options, 5 becomes 2 and -1 becomes 0. An empty list still accepts 0 without a
// warning, because the upper bound never drops below 0.
int Dropdown::Clamp(int index) const {
    int last = std::max(0, int(options.size()) - 1);
    if (index < 0 || index > last) {
        Log::Warning("Dropdown ", gameObject().name, ": value ", index, " outside 0..", last, ", clamped");
        return std::clamp(index, 0, last);
    }
    return index;
}

void Dropdown::SetValueWithoutNotify(int index) {
    mValue = Clamp(index);
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    int v = Clamp(index);
    // Compared after clamping, so asking for 7 when the last option, 2, is already chosen raises
    // no event. The caption is still refreshed, since the public options may have been edited
    // directly.
    if (v == mValue) {
        RefreshShownValue();
        return;
    }
    mValue = v;
    RefreshShownValue();
    onValueChanged.Invoke(mValue);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, ""});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    mValue = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // The range check leaves the caption blank when there are no options or the list has shrunk
    // below the value.
    if (Text* caption = captionText.get())
        caption->text = mValue >= 0 && mValue < int(options.size()) ? options[size_t(mValue)].text : "";
}

void Dropdown::OnClick() {
    if (isExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The popup is not a child of this object, so it has to be closed explicitly here.
    Hide();
}

void Dropdown::Show() {
    if (isExpanded()) return;
    Canvas* canvas = Canvas::RootOf(gameObject());
    RectTransform* self = gameObject().GetComponent<RectTransform>();
    if (!canvas || !self) {
        Log::Warning("Dropdown ", gameObject().name, ": not on a canvas, cannot open");
        return;
    }
    Scene& s = scene();
    GameObject& root = canvas->gameObject();
    Ref<Dropdown> me(this);

    // The blocker covers the canvas under the list, so a tap beside the list closes it.
    Image& blocker = ui::CreateImage(s, "Blocker", root, {0, 0}, glm::vec4(0.0f));
    blocker.rectTransform()->Stretch();
    Button& close = blocker.gameObject().AddComponent<Button>();
    close.onClick.AddListener([me] {
        if (me) me->Hide();
    });
    mBlocker = &blocker.gameObject();

    // Under the drop-down, as wide as it is; above it when there is no room below. A list too long for
    // either side is pushed back onto the canvas (over the drop-down itself, as a phone's picker opens),
    // a margin from its edge when there is room for one: no option is ever off screen.
    glm::mat4 m = self->LocalToCanvasMatrix();
    UiRect r = self->rect();
    glm::vec2 bottomLeft(m * glm::vec4(r.min, 0.0f, 1.0f));
    glm::vec2 topLeft(m * glm::vec4(r.min.x, r.max.y, 0.0f, 1.0f));
    glm::vec2 bottomRight(m * glm::vec4(r.max.x, r.min.y, 0.0f, 1.0f));
    // Measured between transformed corners, so scaling between the drop-down and the canvas is
    // included.
    float width = glm::length(bottomRight - bottomLeft);
    float height = itemHeight * float(options.size());
    const float halfCanvas = 0.5f * canvas->size().y;
    // On a canvas 1920 high, five items of 110 need 550: a bottom edge at -300 reaches -850 and
    // fits, while one at -500 would reach -1050, past -960, and opens upwards.
    bool below = bottomLeft.y - height >= -halfCanvas;
    glm::vec2 corner = below ? bottomLeft : topLeft;  // the list's top left below, bottom left above
    if (!below) {
        // A list 1900 high leaves 20 units, so the margin is 10 and the bottom edge is held at or
        // below -950.
        const float margin = glm::clamp(2.0f * halfCanvas - height, 0.0f, 40.0f) * 0.5f;
        corner.y = glm::min(corner.y, halfCanvas - margin - height);
    }

    Image& list = ui::CreateImage(s, "Dropdown List", root, {width, height}, listColor, listSprite);
    RectTransform* lr = list.rectTransform();
    lr->pivot = below ? glm::vec2(0, 1) : glm::vec2(0, 0);
    lr->SetAnchoredPosition(corner);
    mList = &list.gameObject();

    for (size_t i = 0; i < options.size(); ++i) {
        Button& item = ui::CreateButton(s, "Item " + std::to_string(i), list.gameObject(), {0, itemHeight},
                                        options[i].text);
        RectTransform* ir = item.gameObject().GetComponent<RectTransform>();
        ir->SetAnchors({0, 1}, {1, 1});
        ir->pivot = {0.5f, 1.0f};
        ir->sizeDelta = {0, itemHeight};
        // Offsets run down from the list's top edge: item 2 sits at -220 with the default height.
        ir->SetAnchoredPosition({0, -itemHeight * float(i)});
        item.gameObject().GetComponent<Image>()->color = int(i) == mValue ? selectedItemColor : itemColor;
        if (Text* label = item.gameObject().GetComponentInChildren<Text>()) {
            label->fontSize = itemFontSize;
            label->color = itemTextColor;
        }
        int index = int(i);
        item.onClick.AddListener([me, index] {
            if (!me) return;
            me->SetValue(index);
            me->Hide();
        });
    }
}

void Dropdown::Hide() {
    if (GameObject* l = mList.get()) scene().Destroy(*l);
    if (GameObject* b = mBlocker.get()) scene().Destroy(*b);
    // Cleared at once, so isExpanded() turns false and a repeated Hide does nothing.
    mList = nullptr;
    mBlocker = nullptr;
}

}  // namespace tu
