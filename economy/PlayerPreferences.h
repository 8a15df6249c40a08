#pragma once
// The player's economy and progression state: coins, owned skins and the ones in use, the gift and
// chest bars, one-time flags, sound and language. Every value lives in the preference store under a
// fixed key and is read at the moment it is asked for; nothing is cached here except the tuning
// numbers that come from remote configuration.
//
// One instance lives in the game scene, created before anything that reads it; everyone reaches it
// through PlayerPreferences::instance. The store it reads and writes is handed over by the app (or a
// test) with SetPreferenceStore before the scene is built.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/AvailableItem.h"
#include "economy/EnvironmentModel.h"
#include "economy/InventoryItem.h"
#include "economy/PageName.h"
#include "economy/RopesModel.h"
#include "economy/SticksModel.h"
#include "game/ExecutionOrder.h"
#include "platform/core/Component.h"

namespace tu {
class PreferenceStore;
}

class PlayerPreferences : public tu::Component {
    TU_COMPONENT(PlayerPreferences)

public:
    static constexpr const char* coinString = "COIN";
    static constexpr const char* ropeListString = "ROPE_LIST";
    static constexpr const char* stickListString = "STICK_LIST";
    static constexpr const char* environmentListString = "ENVIRONMENT_LIST";
    static constexpr const char* giftExpString = "GIFT_EXPERIENCE";
    static constexpr const char* chestExpString = "CHEST_EXPERIENCE";
    static constexpr const char* totalChestBarSize = "BAR_SIZE";
    static constexpr const char* claimCoinString = "CLAIM_COIN";
    static constexpr const char* rateUsString = "RATE_US";
    static constexpr const char* soundString = "SOUND";
    static constexpr const char* languageString = "LANGUAGE";

    // The free skins every player owns and starts with.
    static constexpr int DefaultRopeID = 0;
    static constexpr int DefaultEnvironmentID = 5;
    static constexpr int DefaultStickID = 113;

    // The chest bar sizes used when the remote list has no usable entry.
    static constexpr const char* DefaultBarSizes = "10,15,20,30,40,50,60";

    // Valid ranges of the saved numbers, applied when the store is first read (ClampSavedValues). Far
    // beyond any real play, and far enough from the type's limits that the game's own arithmetic
    // (the level number + 1, a tripled reward) cannot overflow.
    static constexpr int MaxLastLevel = 1'000'000;
    static constexpr int MaxExperience = 1'000'000;
    static constexpr float MaxCoins = 1e9f;

    static PlayerPreferences* instance;

    // The store that holds the player's state. Without one, an in-memory store is used (and an error
    // logged once), so play goes on but nothing is kept.
    static void SetPreferenceStore(tu::PreferenceStore* store);
    static tu::PreferenceStore& Prefs();

    int totalGiftExperience = 100;    // gift experience that fills the gift bar
    int giftExperience = 10;          // per passed level; replaced from remote configuration on creation
    int coinExperience = 5;           // coin base of the level-end reward; replaced on first activation
    std::vector<int> barSizeIndexes;  // chest bar sizes, rebuilt at every GetTotalChestBarSize

    int ExecutionOrder() const override { return ExecutionOrder::PlayerPreferences; }

    // Coins. Every change of the balance goes through SetCoin (negative to spend); callers check
    // affordability first and send the matching transaction themselves.
    float GetCoin() const;
    void SetCoin(float val, bool anim);

    // Owned skins, re-read (and repaired to hold the free default) at every call.
    RopesModel GetMyRopeList();
    SticksModel GetMyStickList();
    EnvironmentModel GetMyEnvironmentList();
    void AddItemRopeList(int itemID);
    void AddItemStickList(int itemID);
    void AddItemEnvironmentList(int itemID);
    void AddItemByType(PageName type, int itemID);
    bool CheckItemByType(PageName type, int itemID);

    // The item in use on a page, stored under the page type's name.
    int GetCurrentByType(PageName type) const;
    void SetCurrentByType(PageName type, int itemID);

    // Gift bar: 0 to totalGiftExperience.
    int GetGiftExp() const;
    int AddGiftExp();
    void ResetGiftExperience();

    // Chest bar: never below 0, no upper bound; BAR_SIZE counts the chest rooms opened so far.
    int GetChestExp() const;
    int AddChestExp(int val);
    void ResetChestExperience();
    int GetChestBarSize() const;
    int AddChestBarSize();
    void CreateBarSizeProbability(const std::string& Indexes);
    int GetTotalChestBarSize();
    bool CheckChest();

    // One-time flags.
    bool IsClaimCoinReady() const;
    void SetClaimCoin();
    bool IsRateUsReady() const;
    void SetRateUs();

    bool GetSound() const;
    void SetSound(bool sound);
    std::string GetLanguage() const;
    void SetLanguage(const std::string& language);

    // Raises the two store badges when a gain makes a store page affordable: called by SetCoin with
    // the old balance and the change, before the new balance is written.
    void CheckStoreExclamation(float coin, float val);
    // The badge rule for one page: the change crosses its price (was below, now at or above it).
    static bool OpenCoinValueCrossed(float coin, float val, int openCoinValue);

    // Store items not owned yet: of one catalogue page, of every regular page, of regular page
    // `pageId`. Each call builds a new list from the stored state.
    std::vector<AvailableItem> GetAvailableItems(const InventoryItemList& pageItemList);
    std::vector<AvailableItem> GetAvailableItems();
    std::vector<AvailableItem> GetAvailableItemsByType(int pageId);

    // Save repair (the store runs it once it knows the catalogue): a balance that is negative or not a
    // number becomes 0; owned ids the catalogue does not know are dropped. Each repair is logged.
    void RepairCoin();
    void RemoveUnknownItems(PageName type, const std::function<bool(int)>& known);
    static int DefaultIDFor(PageName type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    // Brings every saved number back into its range, with one log line per value changed.
    void ClampSavedValues();

    bool mActivatedOnce = false;
};
