/*
 * Creates and styles the loader's shared widgets on top of the UI factory, taking colours, sprites
 * and sizes from the look constants. Place is the common positioning step, which Backdrop uses for
 * its glow and the screens use for their own parts. EstimateTextHeight stands apart: it creates
 * nothing and works from letter counts alone.
 */
#include "analytics/loader/LoaderWidgets.h"

#include <algorithm>
#include <cmath>

#include "analytics/loader/LoaderLook.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace pangolin::loader::widgets {

// Both anchors are the same point, so the widget keeps a fixed size instead of stretching with its
// parent. With the pivot there too, anchor {0.5, 0} and position {0, 80} leave the bottom edge 80
// above the parent's.
void Place(tu::RectTransform& rt, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    rt.SetAnchors(anchor, anchor);
    rt.pivot = anchor;
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(position);
}

void Backdrop(tu::Scene& scene, tu::GameObject& parent) {
    tu::RectTransform& root = tu::ui::CreateRect(scene, "Backdrop", parent);
    root.Stretch();
    // Bands instead of a gradient shader: the UI pass draws flat colours, and 32 steps over 1920 units
    // are too fine to see. Each band overlaps the next by a unit so no seam shows between them.
    const int n = look::kBackdropBands;
    for (int i = 0; i < n; ++i) {
        // Runs from 0 at the bottom band to exactly 1 at the top one, which needs at least two
        // bands.
        float t = float(i) / float(n - 1);
        tu::Image& band = tu::ui::CreateImage(scene, "Band" + std::to_string(i), root.gameObject(), {0, 0},
                                              look::MixHex(look::kBackdropBottom, look::kBackdropTop, t));
        band.raycastTarget = false;
        // Each band spans 1/32 of the height by its anchors, 60 units of 1920; the size delta then
        // adds the one-unit overlap.
        band.rectTransform()->SetAnchors({0.0f, float(i) / n}, {1.0f, float(i + 1) / n});
        band.rectTransform()->sizeDelta = {0.0f, 1.0f};
        band.rectTransform()->SetAnchoredPosition({0, 0});
    }
    tu::Image& glow = tu::ui::CreateImage(scene, "Glow", root.gameObject(), {1300, 1300},
                                          look::Hex(look::kGlow, 0.35f), look::kGlowSprite);
    glow.raycastTarget = false;
    // The 420 offset equals the logo's in BuildLoaderScene; move both together.
    Place(*glow.rectTransform(), {0.5f, 0.5f}, {0, 420}, {1300, 1300});
}

tu::Image& Panel(tu::Scene& scene, std::string name, tu::GameObject& parent, glm::vec2 size) {
    // A raycast target, so taps between the panel's buttons land on the panel and not behind it.
    return tu::ui::CreateImage(scene, std::move(name), parent, size, look::Hex(look::kPaper),
                               look::kPanelSprite);
}

tu::Text& Label(tu::Scene& scene, std::string name, tu::GameObject& parent, std::string text, float fontSize,
                glm::vec2 size, bool bold) {
    tu::Text& t = tu::ui::CreateText(scene, std::move(name), parent, std::move(text), fontSize, size);
    t.raycastTarget = false;
    t.color = look::Hex(look::kInk);
    if (bold) t.fontStyle = tu::FontStyle::Bold;
    return t;
}

tu::Button& ActionButton(tu::Scene& scene, std::string name, tu::GameObject& parent, glm::vec2 size,
                         std::string label, ButtonKind kind) {
    tu::Button& b = tu::ui::CreateButton(scene, std::move(name), parent, size, std::move(label));
    // The image is used unchecked below, so the factory's button must carry one on its own object;
    // the label may be absent.
    auto* img = b.gameObject().GetComponent<tu::Image>();
    auto* text = b.gameObject().GetComponentInChildren<tu::Text>();
    switch (kind) {
        case ButtonKind::Primary:
            img->color = look::Hex(look::kGreen);
            img->sprite = look::kButtonSprite;
            break;
        case ButtonKind::Secondary:
            img->color = look::Hex(look::kBlue);
            img->sprite = look::kButtonSprite;
            break;
        case ButtonKind::Flat:
            img->color = look::Hex(look::kPaperShade);
            img->sprite = look::kFlatButtonSprite;
            break;
    }
    if (text) {
        text->fontSize = look::kButtonLabel;
        text->fontStyle = tu::FontStyle::Bold;
        // Flat buttons are pale and need dark ink; the two coloured kinds take white.
        text->color = look::Hex(kind == ButtonKind::Flat ? look::kInk : look::kWhite);
        text->wrap = false;
    }
    return b;
}

// Counts the lines each paragraph would wrap to and multiplies by a line height of 1.3 times the
// font size. At size 44 and width 780 a line holds 32 letters, so 70 letters take 3 lines, about
// 172 units. Word breaks are not considered.
float EstimateTextHeight(const std::string& text, float fontSize, float width, float lineSpacing) {
    // The negated comparisons also turn away NaN.
    if (text.empty() || !(fontSize > 0) || !(width > 0)) return 0.0f;
    // Average advance of a proportional face is a little over half the size; count letters, not bytes.
    const float perLine = std::max(1.0f, std::floor(width / (fontSize * 0.55f)));
    float lines = 0;
    size_t letters = 0;
    auto endParagraph = [&] {
        // An empty paragraph still takes a line, so a blank line or a trailing newline adds
        // height.
        lines += std::max(1.0f, std::ceil(float(letters) / perLine));
        letters = 0;
    };
    for (unsigned char ch : text) {
        if (ch == '\n') {
            // UTF-8 continuation bytes have the form 10xxxxxx; skipping them makes a two-byte
            // letter count once.
            endParagraph();
        } else if ((ch & 0xC0) != 0x80) {
            ++letters;
        }
    }
    endParagraph();
    return lines * fontSize * 1.3f * lineSpacing;
}

}  // namespace pangolin::loader::widgets
