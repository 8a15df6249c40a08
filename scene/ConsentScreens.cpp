/*
 * Builds the screens that ask a player about ad tracking, a copy of the system prompt, a small
 * popup for after a refusal, and the default plans for when to ask. Most screens come from one
 * Design each: Explanation has Screen make the root and controller, lays out the card and ends
 * with RemoteTexts. The speech bubble and the prompt's copy build their own roots but register in
 * the same way. IDFAController is the shared state: its IDFAScreens holds each root at the index
 * of its ConsentScreen value. That list must be sized before the first screen is built, and the
 * roots are hidden only at the end.
 */
#include "scene/ConsentScreens.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/Bob.h"
#include "scene/PopIn.h"
#include "scene/TrackingPromptScreen.h"
#include "scene/Widgets.h"
#include "services/IDFAController.h"
#include "services/IDFARemoteContent.h"
#include "services/IDFAScreenController.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

constexpr float kCardWidth = 900.0f;
constexpr glm::vec2 kAccept{620, 150};

// What an explanatory card says and offers.
struct Design {
    ConsentScreen screen;
    const char* icon;  // sprite of the big picture at the top; null: none
    const char* header;
    const char* bottom;
    const char* accept;
    // The fields from here on have defaults, so a design may stop after the accept caption.
    // Designs are written as positional lists, so a new field belongs at the end; one put in the
    // middle would shift the values of the longer lists.
    const char* reject = "Not now";
    float height = 1240.0f;
    glm::vec4 accent = look::kGreen;
    float bottomSize = look::kBody * 0.92f;
    float buttonsBand = 430.0f;  // kept clear at the bottom for the buttons
};

// Each picture gets the object name "Picture", which the two-page screen later looks up. With the
// default anchor, `at` is measured from the middle of the parent's top edge, so a negative y goes
// down.
tu::Image& Picture(Scene& scene, GameObject& parent, const char* sprite, float size, glm::vec2 at,
                   glm::vec2 anchor = {0.5f, 1.0f}) {
    tu::Image& i = ui::CreateImage(scene, "Picture", parent, {size, size}, look::kWhite, sprite);
    i.raycastTarget = false;
    Place(i.gameObject(), anchor, at, {size, size});
    return i;
}

// The round tick box on a button's left: empty until the accept ticks it.
GameObject& TickBox(Scene& scene, tu::Button& button) {
    tu::Image& box = ui::CreateImage(scene, "TickBox", button.gameObject(), {92, 92}, look::kWhite, "circle");
    box.raycastTarget = false;
    Place(box.gameObject(), {0.0f, 0.5f}, {78, 4}, {92, 92});
    tu::Image& tick = ui::CreateImage(scene, "Tick", box.gameObject(), {76, 76}, look::kWhite, "check");
    tick.raycastTarget = false;
    Place(tick.gameObject(), {0.5f, 0.5f}, {0, 0}, {76, 76});
    // Returns the tick and not the box, so the controller can switch the mark while the empty
    // circle stays visible.
    return tick.gameObject();
}

// A slow float for a screen's picture, calmer than the hint hand's bob.
void Float(GameObject& o) {
    Bob& b = o.AddComponent<Bob>();
    b.offset = {0.0f, 16.0f};
    b.period = 1.2f;
}

// Pointers to what has been built so far. Screen fills only the root, card and controller;
// Explanation adds the rest. The speech bubble leaves card and accept null.
struct Built {
    GameObject* root = nullptr;
    GameObject* card = nullptr;
    IDFAScreenController* controller = nullptr;
    tu::Text* header = nullptr;
    tu::Text* bottom = nullptr;
    tu::Button* accept = nullptr;
};

