// The tracking-consent flow in the real game scene: which plan remote configuration picks, the screens
// at their levels and only once, each answer's way through the screens and its reports, and the
// platform prompt after an Allow.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analytics/Pangolin.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/tracking/TrackingAuthorization.h"
#include "platform/ui/Button.h"
#include "puzzle/InputManager.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"
#include "scene/testing/TestLevels.h"
#include "services/IDFAController.h"
#include "services/IDFAScreenController.h"

namespace {

using tu::tracking::TrackingAuthorization;
using tu::tracking::TrackingStatus;

struct Report {
    std::string type, key, value;  // the first string parameter
};

class Consent : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        analytics.emplace("tu_consent_" + name);
        trackingDir = analytics->profile / "platform";
        TrackingAuthorization::Main().Open(trackingDir);
    }
    void TearDown() override {
        session.reset();
        TrackingAuthorization::Main().Close();
        analytics.reset();
    }
    // The game at the tap-to-start screen of level number `level` (LastLevel = level - 1).
    void Start(int level, scenetest::RemoteValues remote, int idfa = 0) {
        scenetest::GameSessionOptions o;
        for (int id = 0; id < 8; ++id)
            o.levelFiles.push_back(
                {"Level" + std::to_string(id + 1),
                 scenetest::SnapshotLevelJson(id, 0, 0, {{-0.5f, 0, {0}}, {0.5f, 0, {0}}})});
        o.remote = std::move(remote);
        o.prefs = {{"LastLevel", level - 1},
                   {"KnodeTutorial", 1},
                   {"LockTutorial", 1},
                   {"RATE_US", 1},
                   {"IDFA", idfa}};
        seen = pangolin::Pangolin::QueuedTotal();
        session.emplace(o);
        Advance(0.3);
    }
    void Advance(double s) {
        session->AdvanceUntil([] { return false; }, s);
    }
    GameManager& Game() { return *session->game.gameManager; }
    IDFAController& Idfa() { return *Game().IDFAContent; }
    // Back to the menu at another level number, as after passing levels.
    void MenuAt(int level) {
        session->store.SetInt("LastLevel", level - 1);
        Game().LevelManager->SetCurrentLevel(level - 1);
        session->game.stateMachine->TurnStartState();
        Advance(0.3);
        session->game.stateMachine->TurnTapToStartState();
        Advance(0.3);
    }
    // The consent screens showing, by name, in screen order.
    std::vector<std::string> Open() {
        std::vector<std::string> names;
        for (const auto& s : Idfa().IDFAScreens)
            if (s && s->activeInHierarchy()) names.push_back(s->name);
        return names;
    }
    static tu::GameObject* Below(tu::GameObject* o, const std::string& name) {
        if (!o) return nullptr;
        for (size_t i = 0; i < o->childCount(); ++i) {
            tu::GameObject& child = o->GetChild(i);
            if (child.name == name) return &child;
            if (tu::GameObject* found = Below(&child, name)) return found;
        }
        return nullptr;
    }
    // A button of a screen, wherever it sits in it.
    tu::Button& Button(const std::string& screen, const std::string& name) {
        tu::GameObject* b = Below(session->engine->scene().FindIncludingInactive(screen), name);
        if (!b) ADD_FAILURE() << "no " << screen << "/" << name;
        return *b->GetComponent<tu::Button>();
    }
    std::vector<Report> Reports() {
        std::vector<Report> out;
        for (const auto& q : pangolin::Pangolin::QueuedSince(seen)) {
            auto j = nlohmann::json::parse(q.data);
            const std::string type = j.value("type", "");
            if (type.find("idfa_consent") == std::string::npos) continue;
            out.push_back({type, j.value("key_string1", ""), j.value("value_string1", "")});
        }
        seen = pangolin::Pangolin::QueuedTotal();
        return out;
    }
    bool InputEnabled() { return Game().InputManager->InputEnabled; }

    std::optional<scenetest::OfflineAnalytics> analytics;
    std::optional<scenetest::GameSession> session;
    std::filesystem::path trackingDir;
    size_t seen = 0;
};

