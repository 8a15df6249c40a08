/*
 * Builds the bottom banner as nested layers: a hidden full-width area, a canvas filling it, a
 * white strip, and the house banner centred on that strip. The returned area is the switch for the
 * whole group, so showing it reveals everything inside. Two components share the canvas object:
 * one is given the white strip, the other the banner and its moving shine.
 */
#include "scene/BannerStrip.h"

#include "platform/core/Scene.h"
#include "platform/mediation/AdViews.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"
#include "services/BannerCanvas.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

tu::RectTransform& BuildBannerStrip(Scene& scene, GameObject& canvas) {
    using namespace look;
    // The facade sets the area's height from the screen density; it starts hidden until the ad client
    // is up.
    tu::RectTransform& area = ui::CreateRect(scene, "BannerArea", canvas, {1080, 108});
    // The anchors span the parent's full width, so the zero width in sizeDelta means no change
    // from that width, while 108 is the actual height. The bottom pivot makes height changes grow
    // upwards from the screen edge.
    area.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    area.pivot = {0.5f, 0.0f};
    area.sizeDelta = {0.0f, 108.0f};
    area.SetAnchoredPosition({0, 0});

    GameObject& stripHolder = StretchedRect(scene, "BannerCanvas", area.gameObject());
    BannerCanvas& strip = stripHolder.AddComponent<BannerCanvas>();
    tu::Image& white = ui::CreateImage(scene, "WhiteArea", stripHolder, {1080, 120}, kWhite);
    Place(white.gameObject(), {0.5f, 0.0f}, {0, 0}, {1080, 120}, {0.5f, 0.0f});
    // Neither the strip nor the artwork on it takes touches, so the banner never blocks what lies
    // beneath.
    white.raycastTarget = false;
    strip.whiteArea = &Rect(white.gameObject());

    // The house banner: a 320 × 50 point creative centred on the strip.
    auto& view = stripHolder.AddComponent<tu::mediation::BannerAdView>();
    // The 640 by 100 size is the creative's 320 by 50 points at two units per point.
    tu::Image& ad = Panel(scene, "HouseBanner", white.gameObject(), {640, 100}, Ui(0x231a4d));
    ad.sprite = "rounded";
    ad.raycastTarget = false;
    Place(ad.gameObject(), {0.5f, 0.5f}, {0, 0}, {640, 100});
    tu::Image& shine =
        ui::CreateImage(scene, "Shine", ad.gameObject(), {120, 100}, Ui(0xffffff, 0.18f), "glow");
    shine.raycastTarget = false;
    Place(shine.gameObject(), {0.5f, 0.5f}, {0, 0}, {120, 100});
    const glm::vec4 beads[] = {Ui(0xff595e), Ui(0xffca3a), Ui(0x36c5f0)};
    for (int i = 0; i < 3; ++i) {
        tu::Image& b =
            ui::CreateImage(scene, "Bead" + std::to_string(i), ad.gameObject(), {44, 44}, beads[i], "circle");
        b.raycastTarget = false;
        // Beads step 30 units to the right and alternate in height: (44, -8), (74, 8), (104, -8).
        // At 44 wide they overlap like a strand.
        Place(b.gameObject(), {0.0f, 0.5f}, {44.0f + 30.0f * float(i), float(i % 2) * 16.0f - 8.0f},
              {44, 44});
    }
    tu::Text& text =
        Label(scene, "Text", ad.gameObject(), "TWISTUP 3D  ·  Play free", kCaption * 0.9f, kWhite);
    Place(text.gameObject(), {0.5f, 0.5f}, {50, 0}, {480, 80});
    tu::Text& tag = Label(scene, "AdTag", ad.gameObject(), "AD", kCaption * 0.55f, kGold);
    Place(tag.gameObject(), {1.0f, 1.0f}, {-28, -18}, {50, 30});
    view.content = &ad.gameObject();
    view.shine = &Rect(shine.gameObject());
    // Matches the banner's width of 640; change both together.
    view.shineTravel = 640.0f;
    area.gameObject().SetActive(false);
    return area;
}