// A screen root named after its design, its controller, and the remote texts under the design's name.
Built Screen(Scene& scene, GameObject& parent, IDFAController& c, ConsentScreen s, glm::vec2 cardSize) {
    Built b;
    GameObject* card = nullptr;
    b.root = &ModalCard(scene, parent, ConsentScreenName(s), cardSize, card);
    b.card = card;
    b.controller = &b.root->AddComponent<IDFAScreenController>();
    b.controller->idfaController = &c;
    // Writes by index without growing the list, so BuildConsentScreens must have sized IDFAScreens
    // already.
    c.IDFAScreens[size_t(s)] = b.root;
    return b;
}

// Needs the root and both labels in place, so it runs after they are made. The design's own texts
// go in as the defaults beside the remote name.
void RemoteTexts(Built& b, ConsentScreen s, const char* header, const char* bottom) {
    auto& remote = b.root->AddComponent<IDFARemoteContent>();
    remote.RemoteName = ConsentScreenName(s);
    remote.DefaultHeader = header;
    remote.DefaultBottom = bottom;
    remote.Header = b.header;
    remote.Bottom = b.bottom;
}

// The common explanatory card: a picture, a headline, the explanation, the main button and a quiet
// way out.
Built Explanation(Scene& scene, GameObject& parent, IDFAController& c, const Design& d) {
    using namespace look;
    Built b = Screen(scene, parent, c, d.screen, {kCardWidth, d.height});
    GameObject& card = *b.card;
    // Distance from the card's top edge down to the next free spot, growing as parts are added.
    // With an icon it goes from 90 to 390: the headline box then covers 390 to 570 and the
    // explanation starts at 585. Without one they cover 90 to 270 and start at 285.
    float top = 90.0f;
    if (d.icon) {
        // The accent colour at 16% opacity, made before the picture so that it lies behind it.
        // Both are centred 230 below the card's top.
        tu::Image& halo =
            ui::CreateImage(scene, "Halo", card, {300, 300}, glm::vec4(glm::vec3(d.accent), 0.16f), "circle");
        halo.raycastTarget = false;
        Place(halo.gameObject(), {0.5f, 1.0f}, {0, -top - 140}, {300, 300});
        Float(Picture(scene, card, d.icon, 210, {0, -top - 140}).gameObject());
        top += 300;
    }
    // Room for a headline of two lines: translations run longer than the English.
    b.header = &Headline(scene, card, d.header, kInk, top + 90);
    b.header->fontSize = kHeadline * 0.9f;
    Place(b.header->gameObject(), {0.5f, 1.0f}, {0, -top - 90}, {kCardWidth - 80, 180});
    b.bottom = &Label(scene, "Bottom", card, d.bottom, d.bottomSize, kInkSoft, tu::FontStyle::Normal);
    const float textTop = top + 195;
    // The explanation takes what is left between the headline and the buttons. At the default
    // height of 1240 with an icon that is 1240 - 585 - 430 = 225 units. A design with a longer
    // text therefore needs a greater height or a smaller font, as the box does not grow by itself.
    Place(b.bottom->gameObject(), {0.5f, 1.0f}, {0, -textTop},
          {kCardWidth - 120, d.height - textTop - d.buttonsBand}, {0.5f, 1.0f});
    b.bottom->alignment = tu::TextAnchor::MiddleCenter;
    // The controller's class decides by screen name which accepts carry a tick box. Those buttons
    // are 80 wider and their caption is smaller, to make room for the box.
    const bool withTick = IDFAScreenController::AcceptsWithTick(ConsentScreenName(d.screen));
    const glm::vec2 acceptSize = withTick ? glm::vec2(700, 150) : kAccept;
    tu::Button& accept = ActionButton(scene, "Accept", card, acceptSize, d.accept, d.accent,
                                      withTick ? kHeading * 0.85f : kHeading);
    Place(accept.gameObject(), {0.5f, 0.0f}, {0, 270}, acceptSize);
    tu::Button& reject = QuietButton(scene, "Reject", card, d.reject);
    Place(reject.gameObject(), {0.5f, 0.0f}, {0, 110}, {560, kMinTap});
    b.accept = &accept;
    b.controller->acceptButton = &accept;
    b.controller->rejectButton = &reject;
    if (withTick) {
        // The caption moves right of the tick box.
        if (GameObject* t = accept.gameObject().Find("Text")) {
            tu::RectTransform& r = Rect(*t);
            // For a caption with a centred pivot, losing 140 of width and moving 50 right brings
            // the left edge in by 120 and the right edge by 20. The tick box reaches 124 from the
            // button's left edge.
            r.sizeDelta.x -= 140;
            r.SetAnchoredPosition(r.anchoredPosition() + glm::vec2(50, 0));
        }
        b.controller->tick = &TickBox(scene, accept);
        accept.colors.disabledColor = glm::vec4(1.0f);  // ticked, not greyed: the answer is on its way
    }
    RemoteTexts(b, d.screen, d.header, d.bottom);
    return b;
}

