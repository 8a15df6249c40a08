// The store on a small scene: the preferences, the controller, and a store built from the shipped
// catalogue with plain page and cell templates. Time runs on the engine's virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "analytics/RemoteConfig.h"
#include "economy/Catalogue.h"
#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/SkinManager.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/random/Random.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// Runs the store on an engine of its own while the saved state lives outside it in prefs.
// Destroying the engine and calling Boot() again is therefore a restart of the game on the same
// save.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pangolin::RemoteConfig::GetInstance().Clear();
        PlayerPreferences::SetPreferenceStore(&prefs);
        // A fixed seed makes the random draws of OpenNow repeat from run to run.
        tu::Random::Global().Seed(7);
    }
    void TearDown() override {
        // The engine goes first, so its components are still attached to prefs while they are torn
        // down.
        engine.reset();
        PlayerPreferences::SetPreferenceStore(nullptr);
    }

    // Builds the scene and the store; `before` may edit the saved state first.
    void Boot() {
        // The assignment builds the new engine before it releases an old one, so a test that boots
        // twice resets engine first to keep two games from overlapping.
        engine = std::make_unique<tu::Engine>();
        tu::Scene& scene = engine->scene();
        tu::GameObject& root = scene.CreateObject("Game");
        // Everything is built under an inactive root, so no component wakes before its fields are
        // wired. Activating the root at the end starts them all together.
        root.SetActive(false);
        scene.CreateObject("Preferences", &root).AddComponent<PlayerPreferences>();
        tu::GameObject& managers = scene.CreateObject("GameManager", &root);
        gm = &managers.AddComponent<GameManager>();
        gm->SkinManager = &managers.AddComponent<SkinManager>();

        tu::GameObject& templates = scene.CreateObject("Templates", &root);
        // The templates stay inactive even after the root is switched on; they only serve as
        // patterns for the store's pages and cells.
        templates.SetActive(false);
        tu::GameObject& cell = scene.CreateObject("Cell", &templates);
        cell.AddComponent<tu::RectTransform>();
        Item& item = cell.AddComponent<Item>();
        item.mButton = &cell.AddComponent<tu::Button>();
        item.mImage = &cell.AddComponent<tu::Image>();
        tu::GameObject& pageObject = scene.CreateObject("Page", &templates);
        Page& page = pageObject.AddComponent<Page>();
        page.mItemTemplate = &cell;
        tu::GameObject& grid = scene.CreateObject("Grid", &pageObject);
        grid.AddComponent<tu::RectTransform>();
        page.mGrid = &grid;
        page.OpenNowButton = &scene.CreateObject("OpenNow", &pageObject).AddComponent<tu::Button>();

        tu::GameObject& storeObject = scene.CreateObject("Store", &root);
        store = &storeObject.AddComponent<Store>();
        Catalogue c = Catalogue::LoadFolder(std::filesystem::path(TWISTUP_ASSETS_DIR) / "catalogue");
        store->Pages = c.Pages;  // regular pages only: special pages need their own template
        store->mPageTemplate = &pageObject;
        // One badge per page, in page order, because tab badges are looked up by the page's index.
        for (size_t i = 0; i < store->Pages.size(); ++i)
            store->TabExclamations.emplace_back(&scene.CreateObject("Badge", &root));
        gm->Store = store;
        gm->OpenStoreExclamation = &scene.CreateObject("StoreBadge", &root);
        root.SetActive(true);
        // New objects are active, so the badges are switched off here; otherwise a test could not
        // tell a raised badge from the initial state.
        gm->OpenStoreExclamation->SetActive(false);
        for (auto& badge : store->TabExclamations) badge->SetActive(false);
    }

public:
    // Public because the lambdas of the saved-state test call these through a StoreFixture&, which
    // protected access from a derived test class does not allow.
    PlayerPreferences& P() { return *PlayerPreferences::instance; }
    Page& RopePage() { return *store->mPages[0]; }
    std::vector<int> Owned() { return P().GetMyRopeList().ropeList; }

