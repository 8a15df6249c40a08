/*
 * Drives the rating prompt, the platform review and the reminder settings through a running game
 * session, with an offline analytics client beside it. A test calls Start with the remote values
 * it needs, works the screen by object name and button clicks, then reads the results from the
 * panel, the preferences, the opened links, the log or the analytics queue. The client is set up
 * before the session and outlives it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analytics/Pangolin.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "puzzle/InputManager.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"
#include "scene/testing/OpenedLinks.h"
#include "scene/testing/TestLevels.h"
#include "services/NotificationManager.h"
#include "services/rateus.h"

namespace {

class Rating : public ::testing::Test {
protected:
    void SetUp() override {
        analytics.emplace(std::string("tu_rating_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        session.reset();
        analytics.reset();
    }
    // Remote values go in before the session is built, so the game starts with them. The predicate
    // is never true, so the wait runs its full 0.3 seconds and start-up work can settle.
    void Start(scenetest::RemoteValues remote = {}) {
        scenetest::GameSessionOptions o;
        o.levelFiles = {
            {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.5f, 0, {0, -1}}, {0.5f, 0, {0, -1}}})}};
        o.remote = std::move(remote);
        session.emplace(o);
        session->AdvanceUntil([] { return false; }, 0.3);
    }
    // Inactive objects count too, since the prompt's panel is looked up while it is closed.
    tu::GameObject* Find(const char* name) { return session->engine->scene().FindIncludingInactive(name); }
    GameManager& Game() { return *session->game.gameManager; }

    std::optional<scenetest::OfflineAnalytics> analytics;
    std::optional<scenetest::GameSession> session;
    scenetest::OpenedLinks opened;
};

// Submit waits for a star; three stars only close the prompt, five open the store page and are remembered.
TEST_F(Rating, TheStarPromptSendsOnlyHighRatingsToTheStore) {
    Start();
    tu::GameObject* panel = Find("RateUsPanel");
    ASSERT_NE(panel, nullptr);
    rateus& prompt = *panel->GetComponent<rateus>();
    tu::Button& submit = *Find("RateUsSubmit")->GetComponent<tu::Button>();

    struct Case {
        int stars;
        bool toStore;
    };
    // Both cases share one session, so their order matters. Three stars must leave the prompt
    // ready and the link list empty; five stars then end the readiness and add the one link
    // expected. The other way round, the five-star link would still be in the list when the
    // three-star case compares it with an empty one.
    for (Case c : {Case{3, false}, Case{5, true}}) {
        SCOPED_TRACE(c.stars);
        Game().OpenRateUs();
        ASSERT_TRUE(panel->activeSelf());
        EXPECT_FALSE(Game().InputManager->InputEnabled);
        // In the second round this also shows that reopening drops the earlier choice, because the
        // first round left the button enabled.
        EXPECT_FALSE(submit.interactable) << "submit needs a star first";
        Find(("Star" + std::to_string(c.stars)).c_str())->GetComponent<tu::Button>()->onClick.Invoke();
        EXPECT_TRUE(submit.interactable);
        // Stars light up from the left: a tap on Star3 makes indexes 0 to 2 active and leaves 3
        // and 4 inactive.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(prompt.stars[size_t(i)]->activeSelf(), i < c.stars) << i;
        submit.onClick.Invoke();
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(Game().InputManager->InputEnabled);
        EXPECT_EQ(PlayerPreferences::instance->IsRateUsReady(), !c.toStore);
        EXPECT_EQ(opened.links,
                  c.toStore ? std::vector<std::string>{rateus::kStoreLink} : std::vector<std::string>{});
    }
}

// With the platform review switched on, the review sheet (on a desktop: the store page) replaces the prompt;
// the one ticket is spent by the first request and a second request is logged, not shown.
TEST_F(Rating, ThePlatformReviewFlowSpendsItsTicketOnce) {
    Start({{"show_rate_us_android", "true"}});
    tu::LogCapture log;
    Game().OpenRateUs();
    // The request gets a moment of game time to finish before its result is read.
    session->AdvanceUntil([] { return false; }, 0.1);
    EXPECT_FALSE(Find("RateUsPanel")->activeSelf());
    ASSERT_EQ(opened.links.size(), 1u);
    EXPECT_NE(opened.links[0].find("com.taviro.twistup3d"), std::string::npos);
    Game().OpenRateUs();
    session->AdvanceUntil([] { return false; }, 0.1);
    // Still one link: the second request opened nothing.
    EXPECT_EQ(opened.links.size(), 1u);
    EXPECT_TRUE(log.Contains("InAppReview: NoTicket"));
}

TEST_F(Rating, ReminderSettingsAndTheTapReport) {
    Start({{"notification_time_hour", "8"}, {"notification_header", "Knots!"}});
    NotificationManager* n = Game().gameObject().GetComponent<NotificationManager>();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->hour, 8);
    // The minute and the subtitle are not among the remote values, so these two are the defaults
    // that stay beside the overridden hour and header.
    EXPECT_EQ(n->minute, 30);
    EXPECT_EQ(n->header, "Knots!");
    EXPECT_EQ(n->subtitle, "These chains are tangled again, how dare!");
    // Taken just before the tap, so events queued during start-up are not counted.
    size_t seen = pangolin::Pangolin::QueuedTotal();
    NotificationManager::NotificationTapped("Knots!", "19:30", 21, 7);
    auto queued = pangolin::Pangolin::QueuedSince(seen);
    ASSERT_EQ(queued.size(), 1u);
    auto j = nlohmann::json::parse(queued[0].data);
    EXPECT_EQ(j["type"], "notification_tapped");
    // The last two arguments arrive joined by a colon and without padding, 21 and 7 as "21:7".
    // Searching the whole record keeps the check independent of the parameter slot that holds
    // them.
    EXPECT_EQ(j.dump().find("21:7") != std::string::npos, true) << j.dump();
}

}  // namespace
