// The chest bar, its combo and the chest room in the real game scene: keys earned by finishing ropes
// open the room after the level, a key opens one chest, a watched video gives the next key (a skipped
// one nothing), a chest pays coins or at most one environment per room, and nothing pays twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/TVRewardedAdResult.h"
#include "economy/ChestSliderController.h"
#include "economy/ChestState.h"
#include "economy/DailyRewardManager.h"
#include "economy/PlayerPreferences.h"
#include "game/ComboManager.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelProgression.h"
#include "game/TapToStartState.h"
#include "platform/core/Scene.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"
#include "services/AdManager.h"

namespace {

using scenetest::GameSession;
using scenetest::GameSessionOptions;
using scenetest::RemoteValues;

nlohmann::json OneRopeLevel(int id) {
    return scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}});
}

// Levels 1-5 of one rope each, played without the menu from level `lastLevel + 1`, in chest mode.
GameSessionOptions ChestGame(int lastLevel, RemoteValues remote) {
    GameSessionOptions o;
    for (int id = 0; id < 5; ++id)
        o.levelFiles.push_back({"Level" + std::to_string(id + 1), OneRopeLevel(id)});
    o.remote = {{"chest_mode", "true"}, {"challenge_mode", "false"}};
    o.remote.insert(o.remote.end(), remote.begin(), remote.end());
    o.prefs = {{"LastLevel", lastLevel}};
    o.catalogueDir = std::filesystem::path(TWISTUP_ASSETS_DIR) / "catalogue";
    return o;
}

float Coins() {
    return PlayerPreferences::instance->GetCoin();
}

size_t OwnedEnvironments() {
    return PlayerPreferences::instance->GetMyEnvironmentList().environmentList.size();
}

ChestState& Room(GameSession& s) {
    return *s.game.stateMachine->ChestState->GetComponent<ChestState>();
}

// The one move of the level: the rope's end onto the other rod finishes it.
void PassLevel(GameSession& s) {
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
    ASSERT_TRUE(s.Tap(0));
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "TargetingState"; }, 2.0));
    ASSERT_TRUE(s.Tap(1));
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "GameOverState"; }, 3.0));
}

// A key video through the ads facade, reported as watched or skipped.
void KeyVideo(GameSession& s, TVRewardedAdResult result) {
    s.game.adManager->IsRewardedReady = true;
    Room(s).ShowRewardedGiftx1();
    s.game.adManager->RewardedAdResult(result);
}

TEST(ChestRoom, KeysFromALevelOpenTheRoomAndEveryChestPaysOnce) {
    GameSession s(ChestGame(
        2, {{"bar_size", "3,5"}, {"first_chest_probability", "0,0"}, {"rest_of_chest_probability", "0,0"}}));
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
    ASSERT_TRUE(s.game.gameManager->chestSlider->gameObject().activeInHierarchy()) << "no chest bar in play";
    PassLevel(s);
    // One finished rope is 3 points: the bar of 3 is full, so the room comes instead of the panel.
    EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 3);
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "ChestState"; }, 4.0));
    EXPECT_FALSE(s.game.gameManager->LevelCompletedPanel->activeSelf());
    EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", -1), 0) << "the room empties the bar";
    EXPECT_EQ(s.store.GetInt("BAR_SIZE", 0), 1) << "the next bar takes the next size";
    ChestState& room = Room(s);

    // The key opens one chest; pressing again, or another chest, pays nothing more.
    const float start = Coins();
    room.OpenChest(0);
    room.OpenChest(0);
    room.OpenChest(1);
    EXPECT_EQ(Coins(), start + 8) << "after level 3 the first chest pays 8";
    EXPECT_FALSE(room.HasKey());

    // A skipped video gives no key.
    KeyVideo(s, TVRewardedAdResult::Skipped);
    room.OpenChest(1);
    EXPECT_EQ(Coins(), start + 8);
    EXPECT_FALSE(room.HasKey());

    // A watched one gives one key, however often its result comes.
    KeyVideo(s, TVRewardedAdResult::Finished);
    s.game.adManager->RewardedAdResult(TVRewardedAdResult::Finished);
    room.OpenChest(1);
    room.OpenChest(2);
    EXPECT_EQ(Coins(), start + 8 + 15);

    // No item came from the first two, so the third holds one: an environment, owned and in use.
    const size_t owned = OwnedEnvironments();
    KeyVideo(s, TVRewardedAdResult::Finished);
    room.OpenChest(2);
    EXPECT_EQ(Coins(), start + 8 + 15);
    EXPECT_EQ(OwnedEnvironments(), owned + 1);
    EXPECT_EQ(room.openCount, 3);
    EXPECT_FALSE(room.getx1RewardedButton->gameObject().activeSelf());
    EXPECT_TRUE(room.closeButton->activeSelf());

    // Leaving shows the level-end panel at once, and a late reward opens nothing.
    room.close();
    EXPECT_EQ(s.State(), "GameOverState");
    EXPECT_TRUE(s.game.gameManager->LevelCompletedPanel->activeSelf());
    s.game.adManager->RewardedAdResult(TVRewardedAdResult::Finished);
    room.OpenChest(0);
    EXPECT_EQ(Coins(), start + 8 + 15);
}