protected:
    tu::PreferenceStore prefs;
    std::unique_ptr<tu::Engine> engine;
    // Both point into the engine's scene and dangle after engine.reset() until the next Boot().
    GameManager* gm = nullptr;
    Store* store = nullptr;
    tu::LogCapture log;
};

TEST_F(StoreFixture, OpenNowRefusesWithoutCoinsAndNeverPicksAnOwnedItem) {
    Boot();
    Page& page = RopePage();
    ASSERT_EQ(page.OpenCoinValue, 1000);
    P().SetCoin(999, false);
    page.OpenNow();
    EXPECT_EQ(Owned(), std::vector<int>{0});
    EXPECT_FLOAT_EQ(P().GetCoin(), 999);

    // Buy every rope but one: each purchase takes exactly the price and adds one new id.
    const size_t total = page.mItems.size();
    // n is the number of ropes owned before the purchase, starting with the free one. The 999
    // coins from above stay throughout: each round goes 999 + 1000 = 1999 and back to 999.
    for (size_t n = 1; n < total; ++n) {
        P().SetCoin(1000, false);
        float before = P().GetCoin();
        page.OpenNow();
        std::vector<int> owned = Owned();
        EXPECT_EQ(owned.size(), n + 1);
        EXPECT_EQ(std::set<int>(owned.begin(), owned.end()).size(), owned.size())
            << "an owned item was drawn";
        EXPECT_FLOAT_EQ(P().GetCoin(), before - 1000);
    }
    EXPECT_TRUE(page.AvailableItems().empty());
    // Nothing left: coins stay, the button is off.
    P().SetCoin(5000, false);
    float before = P().GetCoin();
    // The balance is now 5999, well above the price, so only the empty list of available ropes can
    // be the reason for refusing.
    page.OpenNow();
    EXPECT_FLOAT_EQ(P().GetCoin(), before);
    page.CheckOpenNowButton();
    EXPECT_FALSE(page.OpenNowButton->interactable);
}

TEST_F(StoreFixture, TheLastItemOfAPageIsTheOneOpenNowGivesAndItIsEquippedAfterTheHops) {
    // Own every rope but the last one on the page.
    Boot();
    Page& page = RopePage();
    // With a single rope left to draw, the result is known whatever the random generator returns.
    int last = page.mItems.back()->ID;
    for (auto& cell : page.mItems)
        if (cell->ID != last) P().AddItemRopeList(cell->ID);
    store->gameObject().SetActive(true);
    store->SetPage(0);
    P().SetCoin(1000, false);
    page.OpenNow();
    // The purchase is saved at once, so leaving during the animation cannot cost the player an
    // item already paid for; only equipping waits for the end.
    EXPECT_TRUE(P().CheckItemByType(PageName::ROPES, last)) << "owned before the animation starts";
    EXPECT_FALSE(page.OpenNowButton->interactable);
    EXPECT_NE(P().GetCurrentByType(PageName::ROPES), last);
    // Virtual time, so the test does not really wait; 0.6 seconds is enough for the animation to
    // finish.
    engine->Advance(0.6);
    EXPECT_EQ(P().GetCurrentByType(PageName::ROPES), last) << "equipped at the end of the animation";
    EXPECT_FALSE(page.OpenNowButton->interactable);
}

TEST_F(StoreFixture, OwnedAndSelectedSkinsSurviveARestart) {
    Boot();
    P().AddItemRopeList(6);
    // The cell is told about the new rope before it is pressed, because a locked cell ignores
    // presses. SetActive on an item takes the owned ids and is not the on/off switch of game
    // objects.
    store->mPages[0]->mItems[6]->SetActive(Owned());
    store->mPages[0]->mItems[6]->ItemOnClick(true);
    EXPECT_EQ(P().GetCurrentByType(PageName::ROPES), 6);
    // Only prefs survives this line; the pages and cells are looked up again after Boot() because
    // the old ones are gone.
    engine.reset();
    Boot();
    EXPECT_EQ(P().GetCurrentByType(PageName::ROPES), 6);
    EXPECT_TRUE(store->mPages[0]->mItems[6]->IsOpened);
    EXPECT_TRUE(store->mPages[0]->mItems[6]->IsSelected);
}

