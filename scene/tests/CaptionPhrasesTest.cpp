// Every caption the interface is built with is a phrase of the tables, so it is shown in the player's
// language: one without a phrase reads in English to everyone (the gift panel did, whole).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/localization/Localization.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Text.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"

namespace {

void Walk(tu::GameObject& o, const std::function<void(tu::GameObject&)>& visit) {
    visit(o);
    for (size_t i = 0; i < o.childCount(); ++i) Walk(o.GetChild(i), visit);
}

// Texts that are not the game's own words: the ad network's creative and controls, the language
// list's code, and counters, times and day numbers the screens write at run time.
bool NotAPhrase(const std::string& path, const std::string& text) {
    for (const char* part : {"/AdOverlay/", "/BannerArea/", "/LanguageDropDown/"})
        if (path.find(part) != std::string::npos) return true;
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
           std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

TEST(CaptionPhrases, EveryCaptionOfTheInterfaceIsAPhrase) {
    scenetest::GameSessionOptions o;
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})}};
    o.catalogueDir = TWISTUP_ASSETS_DIR "/catalogue";
    o.localeDir = TWISTUP_ASSETS_DIR "/locale";
    o.remote = {{"chest_mode", "true"}, {"challenge_mode", "true"}, {"is_daily_reward_active", "true"}};
    scenetest::GameSession session(o);
    session.AdvanceUntil([] { return false; }, 0.5);
    tu::Scene& scene = session.engine->scene();
    int captions = 0;
    for (size_t r = 0; r < scene.rootCount(); ++r)
        Walk(scene.root(r), [&](tu::GameObject& g) {
            const tu::Text* t = g.GetComponent<tu::Text>();
            if (!t || t->text.empty() || NotAPhrase(g.Path(), t->text)) return;
            ++captions;
            EXPECT_FALSE(tu::Localization::Main().KeyOfEnglish(t->text).empty())
                << g.Path() << ": \"" << t->text << "\" has no phrase";
        });
    EXPECT_GT(captions, 50);
}