// What the three chests of one room hold, by the chances and what is left to give.
TEST(ChestRoom, AtMostOneItemPerRoomAndTheThirdChestHoldsItWhenNoneCameBefore) {
    struct Case {
        const char* name;
        const char* first;  // chances while only the free environment is owned
        const char* rest;   // chances once more are
        const char* owned;  // the stored environment list; empty: only the free one
        std::string kinds;  // per chest: C coins, I item
    } cases[] = {
        {"no chance of an item", "0,0", "0,0", "", "CCI"},
        {"an item for sure", "100,100", "100,100", "", "ICC"},
        {"nothing left to give", "100,100", "100,100", "[0,1,2,3,4,5]", "CCC"},
        // Which list applies, and which entry of it: the first chest takes entry 0, the others 1.
        {"only the free one owned: the first chances", "100,100", "0,0", "", "ICC"},
        {"more owned: the rest chances", "100,100", "0,0", "[5,0]", "CCI"},
        {"entry 1 is for the second chest", "0,100", "0,0", "", "CIC"},
        {"more owned, entry 1 of the rest", "0,0", "0,100", "[5,0]", "CIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSessionOptions o = ChestGame(
            2,
            {{"bar_size", "3"}, {"first_chest_probability", c.first}, {"rest_of_chest_probability", c.rest}});
        if (*c.owned)
            o.stringPrefs = {{"ENVIRONMENT_LIST", std::string(R"({"environmentList":)") + c.owned + "}"}};
        GameSession s(o);
        PassLevel(s);
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "ChestState"; }, 4.0));
        std::string kinds;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) KeyVideo(s, TVRewardedAdResult::Finished);
            const float coins = Coins();
            const size_t owned = OwnedEnvironments();
            Room(s).OpenChest(i);
            const bool item = OwnedEnvironments() == owned + 1 && Coins() == coins;
            const bool paid = OwnedEnvironments() == owned && Coins() == coins + (i == 0 ? 8 : 15);
            EXPECT_TRUE(item != paid) << "chest " << i << " paid " << Coins() - coins << " coins and "
                                      << OwnedEnvironments() - owned << " items";
            kinds += item ? 'I' : 'C';
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(ChestRoom, ChestCoinsGrowWithTheLevelUpToTheCap) {
    struct Case {
        int level, first, rest;
    } cases[] = {
        {1, 2, 5},       // 2.5 goes to the even neighbour
        {3, 8, 15},      // 7.5 too
        {5, 12, 25},     // 12.5
        {79, 198, 395},  // 197.5
        {80, 200, 400},  // the others reach the cap
        {159, 398, 400}, {160, 400, 400}, {100000, 400, 400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChestState::ChestCoinValue(c.level, true), c.first) << "level " << c.level;
        EXPECT_EQ(ChestState::ChestCoinValue(c.level, false), c.rest) << "level " << c.level;
    }
    EXPECT_EQ(ChestState::ParseChances("50,75"), (std::vector<int>{50, 75}));
    EXPECT_EQ(ChestState::ParseChances(" 10 , x,75"), (std::vector<int>{10, 75}));
}