TEST_F(StoreFixture, HostileSavedStateIsRepairedWithALogLine) {
    // save edits the preferences before the boot and check looks at the result after it. logged is
    // text the log must contain, or null when valid state has to pass without a repair message.
    struct Case {
        const char* name;
        std::function<void(tu::PreferenceStore&)> save;
        std::function<void(StoreFixture&)> check;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown owned ids",
         [](tu::PreferenceStore& s) { s.SetString("ROPE_LIST", R"({"ropeList":[0,6,4242]})"); },
         [](StoreFixture& f) {
             EXPECT_EQ(f.Owned(), (std::vector<int>{0, 6}));
         },
         "4242"},
        {"selected but not owned", [](tu::PreferenceStore& s) { s.SetInt("ROPES", 9); },
         [](StoreFixture& f) { EXPECT_EQ(f.P().GetCurrentByType(PageName::ROPES), 0); }, "not an owned item"},
        {"negative balance", [](tu::PreferenceStore& s) { s.SetFloat("COIN", -250.0f); },
         [](StoreFixture& f) { EXPECT_EQ(f.P().GetCoin(), 0.0f); }, "-250"},
        {"owned and selected stay",
         [](tu::PreferenceStore& s) {
             s.SetString("STICK_LIST", R"({"stickList":[113,117]})");
             s.SetInt("STICKS", 117);
         },
         [](StoreFixture& f) { EXPECT_EQ(f.P().GetCurrentByType(PageName::STICKS), 117); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old game ends before its preferences are wiped, so it cannot act on the state
        // prepared for the next case.
        engine.reset();
        prefs.DeleteAll();
        tu::LogCapture caseLog;
        c.save(prefs);
        Boot();
        c.check(*this);
        if (c.logged)
            EXPECT_TRUE(caseLog.Contains(c.logged));
        else
            EXPECT_FALSE(caseLog.Contains("owned") || caseLog.Contains("balance"));
    }
}

TEST_F(StoreFixture, AGainThatMakesAPageAffordableRaisesTheBadgeUntilTheStoreOpens) {
    Boot();
    // 600 is below every regular price. The next gain brings 1100, which reaches 1000 for ropes
    // and sticks but not the 2000 for environments.
    P().SetCoin(600, false);
    EXPECT_FALSE(gm->OpenStoreExclamation->activeSelf());
    P().SetCoin(500, false);  // crosses the rope and stick price of 1000
    EXPECT_TRUE(gm->OpenStoreExclamation->activeSelf());
    gm->OpenCloseStore();
    EXPECT_FALSE(gm->OpenStoreExclamation->activeSelf());
    EXPECT_TRUE(store->gameObject().activeSelf());
    // The rope page is shown, so its tab badge is off; the stick page's tab carries the hint.
    EXPECT_FALSE(store->TabExclamations[0]->activeSelf());
    EXPECT_FALSE(store->TabExclamations[1]->activeSelf()) << "environments cost 2000";
    EXPECT_TRUE(store->TabExclamations[2]->activeSelf());
    // A gain while the store is open raises nothing.
    gm->OpenStoreExclamation->SetActive(false);
    // 1100 + 1000 = 2100 crosses the environment price of 2000, a gain that would raise the badge
    // if the store were closed.
    P().SetCoin(1000, false);
    EXPECT_FALSE(gm->OpenStoreExclamation->activeSelf());
}

TEST_F(StoreFixture, PressingALockedCellDoesNothing) {
    Boot();
    Item& locked = *RopePage().mItems[3];
    // The check makes sure the pressed cell really is locked; the rope in use must then remain the
    // free one, 0.
    ASSERT_FALSE(locked.IsOpened);
    locked.ItemOnClick(true);
    EXPECT_EQ(P().GetCurrentByType(PageName::ROPES), 0);
}

}  // namespace
