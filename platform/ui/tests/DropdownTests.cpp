/*
 * Checks drop-downs and copied widget trees by driving them and reading back values, captions and
 * screen rectangles. In the drop-down tests, taps enter the event system as screen pixels; the
 * first opens a list, and one on a list child picks the option with the same index, while a
 * listener records the notified values in order. The template test copies one tree twice, changes
 * the copies and checks that the changes stay where they were made. The screen is 540 × 960 pixels
 * for a 1080 × 1920 canvas, so one canvas unit covers half a pixel.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/tests/UiTestScene.h"

using namespace tu;

namespace {

// The drop-down and event system are member initialisers, so they are built before SetUp runs; the
// base class's scene and root already exist by then.
class DropdownTest : public tu::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dropdown.AddOptions({"en", "tr", "de", "fr"});
        // Added after the options, so nothing raised while filling the list can land in changes.
        dropdown.onValueChanged.AddListener([this](int v) { changes.push_back(v); });
    }
    glm::vec2 CentreOf(GameObject& o) { return o.GetComponent<RectTransform>()->ScreenRect().center(); }
    // Press and release hit the same point, so the gesture is a click and not a drag.
    void Tap(glm::vec2 p) {
        events.Process({p, true, true, false});
        events.Process({p, false, false, true});
    }

    Dropdown& dropdown = ui::CreateDropdown(scene, "Language", root);
    EventSystem& events = ui::CreateEventSystem(scene);
    std::vector<int> changes;
};

TEST_F(DropdownTest, ValueIsClampedShownAndNotifiedOnlyOnChange) {
    LogCapture log;
    EXPECT_EQ(dropdown.captionText->text, "en");
    dropdown.SetValue(2);
    dropdown.SetValue(2);
    dropdown.SetValueWithoutNotify(1);
    EXPECT_EQ(dropdown.captionText->text, "tr");
    dropdown.SetValue(9);
    EXPECT_EQ(dropdown.value(), 3);
    EXPECT_TRUE(log.Contains("value 9 outside 0..3"));
    dropdown.SetValue(-1);
    // The repeated 2 and the quiet 1 leave no entry; 9 is clamped to 3 and -1 to 0, and both count
    // as changes.
    EXPECT_EQ(changes, (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(dropdown.captionText->text, "en");
}

TEST_F(DropdownTest, PickingAnOptionFromTheOpenedListSetsItAndCloses) {
    Tap(CentreOf(dropdown.gameObject()));
    ASSERT_TRUE(dropdown.isExpanded());
    GameObject* list = dropdown.list();
    ASSERT_EQ(list->childCount(), 4u);
    EXPECT_EQ(list->GetChild(2).GetComponentInChildren<Text>()->text, "de");
    EXPECT_EQ(list->layer, 5);
    // The list opens right under the drop-down, as wide as it.
    UiRect self = dropdown.gameObject().GetComponent<RectTransform>()->ScreenRect();
    // Screen y grows downwards, so the list's top edge is min.y and the drop-down's bottom edge is
    // max.y.
    UiRect opened = list->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(opened.min.y, self.max.y, 0.01f);
    EXPECT_NEAR(opened.width(), self.width(), 0.01f);

    Tap(CentreOf(list->GetChild(2)));
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_EQ(dropdown.captionText->text, "de");
}

// A list taller than the room on either side (twelve languages, big enough for a finger, on a phone)
// opens over the drop-down instead of off the screen: its first and last options can be tapped.
TEST_F(DropdownTest, AListTooLongForEitherSideStaysOnScreen) {
    dropdown.ClearOptions();
    dropdown.AddOptions({"en", "de", "fr", "es", "pt", "it", "tr", "ru", "ar", "ja", "ko", "zh"});
    // Twelve rows of 140 make 1680 units. A centred drop-down 110 high leaves (1920 - 110) / 2 =
    // 905 on each side, and moving it by 300 gives at most 1205, so neither side ever fits the
    // list.
    dropdown.itemHeight = 140.0f;
    const UiRect screen = root.GetComponent<RectTransform>()->ScreenRect();
    for (float y : {-300.0f, 0.0f, 300.0f}) {
        SCOPED_TRACE(y);
        dropdown.gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, y});
        for (size_t pick : {size_t(0), size_t(11)}) {
            Tap(CentreOf(dropdown.gameObject()));
            ASSERT_TRUE(dropdown.isExpanded());
            const UiRect opened = dropdown.list()->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_GE(opened.min.y, screen.min.y - 0.01f);
            EXPECT_LE(opened.max.y, screen.max.y + 0.01f);
            Tap(CentreOf(dropdown.list()->GetChild(pick)));
            EXPECT_EQ(dropdown.value(), int(pick));
            EXPECT_FALSE(dropdown.isExpanded());
        }
    }
}

TEST_F(DropdownTest, TappingBesideTheOpenListClosesItWithoutAChange) {
    Button& behind = ui::CreateButton(scene, "Behind", root, {200, 200});
    // The button spans 500 to 700 units above the centre, clear of the drop-down and of a list
    // opening below it, so only something covering the rest of the screen can take its tap.
    behind.gameObject().GetComponent<RectTransform>()->SetAnchoredPosition({0, 600});
    behind.gameObject().SetAsFirstSibling();
    bool behindClicked = false;
    behind.onClick.AddListener([&] { behindClicked = true; });

    Tap(CentreOf(dropdown.gameObject()));
    ASSERT_TRUE(dropdown.isExpanded());
    Tap(CentreOf(behind.gameObject()));
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_FALSE(behindClicked) << "the blocker takes the tap";
    EXPECT_TRUE(changes.empty());
    // The second tap comes after a frame end, so the test demands nothing of taps in the same
    // frame as the close.
    scene.EndOfFrame();
    Tap(CentreOf(behind.gameObject()));
    EXPECT_TRUE(behindClicked) << "closed lists leave nothing behind";
}

TEST_F(DropdownTest, DisabledDropdownDoesNotOpen) {
    dropdown.interactable = false;
    Tap(CentreOf(dropdown.gameObject()));
    EXPECT_FALSE(dropdown.isExpanded());
    // Re-enabled and left open: the scene must tear down cleanly around the open list.
    dropdown.interactable = true;
    Tap(CentreOf(dropdown.gameObject()));
    EXPECT_TRUE(dropdown.isExpanded());
}

}  // namespace

namespace {

class TemplateTest : public tu::testing::UiTest {};

// Screens are built once as templates and copied; each copy's widgets must drive their own parts.
TEST_F(TemplateTest, CopiesOfAWidgetTreePointAtTheirOwnParts) {
    GameObject& templ = ui::CreateRect(scene, "Card", root, {600, 800}).gameObject();
    templ.SetActive(false);
    ScrollArea& area = ui::CreateScrollArea(scene, "List", templ, {600, 800}, {600, 2000});
    area.movementType = ScrollArea::MovementType::Clamped;
    Dropdown& dropdown = ui::CreateDropdown(scene, "Choice", templ);
    dropdown.AddOptions({"a", "b"});
    Button& button = ui::CreateButton(scene, "Ok", templ);
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    GameObject& first = scene.Instantiate(templ, &root, true);
    GameObject& second = scene.Instantiate(templ, &root, true);
    auto* a1 = first.GetComponentInChildren<ScrollArea>();
    auto* a2 = second.GetComponentInChildren<ScrollArea>();
    ASSERT_TRUE(a1 && a2);
    // A reference copied unchanged would still point at the template's content, and dragging one
    // copy would scroll another tree.
    EXPECT_EQ(&a1->content->gameObject(), first.Find("List/Viewport/Content"));
    EXPECT_EQ(&a2->content->gameObject(), second.Find("List/Viewport/Content"));
    // Moving 100 pixels up at half a pixel per unit gives 200 units. The clamp allows 2000 - 800 =
    // 1200, so it does not alter the result.
    a1->BeginDrag({270, 480});
    a1->Drag({270, 380});
    EXPECT_FLOAT_EQ(a1->content->anchoredPosition().y, 200.0f);
    EXPECT_FLOAT_EQ(a2->content->anchoredPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(area.content->anchoredPosition().y, 0.0f) << "the template is untouched";

    auto* d2 = second.GetComponentInChildren<Dropdown>();
    d2->SetValue(1);
    EXPECT_EQ(d2->captionText->text, "b");
    EXPECT_EQ(dropdown.captionText->text, "a");
    EXPECT_EQ(&d2->captionText->gameObject(), second.Find("Choice/Label"));

    // The copied listener still refers to the same local counter, so a click on the copy shows up
    // here.
    second.GetComponentInChildren<Button>()->Click();
    EXPECT_EQ(clicks, 1) << "listeners are copied as they are";
    EXPECT_EQ(second.layer, 5);
}

}  // namespace