// The bar counts only where chests are on: in chest mode, outside tutorial levels.
TEST(ChestBar, ShowsOnlyWhereItCounts) {
    struct Case {
        const char* name;
        int lastLevel;
        bool chestMode, shown;
    } cases[] = {
        {"a regular level", 2, true, true},
        {"the first tutorial level", 0, true, false},
        {"the knot tutorial level", 6, true, false},
        {"chest mode off", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSessionOptions o = ChestGame(c.lastLevel, {{"chest_mode", c.chestMode ? "true" : "false"}});
        for (int id = 5; id < 8; ++id)
            o.levelFiles.push_back({"Level" + std::to_string(id + 1), OneRopeLevel(id)});
        GameSession s(o);
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
        ChestSliderController& bar = *s.game.gameManager->chestSlider;
        EXPECT_EQ(bar.gameObject().activeInHierarchy(), c.shown);
        // Finished ropes outside chest mode or in a tutorial collect nothing.
        s.game.gameManager->ComboManager->RopeFinished();
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), c.shown ? 3 : 0);
    }
}

// A challenge counts nothing towards a chest: the bar stays hidden, finished ropes collect nothing,
// and a bar already full does not open the room when the challenge is won.
TEST(ChestBar, AChallengeNeitherFillsTheBarNorOpensTheRoom) {
    GameSessionOptions o;
    for (int id = 0; id < 30; ++id)
        o.levelFiles.push_back({"Level" + std::to_string(id + 1), OneRopeLevel(id)});
    for (int i = 1; i <= 3; ++i)
        o.levelFiles.push_back({"Challenge" + std::to_string(i), OneRopeLevel(100 + i)});
    o.remote = {{"chest_mode", "true"}, {"challenge_mode", "true"}, {"bar_size", "3"}};
    o.prefs = {{"LastLevel", 25},
               {"ChallengeUnlock10", 1},
               {"ChallengePassed10", 1},
               {"ChallengeRewardTaken10", 1},
               {"CHEST_EXPERIENCE", 3}};
    o.catalogueDir = std::filesystem::path(TWISTUP_ASSETS_DIR) / "catalogue";
    GameSession s(o);
    s.AdvanceUntil([] { return false; }, 0.5);
    ASSERT_EQ(s.State(), "TapToStartState");
    s.game.gameManager->TapToStartState->OpenCloseChallangesPanel();
    s.AdvanceUntil([] { return false; }, 0.5);
    tu::Button* play = nullptr;
    for (tu::Button* b : s.engine->scene().FindComponents<tu::Button>()) {
        const std::string path = b->gameObject().Path();
        if (b->gameObject().activeInHierarchy() && path.size() > 16 &&
            path.compare(path.size() - 16, 16, "Card0/OpenButton") == 0)
            play = b;
    }
    ASSERT_NE(play, nullptr) << "no card to replay the won challenge from";
    play->onClick.Invoke();
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
    ASSERT_TRUE(s.game.gameManager->IsChallenge);
    EXPECT_FALSE(s.game.gameManager->chestSlider->gameObject().activeInHierarchy())
        << "a chest bar in a challenge";
    ASSERT_TRUE(s.Tap(0));
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "TargetingState"; }, 2.0));
    ASSERT_TRUE(s.Tap(1));
    s.AdvanceUntil([] { return false; }, 6.0);
    EXPECT_NE(s.State(), "ChestState") << "a won challenge opened the chest room";
    EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 3) << "the challenge's rope counted";
    EXPECT_EQ(s.store.GetInt("BAR_SIZE", 0), 0);
}

