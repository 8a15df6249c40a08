/*
 * Assembles widget trees in layers: Widget makes an object on the interface layer, CreateRect adds
 * the layout, CreateImage and CreateText add a graphic, and the composite builders add a control
 * and wire up its parts. Parents come before children, since the child builders take the parent by
 * reference. A composite returns its control component, from which the caller can reach the
 * object.
 */
#include "platform/ui/UiFactory.h"

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayer.h"

namespace tu::ui {

namespace {

GameObject& Widget(Scene& scene, std::string name, GameObject* parent) {
    GameObject& o = scene.CreateObject(std::move(name), parent);
    o.layer = kUiLayer;
    return o;
}

}  // namespace

Canvas& CreateCanvas(Scene& scene, std::string name, GameObject* parent) {
    GameObject& o = Widget(scene, std::move(name), parent);
    o.AddComponent<RectTransform>();
    return o.AddComponent<Canvas>();
}

EventSystem& CreateEventSystem(Scene& scene) {
    return scene.CreateObject("EventSystem").AddComponent<EventSystem>();
}

RectTransform& CreateRect(Scene& scene, std::string name, GameObject& parent, glm::vec2 size) {
    GameObject& o = Widget(scene, std::move(name), &parent);
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    // The default anchors coincide, so sizeDelta is the size itself. Syncing here puts the pivot
    // position into the transform without waiting for a canvas walk.
    rt.SyncTransform();
    return rt;
}

Image& CreateImage(Scene& scene, std::string name, GameObject& parent, glm::vec2 size, glm::vec4 color,
                   std::string sprite) {
    RectTransform& rt = CreateRect(scene, std::move(name), parent, size);
    Image& img = rt.gameObject().AddComponent<Image>();
    img.color = color;
    img.sprite = std::move(sprite);
    return img;
}

Text& CreateText(Scene& scene, std::string name, GameObject& parent, std::string text, float fontSize,
                 glm::vec2 size) {
    RectTransform& rt = CreateRect(scene, std::move(name), parent, size);
    Text& t = rt.gameObject().AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    return t;
}

Button& CreateButton(Scene& scene, std::string name, GameObject& parent, glm::vec2 size, std::string label) {
    Image& img = CreateImage(scene, std::move(name), parent, size);
    GameObject& o = img.gameObject();
    Button& b = o.AddComponent<Button>();
    if (!label.empty()) {
        Text& t = CreateText(scene, "Text", o, std::move(label));
        t.raycastTarget = false;  // the button's image takes the pointer
        // Overrides the default text size: a 300 × 120 button gets a 280 × 100 label.
        t.rectTransform()->Stretch(10.0f);
    }
    return b;
}

ScrollArea& CreateScrollArea(Scene& scene, std::string name, GameObject& parent, glm::vec2 size,
                             glm::vec2 contentSize) {
    // A transparent image so a drag anywhere in the area, not only on a row, scrolls it.
    Image& back = CreateImage(scene, std::move(name), parent, size, glm::vec4(1, 1, 1, 0));
    GameObject& o = back.gameObject();
    ScrollArea& area = o.AddComponent<ScrollArea>();
    RectTransform& viewport = CreateRect(scene, "Viewport", o);
    viewport.Stretch();
    viewport.gameObject().AddComponent<RectMask>();
    // The parent is the viewport object, not the area, so that the mask there clips the content.
    RectTransform& content = CreateRect(scene, "Content", viewport.gameObject(), contentSize);
    // Anchors and pivot share the top centre, so an anchored position of zero lines up the top
    // edges. Content 2000 high in a viewport 800 high then hangs 1200 below it, and raising y from
    // 0 to 1200 scrolls to the end.
    content.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    content.pivot = {0.5f, 1.0f};
    content.SetAnchoredPosition({0, 0});
    // Without a viewport the area would fall back to its own rectangle; without content its drags
    // and steps do nothing.
    area.viewport = &viewport;
    area.content = &content;
    return area;
}

Dropdown& CreateDropdown(Scene& scene, std::string name, GameObject& parent, glm::vec2 size) {
    Image& img = CreateImage(scene, std::move(name), parent, size);
    Dropdown& d = img.gameObject().AddComponent<Dropdown>();
    Text& caption = CreateText(scene, "Label", img.gameObject(), "");
    // Leaves the tap to the image on the object that carries the Dropdown.
    caption.raycastTarget = false;
    caption.rectTransform()->Stretch(10.0f);
    d.captionText = &caption;
    return d;
}

}  // namespace tu::ui