// The static picture of a switch that is on, as players know it from their phones' settings.
void OnSwitch(Scene& scene, GameObject& parent, glm::vec2 at) {
    // Only a picture: it has no button and ignores taps. It is pinned by its right edge, so `at`
    // is the gap from the parent's right side.
    tu::Image& body = ui::CreateImage(scene, "Switch", parent, {200, 104}, look::kGreen, "pill");
    body.raycastTarget = false;
    Place(body.gameObject(), {1.0f, 0.5f}, at, {200, 104}, {1.0f, 0.5f});
    // The knob is 86 high in a body of 104, which leaves 9 above and below; the -9 gives the same
    // gap on the right.
    tu::Image& knob = ui::CreateImage(scene, "Knob", body.gameObject(), {86, 86}, look::kWhite, "circle");
    knob.raycastTarget = false;
    Place(knob.gameObject(), {1.0f, 0.5f}, {-9, 0}, {86, 86}, {1.0f, 0.5f});
}

// The copy of the system prompt: the alert itself, its pressed looks and the seven decorations that
// point the player at Allow.
void AppleCopy(Scene& scene, GameObject& parent, IDFAController& c) {
    using namespace look;
    // The dimmed backdrop is itself the screen's root, so this screen does not go through Screen
    // and has to set up its controller and its place in IDFAScreens by hand.
    tu::Image& dim = ui::CreateImage(scene, ConsentScreenName(ConsentScreen::apple), parent, {100, 100},
                                     Ui(0x000000, 0.42f));
    Rect(dim.gameObject()).Stretch();
    GameObject& root = dim.gameObject();
    IDFAScreenController& sc = root.AddComponent<IDFAScreenController>();
    sc.idfaController = &c;
    c.IDFAScreens[size_t(ConsentScreen::apple)] = &root;

    auto outline = [&](GameObject& card, const char* name, glm::vec2 centre, glm::vec2 row,
                       glm::vec4 colour) {
        // Draws a frame from two stacked rounded boxes. The coloured one is 24 by 12 smaller than
        // the row and the pale one on it 40 by 28 smaller, so a rim of 8 units shows on each side.
        tu::Image& o = ui::CreateImage(scene, name, card, row + glm::vec2(-24, -12), colour, "rounded");
        o.raycastTarget = false;
        Place(o.gameObject(), {0.5f, 0.5f}, centre, row + glm::vec2(-24, -12));
        tu::Image& inner = ui::CreateImage(scene, "Face", o.gameObject(), row + glm::vec2(-40, -28),
                                           Ui(0xf4f4f7), "rounded");
        inner.raycastTarget = false;
        Place(inner.gameObject(), {0.5f, 0.5f}, {0, 0}, row + glm::vec2(-40, -28));
        return &o.gameObject();
    };
    SystemAlert a = BuildSystemAlert(scene, root, [&](const SystemAlert& s) {
        // Pressed looks first, then the highlights, both under the buttons' captions.
        for (bool accept : {true, false}) {
            // One pressed look per button, the size of a whole row and laid over it. Each is
            // handed to the controller as a background to switch.
            tu::Image& p = ui::CreateImage(scene, accept ? "AcceptPressed" : "RejectPressed", *s.card,
                                           s.rowSize, Ui(0xd1d1d6));
            p.raycastTarget = false;
            Place(p.gameObject(), {0.5f, 0.5f}, accept ? s.allowCentre : s.denyCentre, s.rowSize);
            (accept ? sc.acceptPressedBg : sc.rejectPressedBg) = &p.gameObject();
        }
        c.HighlightLine = outline(*s.card, "HighlightLine", s.allowCentre, s.rowSize, kGreen);
        // An empty holder the size of the card, so the red and the green frame are shown or hidden
        // with one object.
        GameObject& both = ui::CreateRect(scene, "Highlightx2", *s.card, s.size).gameObject();
        Place(both, {0.5f, 0.5f}, {0, 0}, s.size);
        outline(both, "Red", s.denyCentre, s.rowSize, kRed);
        outline(both, "Green", s.allowCentre, s.rowSize, kGreen);
        c.Highlightx2 = &both;
    });
    sc.acceptButton = a.allow;
    sc.rejectButton = a.deny;

    // Beside the Allow row: arrows, a smiley, a road sign and a traffic light, outside the card.
    const glm::vec2 allow = glm::vec2(0, 40) + a.allowCentre;
    // Signs stand 70 units beyond the card's side edge, before their own small shift. They hang on
    // the root while allowCentre is measured inside the card, hence the (0, 40) added to it above.
    const float side = a.size.x * 0.5f + 70.0f;
    auto sign = [&](const char* name, const char* sprite, float x, float size, bool bob) -> GameObject* {
        tu::Image& i = Picture(scene, root, sprite, size, allow + glm::vec2(x, 0), {0.5f, 0.5f});
        // Replaces the shared name "Picture", so the signs can be told apart in the scene.
        i.gameObject().name = name;
        if (bob) Float(i.gameObject());
        return &i.gameObject();
    };
    // A bold green arrow of three rounded bars (a shaft and the two strokes of its head).
    auto arrow = [&](const char* name, GameObject& parentOf, float x, bool pointsRight) {
        GameObject& a = ui::CreateRect(scene, name, parentOf, {130, 100}).gameObject();
        Place(a, {0.5f, 0.5f}, allow + glm::vec2(x, 0), {130, 100});
        // Mirrors the arrow: positions and angles are both multiplied by it, so one set of numbers
        // serves both directions.
        const float dir = pointsRight ? 1.0f : -1.0f;
        auto bar = [&](glm::vec2 at, float length, float degrees) {
            tu::Image& b = ui::CreateImage(scene, "Bar", a, {length, 26}, kGreen, "pill");
            b.raycastTarget = false;
            Place(b.gameObject(), {0.5f, 0.5f}, at, {length, 26});
            b.gameObject().transform().localRotation =
                glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
        };
        // The shaft runs from x -63 to 47 for a right-pointing arrow. The strokes, 70 long and
        // turned 45 degrees, slope towards each other and meet near x 55, which makes the tip.
        // With dir at -1 the same tip falls near x -55.
        bar({-8 * dir, 0}, 110, 0);
        bar({dir * 30, 19}, 70, -45 * dir);
        bar({dir * 30, -19}, 70, 45 * dir);
        return &a;
    };
    c.GreenArrow = arrow("GreenArrow", root, -side + 10, true);
    // Stretched over the root, so the arrows inside can use the same coordinates as the single
    // one. The left arrow points right and the right one left, both at the Allow row.
    GameObject& pair = StretchedRect(scene, "DoubleArrow", root);
    arrow("Left", pair, -side + 10, true);
    arrow("Right", pair, side - 10, false);
    c.DoubleArrow = &pair;
    c.Smiley = sign("Smiley", "emoji:1F60A", side - 20, 130, true);
    c.Turn = sign("Turn", "emoji:21AA", -side + 20, 130, false);
    c.Trafficlight = sign("Trafficlight", "emoji:1F6A6", side - 20, 170, false);
    // The seven decorations start hidden, to be switched on through the controller's fields. The
    // pointers are used unchecked, so each field must have been assigned above.
    for (GameObject* d : {c.HighlightLine.get(), c.GreenArrow.get(), c.Highlightx2.get(), c.DoubleArrow.get(),
                          c.Smiley.get(), c.Turn.get(), c.Trafficlight.get()})
        d->SetActive(false);
    a.card->AddComponent<PopIn>().backdrop = &dim;
}

