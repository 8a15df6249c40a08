// The buttons that play a rewarded ad carry a film icon at their left end: their captions keep clear
// of it, so a long translation ("カギをもらう", "WEITERSPIELEN") is set smaller beside the icon instead
// of running under it.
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

void Walk(tu::GameObject& o, const std::function<void(tu::GameObject&)>& visit) {
    visit(o);
    for (size_t i = 0; i < o.childCount(); ++i) Walk(o.GetChild(i), visit);
}

}  // namespace

TEST(AdButtons, EveryCaptionKeepsClearOfItsFilmIcon) {
    scenetest::GameSessionOptions o;
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})}};
    o.catalogueDir = TWISTUP_ASSETS_DIR "/catalogue";
    o.remote = {{"chest_mode", "true"}, {"challenge_mode", "true"}};
    scenetest::GameSession session(o);
    session.AdvanceUntil([] { return false; }, 0.5);
    tu::Scene& scene = session.engine->scene();
    int buttons = 0;
    for (size_t r = 0; r < scene.rootCount(); ++r)
        Walk(scene.root(r), [&](tu::GameObject& g) {
            tu::GameObject* icon = g.Find("AdIcon");
            tu::Text* caption = nullptr;
            if (tu::GameObject* t = g.Find("Text")) caption = t->GetComponent<tu::Text>();
            if (!icon || !caption || !g.GetComponent<tu::Button>() || caption->text.empty()) return;
            ++buttons;
            const tu::UiRect i = icon->GetComponent<tu::RectTransform>()->ScreenRect();
            const tu::UiRect c = caption->rectTransform()->ScreenRect();
            EXPECT_GE(c.min.x, i.max.x)
                << g.Path() << ": the caption \"" << caption->text << "\" runs under the icon";
        });
    EXPECT_GE(buttons, 4) << "the ad buttons with a caption of their own";
}
