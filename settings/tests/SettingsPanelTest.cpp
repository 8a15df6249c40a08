#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analytics/Pangolin.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipBank.h"
#include "platform/audio/ClipMixer.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Renderers.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/haptics/Haptics.h"
#include "platform/localization/Localization.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/ColorAid.h"
#include "puzzle/InputManager.h"
#include "puzzle/Rope.h"
#include "puzzle/SoundManager.h"
#include "puzzle/VibrationsManager.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"
#include "scene/testing/TestLevels.h"
#include "settings/LocalizedText.h"
#include "settings/SettingsPanel.h"
#include "settings/ToggleControl.h"

namespace {

using scenetest::GameSession;

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        analytics.emplace(std::string("tu_settings_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        session.reset();
        tu::Localization::Main().SetCurrentLanguage("en");
        tu::AudioMixer::SetMain(nullptr);
        analytics.reset();
    }

    void Start(std::vector<std::pair<std::string, std::string>> stringPrefs = {}) {
        scenetest::GameSessionOptions o;
        o.levelFiles = {
            {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.5f, 0, {0, -1}}, {0.5f, 0, {0, -1}}})}};
        o.localeDir = std::filesystem::path(TWISTUP_ASSETS_DIR) / "locale";
        o.stringPrefs = std::move(stringPrefs);
        session.emplace(o);
        session->AdvanceUntil([] { return false; }, 0.3);
        mSeen = pangolin::Pangolin::QueuedTotal();
    }

    tu::GameObject* Find(const char* name) const {
        return session->engine->scene().FindIncludingInactive(name);
    }
    void Click(const char* name) {
        tu::GameObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<tu::Button>()->onClick.Invoke();
    }
    void Wait(double seconds) {
        session->AdvanceUntil([] { return false; }, seconds);
    }
    // The event names queued since the last call.
    std::vector<std::string> Reports() {
        std::vector<std::string> names;
        for (auto& r : pangolin::Pangolin::QueuedSince(mSeen)) {
            auto j = nlohmann::json::parse(r.data, nullptr, false);
            if (j.is_object() && j.contains("type")) names.push_back(j["type"].get<std::string>());
        }
        mSeen = pangolin::Pangolin::QueuedTotal();
        return names;
    }
    // The headline of a card.
    tu::Text* Caption(const char* card) {
        tu::GameObject* o = Find(card);
        return o ? o->Find("Card/Title")->GetComponent<tu::Text>() : nullptr;
    }
    GameManager& Game() { return *session->game.gameManager; }
    SettingsPanel& Panel() { return *Game().SettingsPanel; }
    int IndexOf(const std::string& code) {
        auto& codes = Panel().CultureCodes;
        return int(std::find(codes.begin(), codes.end(), code) - codes.begin());
    }

    std::optional<scenetest::OfflineAnalytics> analytics;
    std::optional<GameSession> session;

private:
    size_t mSeen = 0;
};