bool operator==(const Report& a, const Report& b) {
    return a.type == b.type && a.key == b.key && a.value == b.value;
}
std::ostream& operator<<(std::ostream& o, const Report& r) {
    return o << r.type << "(" << r.key << "=" << r.value << ")";
}

// Remote configuration picks a plan, 1-based; bad values never index outside the list.
TEST_F(Consent, RemotePlanSelection) {
    struct Case {
        const char* remote;  // null: no value
        int index;
    };
    const Case cases[] = {
        {nullptr, 1},                       // the scene's default, plan 2 here
        {"1", 0},     {"3", 2},  {"9", 2},  // past the last plan: the last one
        {"0", 1},     {"-4", 1}, {"x", 1}, {"2147483647", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote ? c.remote : "(none)");
        scenetest::RemoteValues remote;
        if (c.remote) remote.push_back({"idfa_order_new", c.remote});
        Start(2, remote);
        IDFAController& idfa = Idfa();
        idfa.IDFA_ORDERs = {{{{ConsentScreen::plain_text, 2}}},
                            {{{ConsentScreen::giftbox, 2}}},
                            {{{ConsentScreen::toggle, 2}}}};
        idfa.IDFA_ORDER_DEFAULT = 2;
        idfa.UpdateValue();
        EXPECT_EQ(idfa.CurrentOrderIndex(), c.index);
        ASSERT_EQ(idfa.CurrentOrder.Idfa_Infos.size(), 1u);
        EXPECT_EQ(idfa.CurrentOrder.Idfa_Infos[0].idfaScreen,
                  idfa.IDFA_ORDERs[size_t(c.index)].Idfa_Infos[0].idfaScreen);
        session.reset();
    }
    // No plans at all: nothing can open, and saying so is an error, not a crash.
    Start(3, {{"idfa_consent_active", "true"}});
    tu::LogCapture log;
    Idfa().IDFA_ORDERs.clear();
    Idfa().UpdateValue();
    EXPECT_EQ(Idfa().CurrentOrderIndex(), -1);
    EXPECT_FALSE(Idfa().ShouldShowAtLevel(3));
    EXPECT_TRUE(log.Contains("no consent plans"));
}

