#include "scene/Widgets.h"

#include <algorithm>

#include "game/CountDown.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/PopIn.h"

namespace widgets {

using tu::GameObject;
using tu::Scene;
namespace ui = tu::ui;

tu::RectTransform& Rect(GameObject& o) {
    return *o.GetComponent<tu::RectTransform>();
}

// Places a widget by its anchor point on the parent (0..1 each way) and an offset in canvas units.
void Place(GameObject& o, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, glm::vec2 pivot) {
    tu::RectTransform& r = Rect(o);
    r.SetAnchors(anchor, anchor);
    r.pivot = pivot;
    r.sizeDelta = size;
    r.SetAnchoredPosition(offset);
}

GameObject& StretchedRect(Scene& scene, const std::string& name, GameObject& parent) {
    tu::RectTransform& r = ui::CreateRect(scene, name, parent);
    r.Stretch();
    return r.gameObject();
}

tu::Text& Label(Scene& scene, const std::string& name, GameObject& parent, const std::string& text,
                float size, glm::vec4 color, tu::FontStyle style) {
    tu::Text& t = ui::CreateText(scene, name, parent, text, size, {900, size * 1.5f});
    t.color = color;
    t.fontStyle = style;
    t.raycastTarget = false;
    return t;
}

tu::Image& Panel(Scene& scene, const std::string& name, GameObject& parent, glm::vec2 size, glm::vec4 color) {
    tu::Image& i = ui::CreateImage(scene, name, parent, size, color, "card");
    return i;
}

// A rounded button with a bold caption; its image takes the disabled tint.
tu::Button& ActionButton(Scene& scene, const std::string& name, GameObject& parent, glm::vec2 size,
                         const std::string& caption, glm::vec4 color, float fontSize) {
    tu::Button& b = ui::CreateButton(scene, name, parent, size, caption);
    if (auto* img = b.gameObject().GetComponent<tu::Image>()) {
        img->color = color;
        img->sprite = "button";
    }
    if (GameObject* t = b.gameObject().Find("Text")) {
        tu::Text* text = t->GetComponent<tu::Text>();
        text->color = look::kWhite;
        text->fontSize = fontSize;
        text->fontStyle = tu::FontStyle::Bold;
        text->raycastTarget = false;
    }
    return b;
}

// A round icon button (restart, settings, store) drawn from the emoji font.
tu::Button& IconButton(Scene& scene, const std::string& name, GameObject& parent, const std::string& icon) {
    tu::Button& b = ui::CreateButton(scene, name, parent, {look::kMinTap, look::kMinTap});
    tu::Image* img = b.gameObject().GetComponent<tu::Image>();
    img->sprite = "circle";
    img->color = look::kHudChip;
    tu::Image& glyph = ui::CreateImage(scene, "Icon", b.gameObject(), {96, 96}, look::kWhite, icon);
    glyph.raycastTarget = false;
    return b;
}

// A dimmed full-screen backdrop with a rounded card in the middle that pops in when it shows.
GameObject& ModalCard(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 cardSize,
                      GameObject*& card) {
    tu::Image& dim = ui::CreateImage(scene, name, parent, {100, 100}, look::kDim);
    Rect(dim.gameObject()).Stretch();
    tu::Image& c = Panel(scene, "Card", dim.gameObject(), cardSize, look::kPaper);
    Place(c.gameObject(), {0.5f, 0.5f}, {0, 40}, cardSize);
    c.gameObject().AddComponent<PopIn>().backdrop = &dim;
    card = &c.gameObject();
    return dim.gameObject();
}

// A card's headline, near its top.
tu::Text& Headline(Scene& scene, GameObject& card, const std::string& text, glm::vec4 color, float fromTop) {
    tu::Text& t = Label(scene, "Title", card, text, look::kHeadline, color);
    Place(t.gameObject(), {0.5f, 1.0f}, {0, -fromTop}, {860, 130});
    return t;
}

// The rewarded-ad mark on a button that plays an ad: a small film icon at its left end.
void AdMark(Scene& scene, tu::Button& button) {
    tu::Image& icon = ui::CreateImage(scene, "AdIcon", button.gameObject(), {72, 72}, look::kWhite, "video");
    icon.raycastTarget = false;
    Place(icon.gameObject(), {0.0f, 0.5f}, {62, 6}, {72, 72});
    // A caption across the whole button keeps to the room right of the icon, so a long one (a
    // translation) is set smaller there instead of running under the icon.
    if (GameObject* t = button.gameObject().Find("Text")) {
        tu::RectTransform& r = Rect(*t);
        if (r.anchorMin == glm::vec2(0.0f) && r.anchorMax == glm::vec2(1.0f)) {
            constexpr float kIconRight = 62.0f + 36.0f + 6.0f;
            const float left = 0.5f * r.sizeDelta.x + r.anchoredPosition().x;  // negative: the inset
            const float shift = std::max(0.0f, kIconRight + left);
            r.sizeDelta.x -= shift;
            r.SetAnchoredPosition(r.anchoredPosition() + glm::vec2(0.5f * shift, 0.0f));
        }
    }
}

// While no rewarded ad is ready: a badge on the button's top-right corner with a turning arc and the
// seconds counting down, so a greyed button reads as "loading" rather than broken. It is the button's
// sibling, drawn after it, so the button's disabled tint does not fade it too.
GameObject& LoadingBadge(Scene& scene, tu::Button& button) {
    using namespace look;
    tu::RectTransform& b = Rect(button.gameObject());
    tu::Image& badge = ui::CreateImage(scene, "AdsCoinButtonCountDown", *button.gameObject().parent(),
                                       {100, 100}, kHudChipSolid, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), b.anchorMin, b.anchoredPosition() + 0.5f * b.sizeDelta - glm::vec2(16, 6),
          {100, 100});
    tu::Image& arc = ui::CreateImage(scene, "LoadingIcon", badge.gameObject(), {84, 84}, kWhite, "ring");
    arc.raycastTarget = false;
    arc.type = tu::Image::Type::Filled;
    arc.fillMethod = tu::Image::FillMethod::Radial360;
    arc.SetFillAmount(0.7f);
    Place(arc.gameObject(), {0.5f, 0.5f}, {0, 0}, {84, 84});
    tu::Text& count = Label(scene, "CountText", badge.gameObject(), "5", kCaption, kWhite);
    Place(count.gameObject(), {0.5f, 0.5f}, {0, 0}, {80, 60});
    CountDown& countDown = badge.gameObject().AddComponent<CountDown>();
    countDown.LoadingIcon = &arc.gameObject();
    countDown.CountText = &count;
    countDown.Count = 5;
    countDown.RotateSpeed = -6.0f;  // degrees a frame, clockwise
    badge.gameObject().SetActive(false);
    return badge.gameObject();
}