// The speech bubble: the game's ball of yarn asks from the bottom of the screen, so the prompt's copy
// can open over the middle while the bubble stays in view.
void SpeechBubble(Scene& scene, GameObject& parent, IDFAController& c) {
    using namespace look;
    const ConsentScreen s = ConsentScreen::speech_bubble;
    tu::Image& dim = ui::CreateImage(scene, ConsentScreenName(s), parent, {100, 100}, kDim);
    Rect(dim.gameObject()).Stretch();
    GameObject& root = dim.gameObject();
    IDFAScreenController& sc = root.AddComponent<IDFAScreenController>();
    sc.idfaController = &c;
    c.IDFAScreens[size_t(s)] = &root;
    // Put together by hand only because RemoteTexts takes a Built; the card and accept fields stay
    // null and must not be used here.
    Built b;
    b.root = &root;
    b.controller = &sc;

    const glm::vec2 bubbleSize{860, 520};
    tu::Image& bubble = Panel(scene, "Bubble", root, bubbleSize, kPaper);
    Place(bubble.gameObject(), {0.5f, 0.0f}, {60, 250}, bubbleSize, {0.5f, 0.0f});
    bubble.raycastTarget = true;
    // A square turned by 45 degrees near the bubble's lower left corner. Its centre is 18 below
    // the bubble's edge and it shares the bubble's colour, so only the corner that sticks out
    // shows, as the tail.
    tu::Image& tail = ui::CreateImage(scene, "Tail", bubble.gameObject(), {90, 90}, kPaper, "rounded");
    tail.raycastTarget = false;
    Place(tail.gameObject(), {0.0f, 0.0f}, {120, -18}, {90, 90});
    tail.gameObject().transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    b.header = &Label(scene, "Header", bubble.gameObject(), "Psst!", kHeadline, kInk);
    Place(b.header->gameObject(), {0.5f, 1.0f}, {0, -75}, {760, 110});
    b.bottom =
        &Label(scene, "Bottom", bubble.gameObject(),
               "Tap \u201cAllow\u201d on the next screen, so the ads you see are about things you like!",
               kBody * 0.9f, kInkSoft, tu::FontStyle::Normal);
    Place(b.bottom->gameObject(), {0.5f, 1.0f}, {0, -235}, {760, 170});
    tu::Button& ok = ActionButton(scene, "Accept", bubble.gameObject(), {420, 140}, "OK!", kGreen);
    Place(ok.gameObject(), {0.5f, 0.0f}, {0, 95}, {420, 140}, {0.5f, 0.5f});
    Float(Picture(scene, root, "emoji:1F9F6", 250, {-380, 200}, {0.5f, 0.0f}).gameObject());
    tu::Button& reject = QuietButton(scene, "Reject", root, "Not now");
    Place(reject.gameObject(), {0.5f, 0.0f}, {220, 120}, {560, kMinTap});
    // White because this button lies on the dark backdrop and not on a paper card.
    if (GameObject* t = reject.gameObject().Find("Text")) t->GetComponent<tu::Text>()->color = kWhite;
    sc.acceptButton = &ok;
    sc.rejectButton = &reject;
    // These repeat the label texts set above; change both places together, or the default will
    // differ from what the labels were built with.
    RemoteTexts(b, s, "Psst!",
                "Tap \u201cAllow\u201d on the next screen, so the ads you see are about things you like!");
    bubble.gameObject().AddComponent<PopIn>().backdrop = &dim;
}

}  // namespace

