#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/tests/UiTestScene.h"

using namespace tu;

namespace {

class DropdownTest : public tu::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dropdown.AddOptions({"en", "tr", "de", "fr"});
        dropdown.onValueChanged.AddListener([this](int v) { changes.push_back(v); });
    }
    glm::vec2 CentreOf(GameObject& o) { return o.GetComponent<RectTransform>()->ScreenRect().center(); }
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
    UiRect opened = list->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(opened.min.y, self.max.y, 0.01f);
    EXPECT_NEAR(opened.width(), self.width(), 0.01f);

    Tap(CentreOf(list->GetChild(2)));
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_EQ(dropdown.captionText->text, "de");
}

TEST_F(DropdownTest, TappingBesideTheOpenListClosesItWithoutAChange) {
    Button& behind = ui::CreateButton(scene, "Behind", root, {200, 200});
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
    scene.EndOfFrame();
    Tap(CentreOf(behind.gameObject()));
    EXPECT_TRUE(behindClicked) << "closed lists leave nothing behind";
}

TEST_F(DropdownTest, DisabledDropdownDoesNotOpen) {
    dropdown.interactable = false;
    Tap(CentreOf(dropdown.gameObject()));
    EXPECT_FALSE(dropdown.isExpanded());
}

}  // namespace