// The shipped plans: each design opens at its level under its own name and is reported; the switch
// off, another level or an earlier acceptance shows nothing.
TEST_F(Consent, TheShippedPlansOpenTheirScreenAtTheirLevel) {
    struct Case {
        const char* active;
        const char* plan;
        int level, idfa;
        const char* screen;  // null: none
    };
    const Case cases[] = {
        {"false", "1", 3, 0, nullptr},        {"true", "1", 3, 0, "wall_of_text"},
        {"true", "1", 4, 0, nullptr},         {"true", "1", 3, 1, nullptr},
        {"true", "6", 3, 0, "speech_bubble"}, {"true", "15", 3, 0, "agree_to_terms_on_decline"},
        {"true", "0", 3, 0, "wall_of_text"},  {"true", "40", 6, 0, "apple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.active) + " plan " + c.plan + " level " + std::to_string(c.level));
        Start(c.level, {{"idfa_consent_active", c.active}, {"idfa_order_new", c.plan}}, c.idfa);
        if (!c.screen) {
            EXPECT_TRUE(Open().empty());
            EXPECT_TRUE(Reports().empty());
        } else {
            EXPECT_EQ(Open(), std::vector<std::string>{c.screen});
            EXPECT_FALSE(InputEnabled());
            const bool apple = std::string(c.screen) == "apple";
            // The last plan's second entry: the copy decorated as (14 + 3) % 8 = 1, a highlight.
            const Report shown = apple ? Report{"apple_idfa_consent_shown", "type", "apple_with_highlight"}
                                       : Report{"idfa_consent_shown", "screen_name", c.screen};
            EXPECT_EQ(Reports(), std::vector<Report>{shown});
            if (apple) EXPECT_TRUE(Idfa().HighlightLine->activeInHierarchy());
        }
        session.reset();
    }
}

// A plan with screens at levels 2 and 5: a rejection closes the flow without remembering anything, the
// next planned level asks again, and no level asks twice in a run; the banner pop-up follows its entry.
TEST_F(Consent, RejectionsAskAgainAtTheNextPlannedLevelOnlyOnce) {
    Start(2, {{"idfa_consent_active", "true"}});
    Idfa().IDFA_ORDERs = {
        {{{ConsentScreen::plain_text, 2},
          {ConsentScreen::giftbox, 5, IDFA_ShowType::Level, AppleConsentType::Normal, true}}}};
    Reports();
    MenuAt(2);
    ASSERT_EQ(Open(), std::vector<std::string>{"plain_text"});
    Button("plain_text", "Reject").Click();
    EXPECT_TRUE(Open().empty());
    EXPECT_TRUE(InputEnabled());
    EXPECT_FALSE(Idfa().BannerUpsidePopup->activeSelf());
    EXPECT_EQ(Reports(), (std::vector<Report>{{"idfa_consent_shown", "screen_name", "plain_text"},
                                              {"idfa_consent_rejected", "screen_name", "plain_text"}}));
    MenuAt(2);
    EXPECT_TRUE(Open().empty()) << "level 2 has had its screen";

    MenuAt(5);
    ASSERT_EQ(Open(), std::vector<std::string>{"giftbox"});
    Button("giftbox", "Reject").Click();
    EXPECT_TRUE(Idfa().BannerUpsidePopup->activeSelf());
    Advance(5.0);
    EXPECT_FALSE(Idfa().BannerUpsidePopup->activeSelf()) << "the pop-up goes by itself";
    EXPECT_EQ(session->store.GetInt(PreferenceKeys::IDFA, 0), 0);
    for (int level : {5, 2, 3}) {
        MenuAt(level);
        EXPECT_TRUE(Open().empty()) << level;
    }
    EXPECT_FALSE(TrackingAuthorization::Main().Prompting()) << "no Allow, no platform prompt";
}

// Accepting: an explanation leads to the decorated copy of the prompt, an Allow there to the platform's
// own dialog, whose answer is kept; the accepted flow never starts again.
TEST_F(Consent, AcceptingLeadsThroughTheCopyToThePlatformPrompt) {
    Start(2, {{"idfa_consent_active", "true"}});
    Idfa().IDFA_ORDERs = {
        {{{ConsentScreen::plain_text, 2, IDFA_ShowType::Level, AppleConsentType::apple_with_arrow},
          {ConsentScreen::plain_text, 5}}}};
    MenuAt(2);
    Reports();
    Button("plain_text", "Accept").Click();
    EXPECT_EQ(Open(), std::vector<std::string>{"apple"});
    EXPECT_TRUE(Idfa().GreenArrow->activeInHierarchy());
    EXPECT_FALSE(Idfa().Smiley->activeInHierarchy());
    EXPECT_EQ(session->store.GetInt(PreferenceKeys::IDFA, 0), 1);
    Advance(0.1);
    EXPECT_FALSE(InputEnabled());
    Button("apple", "AlertAllow").Click();
    EXPECT_TRUE(Open().empty());
    EXPECT_FALSE(Idfa().GreenArrow->activeInHierarchy());
    EXPECT_TRUE(InputEnabled());
    EXPECT_EQ(Reports(), (std::vector<Report>{{"apple_idfa_consent_shown", "type", "apple_with_arrow"},
                                              {"idfa_consent_accepted", "screen_name", "plain_text"},
                                              {"apple_idfa_consent_accepted", "type", "apple_with_arrow"}}));

    // The platform's dialog, drawn over the game until answered.
    ASSERT_TRUE(TrackingAuthorization::Main().Prompting());
    Advance(0.1);
    tu::GameObject* dialog = session->engine->scene().FindIncludingInactive("TrackingPrompt");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->activeInHierarchy());
    Button("TrackingPrompt", "TrackingDeny").Click();
    Advance(0.1);
    EXPECT_FALSE(dialog->activeInHierarchy());
    EXPECT_EQ(TrackingAuthorization::Main().Status(), TrackingStatus::Denied);
    EXPECT_TRUE(std::filesystem::exists(TrackingAuthorization::Main().StatusFile()));

    MenuAt(5);
    EXPECT_TRUE(Open().empty()) << "accepted once: never again";
    EXPECT_TRUE(Reports().empty());
}

