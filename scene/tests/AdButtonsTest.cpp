// Captions that stand beside an icon keep clear of it, so a long translation ("カギをもらう") or a big
// number is set smaller beside the icon instead of running under it: the film icon at the left end of
// every button that plays a rewarded ad, and the few captions placed next to an icon of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"

namespace {

// Visits the object itself before its children, depth first, with no test of its own for whether
// an object is active.
void Walk(tu::GameObject& o, const std::function<void(tu::GameObject&)>& visit) {
    visit(o);
    for (size_t i = 0; i < o.childCount(); ++i) Walk(o.GetChild(i), visit);
}

}  // namespace

TEST(AdButtons, EveryCaptionKeepsClearOfItsFilmIcon) {
    scenetest::GameSessionOptions o;
    // The smallest level that will do: a single rope, index 0, with one end on each of two rods.
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})}};
    // Without a catalogue folder the session has no store, and its buttons would be missing from
    // the walk.
    o.catalogueDir = TWISTUP_ASSETS_DIR "/catalogue";
    o.remote = {{"chest_mode", "true"}, {"challenge_mode", "true"}};
    scenetest::GameSession session(o);
    // The condition never holds, so this simply runs half a second, about 30 frames; the false it
    // returns is expected.
    session.AdvanceUntil([] { return false; }, 0.5);
    tu::Scene& scene = session.engine->scene();
    int buttons = 0;
    for (size_t r = 0; r < scene.rootCount(); ++r)
        Walk(scene.root(r), [&](tu::GameObject& g) {
            tu::GameObject* icon = g.Find("AdIcon");
            tu::Text* caption = nullptr;
            if (tu::GameObject* t = g.Find("Text")) caption = t->GetComponent<tu::Text>();
            // The walk reaches every object, so those that are not a button with both an icon and
            // a non-empty caption are passed over.
            if (!icon || !caption || !g.GetComponent<tu::Button>() || caption->text.empty()) return;
            ++buttons;
            const tu::UiRect i = icon->GetComponent<tu::RectTransform>()->ScreenRect();
            const tu::UiRect c = caption->rectTransform()->ScreenRect();
            // Boxes are compared, not glyphs. AdMark centres a 72-wide icon at 62, so it ends at
            // 98, and a caption stretched over the whole button without insets is moved to start
            // at 104, leaving 6 units between them.
            EXPECT_GE(c.min.x, i.max.x)
                << g.Path() << ": the caption \"" << caption->text << "\" runs under the icon";
        });
    // Guards against passing on nothing: if the object names looked up above changed, no button
    // would match and no comparison would run.
    EXPECT_GE(buttons, 4) << "the ad buttons with a caption of their own";
}

TEST(AdButtons, CaptionsBesideAnIconKeepClearOfIt) {
    struct Case {
        const char* caption;
        const char* icon;  // on the caption's left
    };
    // Paths start below the root object named Game and must follow the scene's object names
    // exactly.
    const Case cases[] = {
        {"Canvas/Hud/Coins/CoinText", "Canvas/Hud/Coins/CoinIcon"},
        {"Canvas/GameplayStateMachine/ChestState/ChestRoom/ChestPanel/NoKeyLeft",
         "Canvas/GameplayStateMachine/ChestState/ChestRoom/ChestPanel/Key"},
    };
    scenetest::GameSessionOptions o;
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})}};
    o.remote = {{"chest_mode", "true"}};
    scenetest::GameSession session(o);
    session.AdvanceUntil([] { return false; }, 0.5);
    tu::GameObject* game = nullptr;
    for (size_t r = 0; r < session.engine->scene().rootCount(); ++r)
        if (session.engine->scene().root(r).name == "Game") game = &session.engine->scene().root(r);
    ASSERT_NE(game, nullptr);
    for (const Case& c : cases) {
        // Adds the caption's path to a failure, as both cases share the same checks.
        SCOPED_TRACE(c.caption);
        tu::GameObject* caption = game->Find(c.caption);
        tu::GameObject* icon = game->Find(c.icon);
        // A wrong path ends the test here, before the null pointer would be used below; later
        // cases are then not checked.
        ASSERT_TRUE(caption && icon);
        EXPECT_GE(caption->GetComponent<tu::RectTransform>()->ScreenRect().min.x,
                  icon->GetComponent<tu::RectTransform>()->ScreenRect().max.x)
            << "the caption's box reaches under the icon";
    }
}