// The bar's ticks, its marker and its key follow the chest experience; the key shines and punches
// once as the bar fills, never again while it stays full.
TEST(ChestBar, TicksMarkerAndKeyFollowTheExperience) {
    GameSession s(ChestGame(2, {{"bar_size", "5"}}));
    ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
    ChestSliderController& bar = *s.game.gameManager->chestSlider;
    s.game.gameManager->ComboManager->BarReduceDelay = 1e9f;  // no draining in between
    const float h = bar.lineContent->GetComponent<tu::RectTransform>()->size().y;
    ASSERT_GT(h, 0.0f);
    ASSERT_EQ(bar.lineContent->childCount(), 5u) << "one tick per point of the bar";
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(bar.lineContent->GetChild(k).GetComponent<tu::RectTransform>()->anchoredPosition().y,
                    float(k) * h / 5.0f - h / 2.0f, 0.01f)
            << "tick " << k;
    auto markerY = [&] { return bar.target->GetComponent<tu::RectTransform>()->anchoredPosition().y; };
    auto keyColor = [&] { return bar.key->GetComponent<tu::Image>()->color; };
    auto keyScale = [&] { return bar.key->transform().localScale.x; };

    EXPECT_FLOAT_EQ(bar.AddSlider(2), 0.4f);
    EXPECT_NEAR(markerY(), 0.4f * h - h / 2.0f, 0.01f);
    s.AdvanceUntil([] { return false; }, 1.1);
    EXPECT_NEAR(bar.slider->fillAmount(), 0.4f, 0.001f);
    EXPECT_EQ(keyColor(), bar.defaultKeyColor);
    EXPECT_FALSE(bar.particle->activeSelf());

    EXPECT_FLOAT_EQ(bar.AddSlider(4), 1.2f) << "the experience goes past the bar";
    EXPECT_NEAR(markerY(), h / 2.0f, 0.01f) << "the marker stops at the top";
    s.AdvanceUntil([] { return false; }, 0.5);
    EXPECT_GT(bar.slider->fillAmount(), 0.4f);
    EXPECT_LT(bar.slider->fillAmount(), 1.0f) << "the fill tweens over a second";
    s.AdvanceUntil([] { return false; }, 0.6);
    EXPECT_FLOAT_EQ(bar.slider->fillAmount(), 1.0f);
    EXPECT_EQ(keyColor(), bar.shineKeyColor);
    EXPECT_TRUE(bar.particle->activeSelf());
    EXPECT_NE(keyScale(), 1.0f) << "the key punches as the bar fills";
    s.AdvanceUntil([] { return false; }, 0.5);
    EXPECT_FLOAT_EQ(keyScale(), 1.0f);

    bar.AddSlider(1);
    for (int i = 0; i < 90; ++i) {
        s.AdvanceUntil([] { return false; }, GameSession::kFrame);
        ASSERT_FLOAT_EQ(keyScale(), 1.0f) << "a full bar's key punched again";
    }
}