// Makes one plan per consent screen, in enum order, each with two steps: the screen itself with an
// interval of 3, then the prompt's copy with an interval of 6. The other settings are spread over
// the plans by n, so the defaults cover many combinations.
std::vector<IDFA_ORDER> DefaultConsentPlans() {
    std::vector<IDFA_ORDER> plans;
    for (int n = 0; n < kConsentScreenCount; ++n) {
        IDFA_Info first;
        // Relies on the enum's values running from 0 to kConsentScreenCount - 1 without gaps.
        first.idfaScreen = ConsentScreen(n);
        first.LevelInterval = 3;
        // Runs through 1 to 7 and never gives 0: n = 0 gives 1, n = 6 gives 7 and n = 7 gives 1
        // again.
        first.AppleConsentType = AppleConsentType(1 + n % 7);
        first.IsBannerUpsidePopupActive = n % 2 == 1;
        IDFA_Info again;
        again.idfaScreen = ConsentScreen::apple;
        again.LevelInterval = 6;
        // Runs through 0 to 7, three ahead of n: n = 0 gives 3, n = 4 gives 7 and n = 5 gives 0.
        // Unlike the first step, this one can therefore take type 0.
        again.AppleConsentType = AppleConsentType((n + 3) % 8);
        plans.push_back({{first, again}});
    }
    return plans;
}