// The settings button opens the panel over a board that no longer takes taps; closing gives them back.
TEST_F(Settings, TheSettingsButtonOpensAndClosesThePanel) {
    Start();
    tu::GameObject* panel = Find("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    Click("SettingsButton");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(Game().InputManager->InputEnabled);
    Click("SettingsCloseButton");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(Game().InputManager->InputEnabled);
}

// Sound off: the switch animates, flips the flag once at its end (two quick taps are one switch), saves
// it, reports it, and from then on the mixer renders silence, even for the sound that was playing.
TEST_F(Settings, TheSoundSwitchMutesTheMixerSavesAndReportsOnce) {
    tu::ClipMixer mixer;
    tu::AudioMixer::SetMain(&mixer);
    // The game's sources stop their voices when the session is torn down, after this test's body: by then
    // they must find the default mixer, not this one, which is gone (found by AddressSanitizer).
    struct RestoreMixer {
        ~RestoreMixer() { tu::AudioMixer::SetMain(nullptr); }
    } restoreMixer;
    Start();
    SoundManager& sound = *Game().soundManager;
    ASSERT_TRUE(sound.soundOn);
    std::vector<float> out(2048 * 2);
    auto loudest = [&] {
        mixer.Render(out.data(), 2048, 2);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        return peak;
    };
    sound.PlayChainFinish();
    EXPECT_GT(loudest(), 0.0f) << "the clip should be heard before muting";

    Click("SettingsButton");
    ToggleControl& toggle = *Find("SoundToggle")->GetComponent<ToggleControl>();
    EXPECT_TRUE(toggle.isOn);
    Click("SoundToggle");
    Click("SoundToggle");
    EXPECT_TRUE(sound.soundOn) << "the flag flips when the animation ends";
    Wait(0.5);
    EXPECT_FALSE(sound.soundOn);
    EXPECT_FALSE(toggle.isOn);
    EXPECT_FALSE(session->store.GetInt(PlayerPreferences::soundString, 1));
    EXPECT_EQ(Reports(), std::vector<std::string>{"sound_disabled"});
    loudest();  // the playing sound fades out over a few milliseconds, without a click
    EXPECT_EQ(loudest(), 0.0f) << "the playing sound goes on after muting";
    sound.PlayChainUp();
    sound.PlayConfettiBomb();
    EXPECT_EQ(loudest(), 0.0f);

    Click("SoundToggle");
    Wait(0.5);
    EXPECT_TRUE(sound.soundOn);
    EXPECT_EQ(Reports(), std::vector<std::string>{"sound_enabled"});
    sound.PlayChainUp();
    EXPECT_GT(loudest(), 0.0f);
}

TEST_F(Settings, HapticsOffKeepsEveryPatternFromTheHapticsAdapter) {
    Start();
    VibrationsManager& haptics = *Game().VibrationsManager;
    Click("SettingsButton");
    Click("HapticsToggle");
    Wait(0.5);
    EXPECT_FALSE(haptics.VibrationsOn);
    EXPECT_EQ(session->store.GetInt(VibrationsManager::kVibrationsKey, 1), 0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"haptick_disabled"});
    tu::Haptics::Global().Clear();
    haptics.PlayWarning();
    haptics.PlaySuccess();
    haptics.PlayFailure();
    haptics.PlayActionMaded();
    haptics.PlayPowerOff();
    Wait(1.0);
    EXPECT_EQ(tu::Haptics::Global().PlayCount(), 0u);

    // The switch reads its manager again when the panel opens.
    Click("SettingsCloseButton");
    Click("SettingsButton");
    EXPECT_FALSE(Find("HapticsToggle")->GetComponent<ToggleControl>()->isOn);
    Click("HapticsToggle");
    Wait(0.5);
    EXPECT_EQ(Reports(), std::vector<std::string>{"haptick_enabled"});
    haptics.PlayWarning();
    EXPECT_EQ(tu::Haptics::Global().PlayCount(), 1u);
}

// Choosing a language re-renders every label that shows a phrase, saves the code, and comes back on the
// next start; an unknown saved code leaves English in place.
TEST_F(Settings, ChoosingALanguageTranslatesEveryLabelAndIsRemembered) {
    Start();
    tu::Localization& loc = tu::Localization::Main();
    Click("SettingsButton");
    tu::Text* heading = Caption("SettingsPanel");
    EXPECT_EQ(heading->text, "SETTINGS");
    tu::Dropdown& list = *Panel().LanguageDropDown;
    ASSERT_EQ(list.options.size(), 12u);
    EXPECT_EQ(list.options[size_t(IndexOf("de"))].text, "de");

    list.SetValue(IndexOf("de"));
    Wait(0.1);
    EXPECT_EQ(loc.CurrentLanguage(), "German");
    EXPECT_EQ(session->store.GetString(PlayerPreferences::languageString, ""), "de");
    int keyed = 0;
    for (LocalizedText* l : session->engine->scene().FindComponents<LocalizedText>(true)) {
        if (l->key.empty()) continue;
        ++keyed;
        const tu::Text* label = l->gameObject().GetComponent<tu::Text>();
        if (l->gameObject().activeInHierarchy()) EXPECT_EQ(label->text, loc.Translate(l->key)) << l->key;
    }
    EXPECT_GT(keyed, 15);

    EXPECT_EQ(heading->text, "EINSTELLUNGEN");
    // Labels hidden during the change show the new language when they appear.
    Click("SettingsCloseButton");
    tu::GameObject* moves = Find("MoveCountPanel");
    ASSERT_FALSE(moves->activeInHierarchy());
    moves->SetActive(true);
    EXPECT_EQ(moves->Find("MoveUI/Caption")->GetComponent<tu::Text>()->text, "ZÜGE");

    // A caption written by code later is translated too.
    tu::Text* headline = Find("LevelWord")->GetComponent<tu::Text>();
    headline->text = "SO CLOSE";
    Wait(0.05);
    EXPECT_EQ(headline->text, "SO KNAPP");

    session.reset();
    loc.SetCurrentLanguage("en");
    Start({{PlayerPreferences::languageString, "de"}});
    EXPECT_EQ(loc.CurrentLanguage(), "German");
    EXPECT_EQ(Panel().LanguageDropDown->value(), IndexOf("de"));
    Click("SettingsButton");
    EXPECT_EQ(Caption("SettingsPanel")->text, "EINSTELLUNGEN");

    session.reset();
    loc.SetCurrentLanguage("en");
    Start({{PlayerPreferences::languageString, "xx"}});
    EXPECT_EQ(loc.CurrentLanguage(), "English");
}