// Ropes finished within the combo window build the combo; idle time drains the bar; a full bar stays.
TEST(Combo, StepsWithinTheWindowDrainAfterTheDelayAndAFullBarHolds) {
    struct Case {
        const char* name;
        double gap;  // seconds between two finished ropes
        int step, experience;
    } cases[] = {
        {"1.4 s apart", 1.4, 2, 3 + 6},      {"just inside the 1.5 s window", 1.45, 2, 3 + 6},
        {"just outside it", 1.55, 1, 3 + 3}, {"1.6 s apart", 1.6, 1, 3 + 3},
        {"long after", 5.0, 1, 3 + 3 - 1},  // and a point drained meanwhile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession s(ChestGame(2, {{"bar_size", "100"}}));
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
        ComboManager& combo = *s.game.gameManager->ComboManager;
        combo.RopeFinished();
        EXPECT_EQ(combo.ComboCount(), 1);
        s.AdvanceUntil([] { return false; }, c.gap);
        combo.RopeFinished();
        EXPECT_EQ(combo.ComboCount(), c.step);
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), c.experience);
    }

    // Idle: nothing for 1.5 s, then a point every 2 s.
    {
        GameSession s(ChestGame(2, {{"bar_size", "100"}}));
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
        s.game.gameManager->ComboManager->RopeFinished();
        s.AdvanceUntil([] { return false; }, 3.4);
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 3) << "drained before 1.5 s + 2 s";
        s.AdvanceUntil([] { return false; }, 0.3);
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 2);
        s.AdvanceUntil([] { return false; }, 20.0);
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", -1), 0) << "the bar never drains below empty";
        EXPECT_EQ(s.game.gameManager->chestSlider->AddSlider(-1), 0.0f);
    }

    // Full: 3 + 6 fills a bar of 5; more ropes and idle time leave it as it is.
    {
        GameSession s(ChestGame(2, {{"bar_size", "5"}}));
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
        ComboManager& combo = *s.game.gameManager->ComboManager;
        combo.RopeFinished();
        combo.RopeFinished();
        EXPECT_TRUE(combo.IsFull());
        combo.RopeFinished();
        s.AdvanceUntil([] { return false; }, 10.0);
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 9);
        // Shown again (the next level), the combo counts from its first step.
        s.game.gameManager->OpenChestSlider();
        EXPECT_FALSE(combo.IsFull());
        combo.RopeFinished();
        EXPECT_EQ(combo.ComboCount(), 1);
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 12);
    }

    // Three in a row: 3, 6 and 9 points, the caption showing the step from the second on.
    {
        GameSession s(ChestGame(2, {{"bar_size", "100"}}));
        ASSERT_TRUE(s.AdvanceUntil([&] { return s.State() == "SelectState"; }, 5.0));
        ComboManager& combo = *s.game.gameManager->ComboManager;
        combo.RopeFinished();
        EXPECT_FALSE(combo.ComboText->gameObject().activeSelf());
        for (int step = 2; step <= 3; ++step) {
            s.AdvanceUntil([] { return false; }, 1.0);
            combo.RopeFinished();
            EXPECT_TRUE(combo.ComboText->gameObject().activeSelf());
            EXPECT_EQ(combo.ComboMultiplierText->text, "x" + std::to_string(step));
        }
        EXPECT_EQ(s.store.GetInt("CHEST_EXPERIENCE", 0), 3 + 6 + 9);
        s.AdvanceUntil([] { return false; }, 2.1);
        EXPECT_FALSE(combo.ComboText->gameObject().activeSelf())
            << "the caption goes 2 s after the last step";
    }
}