void BuildConsentScreens(Scene& scene, GameObject& canvas, IDFAController& c) {
    using namespace look;
    GameObject& holder = StretchedRect(scene, "ConsentScreens", canvas);
    // Must come before the first screen, since the builders write into their slots by index. It
    // also drops whatever the list held before.
    c.IDFAScreens.assign(size_t(kConsentScreenCount), {});
    c.IDFA_ORDERs = DefaultConsentPlans();
    c.IDFA_ORDER_DEFAULT = 1;

    const glm::vec4 purple = Ui(0x8e5cf7), orange = Ui(0xff8a3d);
    Explanation(scene, holder, c,
                {ConsentScreen::wall_of_text, "emoji:1F4DC", "A few words about ads",
                 "TwistUp 3D is free because of ads. On the next screen you can let us use your device's "
                 "advertising identifier. It lets our partners show you ads that fit your interests instead "
                 "of random ones. You will not see more ads, just better ones. You can change your mind at "
                 "any time in your device's settings.",
                 "CONTINUE", "Not now", 1560.0f, kBlue, kCaption});
    // Without an icon the text starts at 285, so a card 1000 high still leaves 1000 - 285 - 430 =
    // 285 units for it.
    Explanation(scene, holder, c,
                {ConsentScreen::plain_text, nullptr, "Allow tracking?",
                 "Allowing tracking on the next screen helps us keep the game free.", "CONTINUE", "Not now",
                 1000.0f, kBlue});
    // Stops after the accept caption, so the reject caption, height, colour and text size come
    // from Design's defaults.
    Explanation(scene, holder, c,
                {ConsentScreen::dont_miss_out, "emoji:1F3AF", "DON'T MISS OUT!",
                 "Allow tracking to see offers that fit you.", "CONTINUE"});
    Explanation(scene, holder, c,
                {ConsentScreen::dont_miss_out_button, "emoji:1F3AF", "DON'T MISS OUT!",
                 "Tap the button to get ads that match your taste.", "GOT IT"});
    SpeechBubble(scene, holder, c);

    {
        Built t = Explanation(scene, holder, c,
                              {ConsentScreen::toggle, nullptr, "Personalised ads",
                               "Leave it on and the ads between levels will be about things you like.",
                               "CONTINUE", "Not now", 1160.0f});
        // The row covers 285 to 455 below the card's top, just under the headline box, where
        // Explanation had put the text. The text is then moved to 480 to 720, which ends 10 above
        // the band kept for the buttons (1160 - 430 = 730).
        tu::Image& row = Panel(scene, "Row", *t.card, {kCardWidth - 120, 170}, kPaperShade);
        row.raycastTarget = false;
        Place(row.gameObject(), {0.5f, 1.0f}, {0, -370}, {kCardWidth - 120, 170});
        tu::Text& caption = Label(scene, "Caption", row.gameObject(), "Ads that fit me", kBody, kInk);
        caption.alignment = tu::TextAnchor::MiddleLeft;
        caption.wrap = false;
        Place(caption.gameObject(), {0.0f, 0.5f}, {40, 0}, {480, 110}, {0.0f, 0.5f});
        OnSwitch(scene, row.gameObject(), {-30, 0});
        Place(t.bottom->gameObject(), {0.5f, 1.0f}, {0, -480}, {kCardWidth - 120, 240}, {0.5f, 1.0f});
    }
    Explanation(scene, holder, c,
                {ConsentScreen::apple_like_prime, "emoji:1F49C", "Support a small game studio",
                 "Allowing tracking keeps TwistUp 3D free for everyone, and the ads you see will suit you "
                 "better.",
                 "CONTINUE", "Not now", 1240.0f, kBlue});
    {
        // Two pages: what it is, then what to do; the way out stays below both.
        Built m = Explanation(scene, holder, c,
                              {ConsentScreen::make_it_your_own, "emoji:1F3A8", "MAKE IT YOUR OWN",
                               "Choose the ads you see: allow tracking and they will match what you like.",
                               "CONTINUE", "Not now", 1240.0f, purple});
        GameObject& first = StretchedRect(scene, "Page1", *m.card);
        GameObject& second = StretchedRect(scene, "Page2", *m.card);
        // Moves what Explanation built onto the first page by object name. A name that is not
        // found is skipped silently, so renaming one of these objects would leave it on the card,
        // showing behind both pages.
        for (const char* n : {"Halo", "Picture", "Title", "Bottom"})
            if (GameObject* o = m.card->Find(n)) o->SetParent(&first, false);
        // The accept button lives on the second page, so NEXT comes before it. Both pages are
        // stretched over the card, so keeping the local placement leaves it at the same spot on
        // screen. The reject button is not moved.
        m.accept->gameObject().SetParent(&second, false);
        tu::Button& next = ActionButton(scene, "Next", first, kAccept, "NEXT", purple);
        Place(next.gameObject(), {0.5f, 0.0f}, {0, 270}, kAccept);
        Float(Picture(scene, second, "hand", 210, {0, -230}).gameObject());
        tu::Text& title = Headline(scene, second, "Next, tap \u201cAllow\u201d", kInk, 460);
        title.fontSize = kHeadline * 0.9f;
        tu::Text& body = Label(scene, "Bottom", second, "That's all it takes. Thank you for playing!", kBody,
                               kInkSoft, tu::FontStyle::Normal);
        Place(body.gameObject(), {0.5f, 1.0f}, {0, -560}, {kCardWidth - 120, 200}, {0.5f, 1.0f});
        // The pages in the order they are to be shown. Neither is hidden here; that is left to the
        // controller.
        m.controller->nextOne = {&first, &second};
        // A plain copy of the pointer for the listener, because the Built it comes from is gone at
        // the end of this block.
        IDFAScreenController* sc = m.controller;
        next.onClick.AddListener([sc] { sc->OpenNext(); });
    }
    Explanation(scene, holder, c,
                {ConsentScreen::make_it_your_own_redesign, "emoji:1F3A8", "MAKE IT YOUR OWN",
                 "Tick the box to get ads picked for you.", "YES, PLEASE", "Not now", 1240.0f, purple});
    Explanation(scene, holder, c,
                {ConsentScreen::click_for_fun, "emoji:1F389", "CLICK FOR FUN!",
                 "One tap, and the ads you see get more fun.", "CLICK!", "Not now", 1240.0f, orange});
    Explanation(scene, holder, c,
                {ConsentScreen::agree_to_terms, "emoji:1F4DD", "ONE MORE THING",
                 "I agree that my advertising identifier may be used to show me personalised ads.", "I AGREE",
                 "Not now", 1340.0f, kBlue});
    {
        // The buttons' band is 510 here instead of 430, which lifts the end of the explanation by
        // 80 and makes room for the link centred at 425.
        Built f =
            Explanation(scene, holder, c,
                        {ConsentScreen::thisgameisfree, "emoji:1F193", "THIS GAME IS FREE",
                         "Ads pay for new levels. Allow tracking and they will be about things you like.",
                         "CONTINUE", "Not now", 1380.0f, kGreen, kBody * 0.92f, 510.0f});
        // The link has a finger's height of its own between the explanation and the main button.
        tu::Button& more = QuietButton(scene, "LearnMore", *f.card, "Learn more");
        if (GameObject* t = more.gameObject().Find("Text")) t->GetComponent<tu::Text>()->color = kBlue;
        Place(more.gameObject(), {0.5f, 0.0f}, {0, 425}, {560, kMinTap});
        more.onClick.AddListener([&c] { c.ShowMakeItYourOwn(); });
    }
    {
        // The box itself is a button too: opening it goes straight on.
        Built g = Explanation(scene, holder, c,
                              {ConsentScreen::giftbox, "gift", "A GIFT FOR YOU",
                               "Allow tracking and the ads you see get as nice as a present.", "OPEN IT",
                               "Not now", 1240.0f, kGold});
        tu::Button& box = ui::CreateButton(scene, "GiftBox", *g.card, {300, 300}, "");
        // Fully transparent: the button only catches taps, and the picture below it stays the
        // visible box. Its 300 by 300 area, centred 230 below the top, matches the halo.
        box.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
        Place(box.gameObject(), {0.5f, 1.0f}, {0, -230}, {300, 300});
        IDFAScreenController* sc = g.controller;
        box.onClick.AddListener([sc] { sc->JustNextClicked(); });
    }
    Explanation(
        scene, holder, c,
        {ConsentScreen::agree_to_terms_on_decline, "emoji:1F91D", "YOUR CHOICE",
         "I agree to see personalised ads. If I decline, I will see just as many ads, picked at random.",
         "I AGREE", "Decline", 1380.0f, kBlue});

    // Last of the screens: the copy of the prompt opens over the speech bubble, which stays.
    AppleCopy(scene, holder, c);

    // After a rejection, when the plan asks: a word above the banner strip, gone after a few seconds or a
    // tap.
    tu::Button& popup = ui::CreateButton(scene, "BannerUpsidePopup", canvas, {900, 150}, "");
    tu::Image& face = *popup.gameObject().GetComponent<tu::Image>();
    face.sprite = "pill";
    face.color = kHudChipSolid;
    // The popup hangs on the canvas and not on the screens' holder. Centred 110 above the banner
    // strip and 150 high, it leaves a gap of 35 over the strip.
    Place(popup.gameObject(), {0.5f, 0.0f}, {0, kBottomStrip + 110}, {900, 150});
    tu::Text& words =
        Label(scene, "Text", popup.gameObject(), "No problem! Ads keep TwistUp 3D free.", kCaption, kWhite);
    Place(words.gameObject(), {0.5f, 0.5f}, {0, 0}, {840, 120});
    // The listener copies this pointer to the popup's own object, so a tap closes it without going
    // through the controller.
    GameObject* popupObject = &popup.gameObject();
    popup.onClick.AddListener([popupObject] { popupObject->SetActive(false); });
    popupObject->SetActive(false);
    c.BannerUpsidePopup = popupObject;

    // Runs after the last builder, when the slots have been filled. A slot whose screen was not
    // built is still empty from the assign above, hence the check.
    for (const auto& s : c.IDFAScreens)
        if (s) s->SetActive(false);
}
