/*
 * Checks the colours widgets are drawn with and what ends up in the draw list. Button state sets a
 * tint on the images below it, canvas groups multiply their alpha into whatever they contain, and
 * BuildDrawList turns the result into entries in drawing order. Most checks read a graphic's
 * effective colour and then its draw list entry, because both have to give the same answer. Cases
 * that change groups or buttons build a scene of their own, so their settings do not leak into the
 * next case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/tests/UiTestScene.h"

using namespace tu;

namespace {

class LookTest : public tu::testing::UiTest {};

const glm::vec4 kWhite{1, 1, 1, 1};
// The tests set no disabled colour themselves, so this has to match the default a new button comes
// with.
const glm::vec4 kDisabledTint{1, 1, 1, 0.4f};

// What the renderer would draw for a graphic: its entry in the draw list, or nothing.
const UiDrawItem* Drawn(const std::vector<UiDrawItem>& list, const Graphic& g) {
    // Matches by address and not by name, so two graphics with the same name cannot be confused.
    for (auto& item : list)
        if (item.graphic == &g) return &item;
    return nullptr;
}

void ExpectColor(glm::vec4 got, glm::vec4 want, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " channel " << i;
}

// A button with a coloured background, an icon two levels down and a caption; a group around it all.
struct ButtonLook {
    // The initialisers depend on each other and run in the order of the member declarations: the
    // group holds the button, and the button supplies the background and is the parent of the
    // rest. Reordering the members would use references that are not set yet.
    explicit ButtonLook(Scene& scene, GameObject& root)
        : group(ui::CreateRect(scene, "Group", root, {600, 600}).gameObject().AddComponent<CanvasGroup>()),
          button(ui::CreateButton(scene, "Claim", group.gameObject(), {400, 200})),
          background(*button.gameObject().GetComponent<Image>()),
          icon(ui::CreateImage(scene, "Icon", ui::CreateRect(scene, "Row", button.gameObject()).gameObject(),
                               {80, 80}, {1.0f, 0.8f, 0.2f, 1.0f})),
          caption(ui::CreateText(scene, "Caption", button.gameObject(), "Claim")) {
        // Not white, so a tint that replaced the colour instead of multiplying it would be
        // noticed.
        background.color = {0.2f, 0.6f, 0.3f, 1.0f};
    }
    CanvasGroup& group;
    Button& button;
    Image& background;
    Image& icon;
    Text& caption;
};

TEST_F(LookTest, EveryImageUnderADisabledButtonIsTintedTranslucentWhite) {
    struct Case {
        const char* what;
        std::function<void(ButtonLook&)> change;
        // Expected for both the background and the icon. The icon sits below an extra row object,
        // so the tint has to reach deeper than the button's direct children.
        glm::vec4 imageTint;
    } cases[] = {
        {"normal", [](ButtonLook&) {}, kWhite},
        {"not interactable", [](ButtonLook& l) { l.button.interactable = false; }, kDisabledTint},
        {"group not interactable", [](ButtonLook& l) { l.group.interactable = false; }, kDisabledTint},
        {"group ignored by an inner group",
         [](ButtonLook& l) {
             l.group.interactable = false;
             // The inner group sits on the button itself and cuts it off from the locked outer
             // group, so the button stays interactable and its images stay white.
             l.button.gameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;
         },
         kWhite},
        {"button component switched off: no tint at all", [](ButtonLook& l) { l.button.SetEnabled(false); },
         kWhite},
        {"disabled button under another disabled button multiplies",
         [](ButtonLook& l) {
             l.button.interactable = false;
             // The outer button goes on the group's object, above the first one. Both tints apply,
             // so the alpha becomes 0.4 × 0.4 = 0.16.
             l.group.gameObject().AddComponent<Button>().interactable = false;
         },
         kDisabledTint * kDisabledTint},
    };
    for (auto& c : cases) {
        Scene s;
        Canvas& cv = ui::CreateCanvas(s);
        ButtonLook look(s, cv.gameObject());
        c.change(look);
        std::vector<UiDrawItem> list;
        cv.BuildDrawList(list);
        for (Image* img : {&look.background, &look.icon}) {
            std::string what = std::string(c.what) + ", " + img->gameObject().name;
            // Follows the colour in three steps: the tint alone, the tint times the image's own
            // colour, and the value passed to the renderer. A failure then shows at which step it
            // went wrong. For the disabled icon the second step is (1, 0.8, 0.2, 0.4).
            ExpectColor(img->transitionTint(), c.imageTint, what);
            ExpectColor(img->EffectiveColor(), img->color * c.imageTint, what);
            const UiDrawItem* item = Drawn(list, *img);
            ASSERT_NE(item, nullptr) << what;
            ExpectColor(item->color, img->EffectiveColor(), what + " (draw list)");
        }
        // Captions keep their colour; only images take the tint.
        ExpectColor(look.caption.EffectiveColor(), look.caption.color, std::string(c.what) + ", caption");
    }
}

TEST_F(LookTest, PressedButtonShowsItsPressedColourUntilReleased) {
    ButtonLook look(scene, root);
    EventSystem& events = ui::CreateEventSystem(scene);
    glm::vec2 centre = look.button.gameObject().GetComponent<RectTransform>()->ScreenRect().center();
    // No update runs between the press and the check, so the pressed colour has to apply at once.
    // The icon is checked and not the background, which again covers the deeper level.
    events.Process({centre, true, true, false});
    ExpectColor(look.icon.transitionTint(), look.button.colors.pressedColor, "held");
    events.Process({centre, false, false, true});
    ExpectColor(look.icon.transitionTint(), kWhite, "released");
}

TEST_F(LookTest, CanvasGroupsMultiplyAlphaAndCombineFlagsDownTheTree) {
    struct Case {
        const char* what;
        float outerAlpha, innerAlpha;
        bool outerInteractable, innerInteractable, innerIgnoresParents, outerEnabled;
        // What the two groups should give together, before the label's own alpha. In the last case
        // 1.5 is read as 1 and -2 as 0, so the product is 0 while the button stays interactable.
        float alpha;
        bool interactable;
    } cases[] = {
        {"both opaque", 1, 1, true, true, false, true, 1, true},
        {"halves multiply", 0.5f, 0.5f, true, true, false, true, 0.25f, true},
        {"outer locks the inner", 1, 0.8f, false, true, false, true, 0.8f, false},
        {"inner locks alone", 0.5f, 1, true, false, false, true, 0.5f, false},
        {"inner ignores its parents", 0.5f, 0.8f, false, true, true, true, 0.8f, true},
        {"switched-off outer group counts for nothing", 0.1f, 0.5f, false, true, false, false, 0.5f, true},
        {"alpha beyond one is read as one", 1.5f, -2, true, true, false, true, 0, true},
    };
    for (auto& c : cases) {
        Scene s;
        Canvas& cv = ui::CreateCanvas(s);
        GameObject& outerObj = ui::CreateRect(s, "Outer", cv.gameObject()).gameObject();
        GameObject& innerObj = ui::CreateRect(s, "Inner", outerObj).gameObject();
        CanvasGroup& outer = outerObj.AddComponent<CanvasGroup>();
        CanvasGroup& inner = innerObj.AddComponent<CanvasGroup>();
        outer.alpha = c.outerAlpha;
        outer.interactable = c.outerInteractable;
        // A switched-off group must drop out completely. That case gives it alpha 0.1 and locks
        // it, yet expects the inner 0.5 alone and an interactable button.
        outer.SetEnabled(c.outerEnabled);
        inner.alpha = c.innerAlpha;
        inner.interactable = c.innerInteractable;
        inner.ignoreParentGroups = c.innerIgnoresParents;
        Button& button = ui::CreateButton(s, "Button", innerObj);
        Text& label = ui::CreateText(s, "Label", button.gameObject(), "Go");
        // A label alpha below one shows that it is multiplied in as well: two groups at 0.5 give
        // 0.5 × 0.25 = 0.125.
        label.color.a = 0.5f;

        // Holds for locked buttons too, because text takes no disabled tint. With the outer group
        // locked and the inner alpha at 0.8 the label has 0.4; an image-style tint would bring it
        // down to 0.16.
        EXPECT_NEAR(label.EffectiveColor().a, 0.5f * c.alpha, 1e-6f) << c.what;
        EXPECT_EQ(button.IsInteractable(), c.interactable) << c.what;
        std::vector<UiDrawItem> list;
        cv.BuildDrawList(list);
        const UiDrawItem* item = Drawn(list, label);
        if (c.alpha > 0) {
            // Asserted because the next line reads through the pointer.
            ASSERT_NE(item, nullptr) << c.what;
            EXPECT_NEAR(item->color.a, 0.5f * c.alpha, 1e-6f) << c.what;
        } else {
            EXPECT_EQ(item, nullptr) << c.what << ": invisible things are not sent to the renderer";
        }
    }
}

TEST_F(LookTest, DrawListIsHierarchyOrderWithLaterSiblingsOnTop) {
    Image& back = ui::CreateImage(scene, "Back", root);
    Image& panel = ui::CreateImage(scene, "Panel", root);
    Text& title = ui::CreateText(scene, "Title", panel.gameObject(), "Settings");
    Image& hidden = ui::CreateImage(scene, "Hidden", panel.gameObject());
    hidden.gameObject().SetActive(false);
    Image& front = ui::CreateImage(scene, "Front", root);
    // Front was created last and would otherwise be drawn on top, so the expected list shows that
    // sibling order counts and not the order of creation.
    front.gameObject().SetSiblingIndex(0);  // moved to the back

    std::vector<UiDrawItem> list;
    canvas.BuildDrawList(list);
    std::vector<std::string> names;
    for (auto& item : list) names.push_back(item.graphic->gameObject().name);
    // Title follows Panel directly, because a parent is drawn before its children and these come
    // before the parent's next sibling. The inactive image leaves no entry.
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back", "Panel", "Title"}));
    // An entry answers only to its own kind: for a text entry text() gives the widget and image()
    // gives null.
    EXPECT_EQ(list[3].text(), &title);
    EXPECT_EQ(list[3].image(), nullptr);
    EXPECT_EQ(list[1].image(), &back);
    EXPECT_FLOAT_EQ(list[3].pixelsPerUnit, 0.5f) << "half-size window";
}

}  // namespace