// The menu's level bar for a few places in the game, with challenges for levels 10 to 40.
TEST(LevelProgressionBar, ShowsTheBlockOfTheNextLevel) {
    struct Case {
        const char* name;
        int lastLevel;
        bool shown;
        int passedDots;   // dots passed before the pulsing one (or all 18 when a marker pulses)
        int nowMarker;    // the marker about to be played, or -1
        bool firstShown;  // marker 0 (the block's start)
    } cases[] = {
        {"the first level", 0, true, 0, -1, false},
        {"level 24", 23, true, 3, -1, true},
        {"the challenge of level 20 next", 19, true, 18, 2, false},
        {"a block without its challenges", 39, false, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSessionOptions o;
        for (int id = 0; id < 42; ++id)
            o.levelFiles.push_back({"Level" + std::to_string(id + 1), OneRopeLevel(id)});
        for (int i = 1; i <= 4; ++i)
            o.levelFiles.push_back({"Challenge" + std::to_string(i), OneRopeLevel(100 + i)});
        o.remote = {{"challenge_mode", "true"}};
        o.prefs = {{"LastLevel", c.lastLevel}, {"ChallengePassed20", 1}};
        o.catalogueDir = std::filesystem::path(TWISTUP_ASSETS_DIR) / "catalogue";
        GameSession s(o);
        s.AdvanceUntil([] { return false; }, 0.5);
        TapToStartState& menu = *s.game.gameManager->TapToStartState;
        LevelProgression& bar = *menu.LevelProgression;
        // The very first level starts at once; the bar was laid out on the way.
        if (c.lastLevel != 0) ASSERT_EQ(s.State(), "TapToStartState");
        EXPECT_EQ(bar.gameObject().activeSelf(), c.shown);
        if (!c.shown) continue;
        auto is = [](const tu::Ref<tu::Image>& i, const LevelProgression::Look& look) {
            return i->sprite == look.sprite && i->color == look.color;
        };
        const bool dotNow = c.nowMarker < 0;
        for (int d = 0; d < 18; ++d) {
            const LevelProgression::Look& want = d < c.passedDots              ? bar.LevelPassed
                                                 : d == c.passedDots && dotNow ? bar.LevelNow
                                                                               : bar.LevelEmpty;
            EXPECT_TRUE(is(bar.NormalLevels[size_t(d)], want)) << "dot " << d + 1;
        }
        EXPECT_EQ(bar.ChallangeLevels[0]->gameObject().parent()->activeSelf(), c.firstShown);
        if (c.firstShown) EXPECT_TRUE(is(bar.ChallangeLevels[0], bar.ChallengePassed)) << "level 20 was won";
        if (c.nowMarker == 2) {
            EXPECT_TRUE(is(bar.ChallangeLevels[1], bar.ChallengeFailed)) << "level 10's challenge not won";
            EXPECT_TRUE(is(bar.ChallangeLevels[2], bar.ChallengeNow));
        }
        if (c.lastLevel == 0) continue;
        // The store and the challenge list cover the menu: the bar goes while they are open.
        s.game.gameManager->OpenCloseStore();
        EXPECT_FALSE(bar.gameObject().activeSelf()) << "under the store";
        s.game.gameManager->OpenCloseStore();
        EXPECT_TRUE(bar.gameObject().activeSelf());
        menu.OpenCloseChallangesPanel();
        EXPECT_FALSE(bar.gameObject().activeSelf()) << "under the challenge list";
        menu.OpenCloseChallangesPanel();
        EXPECT_TRUE(bar.gameObject().activeSelf());
    }
}

// The menu's row of round buttons: the challenges button, then the calendar's, moved in by the menu;
// the row stacks whichever of them show, so the trophy keeps its place with the calendar off.
TEST(MenuButtonRow, TheCalendarButtonJoinsTheRowAfterTheChallenges) {
    for (bool calendar : {true, false}) {
        SCOPED_TRACE(calendar ? "calendar on" : "calendar off");
        GameSessionOptions o = ChestGame(3, {{"challenge_mode", "true"},
                                             {"is_daily_reward_active", calendar ? "true" : "false"},
                                             {"is_daily_reward_menu_button", "true"}});
        GameSession s(o);
        s.AdvanceUntil([] { return false; }, 0.5);
        ASSERT_EQ(s.State(), "TapToStartState");
        TapToStartState& menu = *s.game.gameManager->TapToStartState;
        tu::GameObject& row = *menu.ButtonRow;
        tu::GameObject& daily = *s.game.gameManager->DailyRewardManager->MenuButton;
        ASSERT_EQ(daily.parent(), &row);
        ASSERT_EQ(row.childCount(), 2u);
        EXPECT_EQ(row.GetChild(0).name, "ChallengesButton");
        EXPECT_EQ(daily.GetSiblingIndex(), 1) << "third place, or the end of a shorter row";
        // The calendar asks the time service first (there is none here), but its button shows.
        daily.SetActive(calendar);
        s.AdvanceUntil([] { return false; }, 0.1);
        const tu::UiRect trophy = row.GetChild(0).GetComponent<tu::RectTransform>()->ScreenRect();
        const tu::UiRect button = daily.GetComponent<tu::RectTransform>()->ScreenRect();
        EXPECT_NEAR(trophy.center().y, 960.0f - 470.0f / 2.0f, 1.0f) << "the trophy moved";
        if (!calendar) continue;
        EXPECT_NEAR(button.center().x, trophy.center().x, 1.0f);
        EXPECT_LE(button.max.y, trophy.min.y + 1.0f) << "the calendar's button sits above the trophy";
    }
}

}  // namespace
