/*
 * Lays out overlapping widgets and checks which one a screen point hits, then which button a press
 * and release make click. Hit cases go through Canvas::RaycastTopmost; click cases feed pointer
 * states to EventSystem::Process, or queue them on a Pointer and run the scene update. Listeners
 * on the two buttons append names to a list, so an empty list means that neither clicked. Table
 * cases get a fresh board, since their changes are not undone. The expected hits depend on sibling
 * order and on pixel positions, so moving a widget can change what several cases prove.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/input/Pointer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/tests/UiTestScene.h"

using namespace tu;

namespace {

// A small screen of overlapping widgets. On the 540 × 960 window one canvas unit is half a pixel;
// the screen boxes are:
//   Background  the whole screen
//   Panel       (70, 280)-(470, 680), holding two buttons:
//     Play        (95, 380)-(245, 480)
//     Locked      (290, 380)-(410, 480)
//   Popup       (240, 380)-(390, 580), a later sibling of Panel, over Play's right edge and most of Locked
struct Board {
    // Sizes and positions are in canvas units from the middle of the parent, with y up. Play at
    // (-200, 100) has its screen centre at 270 - 100 = 170 and 480 - 50 = 430, and its 300 × 200
    // units cover 150 × 100 pixels.
    Board() {
        background.rectTransform()->Stretch();
        Centre(*panel.rectTransform(), {0, 0}, {800, 800});
        Centre(*play.gameObject().GetComponent<RectTransform>(), {-200, 100}, {300, 200});
        Centre(*locked.gameObject().GetComponent<RectTransform>(), {160, 100}, {240, 200});
        Centre(*popup.rectTransform(), {90, 0}, {300, 400});
        // Each listener holds its own copy of the button pointer, plus this, so a Board must stay
        // at the address where it was built. The name is read when the click happens.
        for (Button* b : {&play, &locked})
            b->onClick.AddListener([this, b] { clicks.push_back(b->gameObject().name); });
    }
    // Sets only the size and the anchored position. The result is centred because the anchors and
    // pivot are left as the widgets were created with.
    static void Centre(RectTransform& rt, glm::vec2 pos, glm::vec2 size) {
        rt.sizeDelta = size;
        rt.SetAnchoredPosition(pos);
    }
    // Turns a missing hit into the word "nothing", so a failed case prints a readable name and
    // does not dereference null.
    std::string TopName(glm::vec2 p) {
        Graphic* g = Canvas::RaycastTopmost(scene, p);
        return g ? g->gameObject().name : "nothing";
    }
    // Press at one point, move to another, release there.
    void Tap(glm::vec2 down, glm::vec2 up) {
        // The three flags are held, went down and went up. The middle step moves while held, so
        // the release comes at a position the event system has already seen.
        events.Process({down, true, true, false});
        events.Process({up, true, false, false});
        events.Process({up, false, false, true});
    }

    // Members are built in the order they are declared, and the order matters: the scene has to
    // exist before the canvas, root before its children, and panel before its buttons. Popup comes
    // after panel, which makes it the later sibling that covers the buttons.
    Scene scene;
    Canvas& canvas = ui::CreateCanvas(scene);
    GameObject& root = canvas.gameObject();
    Image& background = ui::CreateImage(scene, "Background", root, {0, 0}, {0.1f, 0.1f, 0.2f, 1});
    Image& panel = ui::CreateImage(scene, "Panel", root);
    Button& play = ui::CreateButton(scene, "Play", panel.gameObject(), {300, 200}, "Play");
    Button& locked = ui::CreateButton(scene, "Locked", panel.gameObject());
    Image& popup = ui::CreateImage(scene, "Popup", root);
    EventSystem& events = ui::CreateEventSystem(scene);
    std::vector<std::string> clicks;
};

// The points sit in narrow gaps between box edges. x = 243 is inside both Play (up to 245) and
// Popup (from 240), while x = 400 is past Popup's right edge at 390 but still inside Locked, which
// ends at 410.
const glm::vec2 kPlayOnly{150, 430}, kPlayUnderPopup{243, 430}, kLockedUnderPopup{300, 430},
    kLockedOnly{400, 430}, kPanelOnly{100, 600}, kOutside{20, 20};

// The board has its own scene and does not use the fixture's. Nothing here sets the window size,
// so the pixel points above rely on the one the base fixture sets up.
class HitTest : public tu::testing::UiTest {};

TEST_F(HitTest, TopMostRaycastTargetWinsInDrawOrder) {
    struct Case {
        const char* what;
        // Applied to a finished board before the hit is taken, so a case states only how it
        // differs from the standard layout.
        std::function<void(Board&)> change;
        glm::vec2 point;
        const char* expected;
    } cases[] = {
        {"a button alone", [](Board&) {}, kPlayOnly, "Play"},
        {"a later sibling covers a button", [](Board&) {}, kPlayUnderPopup, "Popup"},
        {"the panel between its buttons", [](Board&) {}, kPanelOnly, "Panel"},
        {"only the background", [](Board&) {}, kOutside, "Background"},
        {"a popup that is no raycast target", [](Board& b) { b.popup.raycastTarget = false; },
         kPlayUnderPopup, "Play"},
        {"a popup under a group that lets the pointer through",
         [](Board& b) { b.popup.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; },
         kLockedUnderPopup, "Locked"},
        {"a faded-out popup still blocks",
         [](Board& b) { b.popup.gameObject().AddComponent<CanvasGroup>().alpha = 0; }, kPlayUnderPopup,
         "Popup"},
        {"a fully transparent image still blocks", [](Board& b) { b.popup.color.a = 0; }, kPlayUnderPopup,
         "Popup"},
        {"a hidden popup", [](Board& b) { b.popup.gameObject().SetActive(false); }, kPlayUnderPopup, "Play"},
        {"a disabled image component", [](Board& b) { b.popup.SetEnabled(false); }, kPlayUnderPopup, "Play"},
        {"the popup moved behind the panel", [](Board& b) { b.popup.gameObject().SetSiblingIndex(1); },
         kPlayUnderPopup, "Play"},
        {"a non-interactable button is still hit", [](Board& b) { b.locked.interactable = false; },
         kLockedOnly, "Locked"},
        {"outside the panel's clip",
         [](Board& b) {
             // Moving Play up to y = 200 puts it at screen y 330 to 430, while the shortened panel
             // starts at 380. The point (150, 350) is inside Play but above the clip, so the hit
             // falls through to Background.
             b.panel.gameObject().AddComponent<RectMask>();
             b.panel.rectTransform()->sizeDelta = {800, 400};  // now (70, 380)-(470, 580)
             b.play.gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({-200, 200});
         },
         glm::vec2{150, 350}, "Background"},
        {"inside the panel's clip",
         [](Board& b) {
             // Same layout as the case before, with the point at y = 400. That lies in the part of
             // Play, 380 to 430, which the clip leaves visible, so the mask must cut the button
             // and not switch it off altogether.
             b.panel.gameObject().AddComponent<RectMask>();
             b.panel.rectTransform()->sizeDelta = {800, 400};
             b.play.gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({-200, 200});
         },
         glm::vec2{150, 400}, "Play"},
        {"a canvas sorted above the first",
         [](Board& b) {
             Canvas& top = ui::CreateCanvas(b.scene, "Overlay");
             top.sortingOrder = 10;
             ui::CreateImage(b.scene, "Toast", top.gameObject(), {2000, 200});
             // Without this move the case would prove nothing: the overlay was created later, so
             // it would win on hierarchy order even if sortingOrder were ignored.
             b.scene.root(0).SetAsLastSibling();  // hierarchy order alone would put the first canvas on top
         },
         kPlayOnly, "Toast"},
    };
    for (auto& c : cases) {
        auto b = std::make_unique<Board>();
        c.change(*b);
        EXPECT_EQ(b->TopName(c.point), c.expected) << c.what;
    }
}

// Compares the whole click list, so a second click or a click on the wrong button fails too. The
// wobble case moves by (4, 3), a distance of 5 pixels that ends inside Play, and must still count
// as a tap.
TEST_F(HitTest, ClickNeedsPressAndReleaseOnTheSameInteractableButton) {
    struct Case {
        const char* what;
        std::function<void(Board&)> change;
        glm::vec2 down, up;
        std::vector<std::string> clicks;
    } cases[] = {
        {"tap on a button", [](Board&) {}, kPlayOnly, kPlayOnly, {"Play"}},
        {"tap on its label (no raycast target) still clicks",
         [](Board&) {},
         {170, 430},
         {170, 430},
         {"Play"}},
        {"small wobble while pressed", [](Board&) {}, kPlayOnly, kPlayOnly + glm::vec2(4, 3), {"Play"}},
        {"press on one button, release on another", [](Board&) {}, kPlayOnly, kLockedOnly, {}},
        {"press on a button, release on the panel", [](Board&) {}, kPlayOnly, kPanelOnly, {}},
        {"press on the panel, release on a button", [](Board&) {}, kPanelOnly, kPlayOnly, {}},
        {"tap where the popup covers the button", [](Board&) {}, kPlayUnderPopup, kPlayUnderPopup, {}},
        {"disabled button", [](Board& b) { b.locked.interactable = false; }, kLockedOnly, kLockedOnly, {}},
        {"button under a non-interactable group",
         [](Board& b) { b.panel.gameObject().AddComponent<CanvasGroup>().interactable = false; },
         kPlayOnly,
         kPlayOnly,
         {}},
        {"button component switched off: the tap goes to whatever is above it",
         [](Board& b) { b.play.SetEnabled(false); },
         kPlayOnly,
         kPlayOnly,
         {}},
    };
    for (auto& c : cases) {
        auto b = std::make_unique<Board>();
        c.change(*b);
        // The change comes before the press here. A button that turns non-interactable halfway
        // through a press is covered by the next test.
        b->Tap(c.down, c.up);
        EXPECT_EQ(b->clicks, c.clicks) << c.what;
    }
}

TEST_F(HitTest, DisabledButtonSwallowsThePressInsteadOfPassingItOn) {
    // A stack board is enough, because one layout serves the whole sequence. The steps build on
    // each other: cardClicks is not reset, so the later checks expect it to stay at 1.
    Board b;
    // The panel is a card that is itself a button; its disabled child button must not pass taps up to it.
    Button& card = b.panel.gameObject().AddComponent<Button>();
    int cardClicks = 0;
    card.onClick.AddListener([&] { ++cardClicks; });
    // Shows first that the card does react to taps. Otherwise the unchanged count after the tap on
    // Locked could just mean that the card was not working.
    b.Tap(kPanelOnly, kPanelOnly);
    EXPECT_EQ(cardClicks, 1);

    b.locked.interactable = false;
    b.Tap(kLockedOnly, kLockedOnly);
    EXPECT_TRUE(b.clicks.empty());
    EXPECT_EQ(cardClicks, 1);
    EXPECT_FALSE(b.locked.isPressed()) << "a disabled button shows no press";

    // Becoming non-interactable between press and release cancels the click too.
    b.locked.interactable = true;
    b.events.Process({kLockedOnly, true, true, false});
    EXPECT_TRUE(b.locked.isPressed());
    b.locked.interactable = false;
    // The release lands on the button that was pressed, so only the changed flag can stop the
    // click. The pressed state must still end, or the button would stay stuck looking held.
    b.events.Process({kLockedOnly, false, false, true});
    EXPECT_TRUE(b.clicks.empty());
    EXPECT_EQ(cardClicks, 1);
    EXPECT_FALSE(b.locked.isPressed());
}

// The other tests call Process themselves. Here the event system gets its input from the attached
// Pointer during the scene update, which covers the link between the two.
TEST_F(HitTest, PointerQueueDrivesClicksThroughTheFrameUpdate) {
    Board b;
    Pointer pointer;
    b.events.pointer = &pointer;
    // BeginFrame has to run before the update, because it makes the next queued event current and
    // the event system then reads that state.
    auto frame = [&] {
        pointer.BeginFrame();
        b.scene.RunUpdate();
    };
    // Down and up queued together still take two frames, and click on the second.
    pointer.Queue(Pointer::Phase::Down, kPlayOnly);
    pointer.Queue(Pointer::Phase::Up, kPlayOnly);
    // Only the Down is consumed here, so Play is pressed but has not clicked. The Up waits for the
    // next frame, which keeps a very quick tap from being lost.
    frame();
    EXPECT_TRUE(b.clicks.empty());
    EXPECT_TRUE(b.events.isPointerOverUi());
    EXPECT_EQ(b.events.pressed(), &b.play);
    frame();
    EXPECT_EQ(b.clicks, std::vector<std::string>{"Play"});
}

TEST_F(HitTest, DragFromAButtonInsideAScrollAreaScrollsInsteadOfClicking) {
    Board b;
    // Created after Popup under the same parent, so the list lies above it at the screen centre
    // and receives the press. The content is 1200 units taller than the view, so the 200 unit
    // scroll below stays well inside the clamped range.
    ScrollArea& area = ui::CreateScrollArea(b.scene, "List", b.root, {600, 800}, {600, 2000});
    area.movementType = ScrollArea::MovementType::Clamped;
    // With inertia on, the content could keep moving after the release and the exact position
    // check would not hold.
    area.inertia = false;
    Button& row = ui::CreateButton(b.scene, "Row", area.content->gameObject(), {600, 200});
    // The content is 2000 units high and starts with its top at the top of the 800 unit view. Its
    // middle is therefore (2000 - 800) / 2 = 600 units below the view's middle, and raising the
    // row by 600 cancels that.
    row.gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, 600});  // centre of the area
    int clicks = 0;
    row.onClick.AddListener([&] { ++clicks; });
    const glm::vec2 centre{270, 480};

    b.events.Process({centre, true, true, false});
    b.events.Process({centre - glm::vec2(0, 4), true, false, false});
    EXPECT_TRUE(row.isPressed()) << "below the drag threshold it is still a press";
    // Passing the threshold hands the pointer from the row to the scroll area. The row has to lose
    // its pressed state at that moment, so the later release cannot click it.
    b.events.Process({centre - glm::vec2(0, 100), true, false, false});
    EXPECT_FALSE(row.isPressed());
    EXPECT_EQ(b.events.dragging(), &area);
    // Released at the point the drag had reached. If the drag had been counted from the 4 pixel
    // step instead, the scroll would be 192 units and not 200.
    b.events.Process({centre - glm::vec2(0, 100), false, false, true});
    EXPECT_EQ(clicks, 0);
    // 100 pixels up at half scale is 200 canvas units, and the drag counts from where the finger went down.
    EXPECT_FLOAT_EQ(area.content->anchoredPosition().y, 200.0f);

    glm::vec2 rowNow = centre - glm::vec2(0, 100);  // the row went up with the list
    b.Tap(rowNow, rowNow);
    EXPECT_EQ(clicks, 1) << "a plain tap on the row still clicks";
}

}  // namespace