// A plain text button (a way out that should not compete with the main action), still finger-sized.
tu::Button& QuietButton(Scene& scene, const std::string& name, GameObject& parent,
                        const std::string& caption) {
    tu::Button& b = ui::CreateButton(scene, name, parent, {560, look::kMinTap}, caption);
    b.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    if (GameObject* t = b.gameObject().Find("Text")) {
        tu::Text* text = t->GetComponent<tu::Text>();
        text->color = look::kInkSoft;
        text->fontSize = look::kBody;
        text->fontStyle = tu::FontStyle::Bold;
        text->raycastTarget = false;
    }
    return b;
}

tu::Text& CoinAmount(Scene& scene, const std::string& name, GameObject& parent, glm::vec2 anchor,
                     glm::vec2 centre, float fontSize, glm::vec4 color) {
    // Digits of the bold face run about 0.56 of the size wide.
    const float coin = fontSize * 0.95f, gap = fontSize * 0.18f, digits = 4 * 0.56f * fontSize;
    const float left = centre.x - (coin + gap + digits) / 2;
    tu::Image& icon = ui::CreateImage(scene, name + "Coin", parent, {coin, coin}, look::kWhite, "coin");
    icon.raycastTarget = false;
    Place(icon.gameObject(), anchor, {left + coin / 2, centre.y}, {coin, coin});
    tu::Text& amount = Label(scene, name, parent, "0", fontSize, color);
    amount.raycastTarget = false;
    amount.alignment = tu::TextAnchor::MiddleLeft;
    Place(amount.gameObject(), anchor, {left + coin + gap, centre.y}, {digits + fontSize, fontSize * 1.3f},
          {0.0f, 0.5f});
    return amount;
}

}  // namespace widgets
