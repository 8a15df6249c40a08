#pragma once
// The calendar's item prizes: which special-page skin a "giftN" day of the prize list grants. Read
// from a data file (assets/rewards/calendar.json) and checked where it enters:
//   {"RewardItems": [{"Id": 4, "Name": "Royal Braid", "StoreID": 20, "ItemImage": "emoji:1F451"}, ...]}
// An entry with a missing or mistyped field, an id below 1 or an id already taken is logged and left
// out; the rest is used.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct RewardItem {
    int Id = 0;             // the number after "gift" in the prize list
    std::string Name;       // reported to analytics when claimed
    int StoreID = 0;        // the special-page item it grants
    std::string ItemImage;  // sprite id of its picture
};

struct RewardCatalogue {
    std::vector<RewardItem> RewardItems;

    const RewardItem* Find(int id) const;
    const RewardItem* FindByStoreID(int storeID) const;

    static RewardCatalogue Parse(std::string_view json, const std::string& source);
    // A missing or unreadable file gives an empty catalogue (every gift day then pays coins).
    static RewardCatalogue Load(const std::filesystem::path& file);
};