// Each design's own way to the copy of the prompt.
TEST_F(Consent, EachDesignsWayToThePrompt) {
    struct Case {
        ConsentScreen screen;
        const char* button;
        double tickSeconds;                   // the tick shows this long first; 0: no tick
        std::vector<std::string> afterwards;  // what shows once the answer has gone through
    };
    const Case cases[] = {
        {ConsentScreen::speech_bubble, "Accept", 0, {"apple", "speech_bubble"}},  // the bubble stays under it
        {ConsentScreen::dont_miss_out_button, "Accept", 1.0, {"apple"}},
        {ConsentScreen::giftbox, "GiftBox", 0, {"apple"}},
        {ConsentScreen::thisgameisfree, "LearnMore", 0, {"make_it_your_own"}},
    };
    for (const Case& c : cases) {
        const std::string name = ConsentScreenName(c.screen);
        SCOPED_TRACE(name);
        Start(2, {{"idfa_consent_active", "true"}});
        Idfa().IDFA_ORDERs = {{{{c.screen, 2}}}};
        MenuAt(2);
        ASSERT_EQ(Open(), std::vector<std::string>{name});
        Button(name, c.button).Click();
        if (c.tickSeconds > 0) {
            EXPECT_TRUE(Below(Idfa().Screen(c.screen), "Tick")->activeInHierarchy());
            EXPECT_FALSE(Below(Idfa().Screen(c.screen), "Reject")->activeSelf());
            Advance(c.tickSeconds * 0.5);
            EXPECT_EQ(Open(), std::vector<std::string>{name}) << "the tick is seen before going on";
            Advance(c.tickSeconds * 0.5 + 0.1);
        }
        EXPECT_EQ(Open(), c.afterwards);
        session.reset();
    }
}

// Agreeing to the terms leaves the screen empty for "delay_after_idfa" of real time, then shows the copy
// of the prompt once; a delay past what a player would wait for is cut short.
TEST_F(Consent, AgreeToTermsPausesThenShowsThePromptOnce) {
    for (const char* delay : {"0.5", "600"}) {
        SCOPED_TRACE(delay);
        Start(2, {{"idfa_consent_active", "true"}, {"delay_after_idfa", delay}});
        Idfa().IDFA_ORDERs = {{{{ConsentScreen::agree_to_terms, 2}}}};
        MenuAt(2);
        Reports();
        Button("agree_to_terms", "Accept").Click();
        Advance(1.05);  // the tick
        EXPECT_TRUE(Open().empty());
        const double wait = std::string(delay) == "0.5" ? 0.5 : IDFAController::kMaxDelayAfterClick;
        Advance(wait - 0.2);
        EXPECT_TRUE(Open().empty());
        Advance(0.3);
        EXPECT_EQ(Open(), std::vector<std::string>{"apple"});
        EXPECT_EQ(Reports(), (std::vector<Report>{{"idfa_consent_accepted", "screen_name", "agree_to_terms"},
                                                  {"apple_idfa_consent_shown", "type", "default"}}));
        session.reset();
    }
}

// A multi-page screen opens on its first page every time, and its last page keeps its contents.
TEST_F(Consent, PagesStartAtTheFirstEachTime) {
    Start(2, {{"idfa_consent_active", "true"}});
    Idfa().IDFA_ORDERs = {{{{ConsentScreen::make_it_your_own, 2}, {ConsentScreen::make_it_your_own, 3}}}};
    tu::GameObject* screen = Idfa().Screen(ConsentScreen::make_it_your_own);
    tu::GameObject* first = Below(screen, "Page1");
    tu::GameObject* second = Below(screen, "Page2");
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        MenuAt(level);
        ASSERT_EQ(Open(), std::vector<std::string>{"make_it_your_own"});
        EXPECT_TRUE(first->activeSelf());
        EXPECT_FALSE(second->activeSelf());
        EXPECT_FALSE(Below(screen, "Accept")->activeInHierarchy());
        Button("make_it_your_own", "Next").Click();
        EXPECT_FALSE(first->activeSelf());
        EXPECT_TRUE(second->activeSelf());
        screen->GetComponent<IDFAScreenController>()->OpenNext();
        EXPECT_TRUE(second->activeSelf()) << "no page after the last";
        Button("make_it_your_own", "Reject").Click();
    }
}

}  // namespace
