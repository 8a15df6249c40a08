#pragma once
// One day of the calendar as computed for the current run: a coin amount or a skin to grant.
#include <string>

struct DailyRewardItemData {
    static constexpr int CoinStoreID = -100;  // the store id of a coin prize

    int Id = 0;                 // zero-based day index
    int StoreID = CoinStoreID;  // the special-page item to grant, or CoinStoreID
    int Value = 0;              // coins; 1 for an item day before the amounts are resolved
    bool IsCurrency = true;
    bool IsCollected = false;
    std::string GiftSprite;  // picture of an item prize
};