// Arabic puts the number before the word: the level label takes the reverse layout, and a left-to-right
// language afterwards puts it back.
TEST_F(Settings, ArabicMovesTheLevelLabelToTheReverseLayout) {
    Start();
    tu::Text* number = Find("LevelText")->GetComponent<tu::Text>();
    EXPECT_EQ(number->alignment, tu::TextAnchor::MiddleLeft);
    Panel().LanguageDropDown->SetValue(IndexOf("ar"));
    EXPECT_EQ(tu::Localization::Main().CurrentLanguage(), "Arabic");
    EXPECT_EQ(number->alignment, tu::TextAnchor::MiddleRight);
    Wait(0.05);
    EXPECT_EQ(Find("LevelWord")->GetComponent<tu::Text>()->text, "المستوى");
    auto* rect = Find("LevelText")->GetComponent<tu::RectTransform>();
    glm::vec2 reversed = rect->anchoredPosition();
    Panel().LanguageDropDown->SetValue(IndexOf("ja"));
    EXPECT_EQ(number->alignment, tu::TextAnchor::MiddleLeft);
    EXPECT_EQ(Find("LevelWord")->GetComponent<tu::Text>()->alignment, tu::TextAnchor::MiddleRight);
    EXPECT_NE(rect->anchoredPosition(), reversed);
}

}  // namespace

namespace {

// The rope marks of the level on screen, by rope index (0 where a rope has none, -1 where one of its
// collars is not marked like its tube).
std::vector<int> RopeMarks(GameSession& s) {
    std::vector<int> marks;
    for (const auto& rope : s.game.levelManager->Ropes) {
        if (!rope || !rope->mExtrudedRenderer) continue;
        int mark = int(rope->mExtrudedRenderer->material.GetFloat(tu::skin::kAidMark, 0.0f));
        for (const auto& collar : rope->NormalHandles) {
            auto* r = collar ? collar->GetComponentInChildren<tu::MeshRenderer>(true) : nullptr;
            if (!r || int(r->material.GetFloat(tu::skin::kAidMark, 0.0f)) != mark) mark = -1;
        }
        marks.push_back(mark);
    }
    return marks;
}

// The colour-blind aid's switch: every rope of the level, collars and all, gets the mark of its slot
// at once, no two alike; it is saved, so the next start builds its levels marked; off takes the marks away
// again.
TEST_F(Settings, ColourAidMarksEveryRopeByItsSlotAndIsSaved) {
    scenetest::GameSessionOptions o;
    o.levelsDir = std::filesystem::path(TWISTUP_ASSETS_DIR) / "levels";
    o.prefs = {{"LastLevel", 100}};
    session.emplace(o);
    ASSERT_TRUE(session->AdvanceUntil([&] { return session->game.levelManager->LevelCreated(); }, 5));
    std::vector<int> marks = RopeMarks(*session);
    ASSERT_GE(marks.size(), 6u);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 0), std::ptrdiff_t(marks.size()));

    Click("SettingsButton");
    Click("ColorAidToggle");
    Wait(0.5);
    EXPECT_EQ(session->store.GetInt("COLOR_AID", 0), 1);
    marks = RopeMarks(*session);
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i], int(ColorAid::MarkOf(int(i)))) << i;
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(std::adjacent_find(marks.begin(), marks.end()), marks.end()) << "two ropes share a mark";
    EXPECT_EQ(marks.front(), 1);

    o.prefs = {{"LastLevel", 100}, {"COLOR_AID", 1}};
    session.emplace(o);
    ASSERT_TRUE(session->AdvanceUntil([&] { return session->game.levelManager->LevelCreated(); }, 5));
    marks = RopeMarks(*session);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 0), 0) << "a saved aid marks the level it starts on";

    Click("SettingsButton");
    EXPECT_TRUE(Find("ColorAidToggle")->GetComponent<ToggleControl>()->isOn);
    Click("ColorAidToggle");
    Wait(0.5);
    EXPECT_EQ(session->store.GetInt("COLOR_AID", 1), 0);
    marks = RopeMarks(*session);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 0), std::ptrdiff_t(marks.size()));
}

}  // namespace
