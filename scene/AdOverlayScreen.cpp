/*
 * Builds the whole ad screen once, hidden, and hands its parts to a view component that fills and
 * animates them later. The view sits on an outer holder, while everything visible hangs under the
 * backdrop, so switching the backdrop's object on or off shows or hides the ad and leaves the view
 * active. The close and skip buttons report straight to the view. Other pictures let touches
 * through to the backdrop, which absorbs them.
 */
#include "scene/AdOverlayScreen.h"

#include "platform/core/Scene.h"
#include "platform/mediation/AdViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

tu::mediation::FullScreenAdView& BuildAdOverlay(Scene& scene, GameObject& canvas) {
    using namespace look;
    GameObject& holder = StretchedRect(scene, "AdOverlay", canvas);
    auto& view = holder.AddComponent<tu::mediation::FullScreenAdView>();

    // The backdrop takes every tap, so nothing of the game behind it can be pressed while an ad plays.
    tu::Image& back = ui::CreateImage(scene, "AdContent", holder, {100, 100}, Ui(0x231a4d));
    // Stretching replaces the nominal 100 by 100 size, so the backdrop covers its holder on any
    // screen shape.
    Rect(back.gameObject()).Stretch();
    GameObject& content = back.gameObject();
    tu::Image& glow = ui::CreateImage(scene, "Glow", content, {1400, 1400}, Ui(0x6a4c93, 0.85f), "glow");
    glow.raycastTarget = false;
    Place(glow.gameObject(), {0.5f, 0.5f}, {0, 120}, {1400, 1400});

    tu::Text& brand = Label(scene, "Brand", content, "TWISTUP 3D", kCaption, Ui(0xffffff, 0.7f));
    Place(brand.gameObject(), {0.5f, 1.0f}, {0, -230}, {700, 70});
    tu::Text& headline = Label(scene, "Headline", content, "", kTitle * 0.8f, kWhite);
    Place(headline.gameObject(), {0.5f, 1.0f}, {0, -330}, {1000, 150});
    tu::Text& tagline = Label(scene, "Tagline", content, "", kBody, kGold, tu::FontStyle::Normal);
    Place(tagline.gameObject(), {0.5f, 1.0f}, {0, -440}, {1000, 80});

    // The braid: three ropes of beads in the game's rope colours, twisting round the screen's middle.
    GameObject& braid = ui::CreateRect(scene, "Braid", content, {600, 900}).gameObject();
    Place(braid, {0.5f, 0.5f}, {0, -20}, {600, 900});
    constexpr int kBeads = 26;
    const glm::vec4 strands[] = {Ui(0xff595e), Ui(0xffca3a), Ui(0x36c5f0)};
    // This must equal the number of beads made per strand in the loop below; both use kBeads so
    // they cannot drift apart.
    view.beadsPerStrand = kBeads;
    view.braidWidth = 260.0f;
    view.braidHeight = 760.0f;
    for (int s = 0; s < 3; ++s) {
        for (int k = 0; k < kBeads; ++k) {
            tu::Image& bead = ui::CreateImage(scene, "Bead" + std::to_string(s) + "_" + std::to_string(k),
                                              braid, {78, 78}, strands[s], "circle");
            bead.raycastTarget = false;
            // Beads are stored strand by strand, so bead k of strand s has index s * 26 + k: bead
            // 4 of strand 1 is entry 30 of 78. Swapping the loops would mix the strands' colours
            // for code that reads the list in this order.
            view.beads.emplace_back(&Rect(bead.gameObject()));
        }
    }

    // The call to action is part of the picture; a tap on it does nothing here.
    tu::Image& cta = Panel(scene, "Cta", content, {560, 150}, kGreen);
    cta.sprite = "button";
    cta.raycastTarget = false;
    Place(cta.gameObject(), {0.5f, 0.0f}, {0, 420}, {560, 150});
    tu::Text& ctaText = Label(scene, "CtaText", cta.gameObject(), "", kHeading, kWhite);
    Place(ctaText.gameObject(), {0.5f, 0.5f}, {0, 0}, {520, 110});

    // Progress along the bottom, and the count-down in a chip at the top right.
    tu::Image& trough = Panel(scene, "ProgressTrough", content, {1080, 16}, Ui(0xffffff, 0.2f));
    trough.sprite = "";
    trough.raycastTarget = false;
    Place(trough.gameObject(), {0.5f, 0.0f}, {0, 8}, {1080, 16});
    tu::Image& fill = Panel(scene, "ProgressFill", trough.gameObject(), {1080, 16}, kGold);
    fill.sprite = "";
    fill.raycastTarget = false;
    // A filled image reveals part of itself by its fill amount, so progress can grow without
    // resizing the rectangle, which stays stretched over the trough.
    fill.type = tu::Image::Type::Filled;
    fill.fillMethod = tu::Image::FillMethod::Horizontal;
    Rect(fill.gameObject()).Stretch();

    tu::Image& chip = Panel(scene, "CountdownChip", content, {420, 110}, kHudChipSolid);
    chip.sprite = "pill";
    chip.raycastTarget = false;
    // Anchor and pivot are both on the left, so 40 is the gap between the screen's left edge and
    // the chip. The close button mirrors this on the right with -40, at the same height.
    Place(chip.gameObject(), {0.0f, 1.0f}, {40, -100}, {420, 110}, {0.0f, 0.5f});
    tu::Text& countdown = Label(scene, "Countdown", chip.gameObject(), "", kCaption, kWhite);
    Place(countdown.gameObject(), {0.5f, 0.5f}, {0, 0}, {400, 90});

    tu::Button& close = IconButton(scene, "AdCloseButton", content, "close");
    close.gameObject().GetComponent<tu::Image>()->color = kHudChipSolid;
    Place(close.gameObject(), {1.0f, 1.0f}, {-40, -100}, {kMinTap, kMinTap}, {1.0f, 0.5f});
    tu::Button& skip = QuietButton(scene, "AdSkipButton", content, "Skip video (no reward)");
    // The label is looked up by name; if it is not found, the button simply keeps its default text
    // colour.
    if (GameObject* t = skip.gameObject().Find("Text"))
        t->GetComponent<tu::Text>()->color = Ui(0xffffff, 0.8f);
    Place(skip.gameObject(), {0.5f, 0.0f}, {0, 160}, {700, kMinTap});

    view.content = &content;
    view.headlineText = &headline;
    view.taglineText = &tagline;
    view.ctaText = &ctaText;
    view.countdownText = &countdown;
    view.progressFill = &fill;
    view.background = &back;
    view.closeButton = &close;
    view.skipButton = &skip;
    // Both handlers hold a reference to the view, so it must live as long as the buttons. It does
    // while the holder is destroyed as a whole, since they are its descendants.
    close.onClick.AddListener([&view] { view.OnClose(); });
    skip.onClick.AddListener([&view] { view.OnSkip(); });
    // Only the content is hidden; the holder stays active with the view on it.
    content.SetActive(false);
    return view;
}
