/*
 * Turns typed calls into reads and writes of string keys, all through the one store that Prefs()
 * returns. Owned lists pass through ReadOwned and AddOwned, which parse the stored JSON, put the
 * free item back and set damaged text aside. Saved numbers are clamped on creation, before other
 * code relies on them. A coin change runs through SetCoin, which checks the store badges against
 * the old balance, writes the new one and then tells GameManager. The chest bar compares saved
 * experience with a size picked from a remote list by the number of rooms opened.
 */
#include "economy/PlayerPreferences.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PreferenceKeys.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "services/PangolinConnection.h"

PlayerPreferences* PlayerPreferences::instance = nullptr;

namespace {

// Not owned and not deleted here: whoever hands the store over keeps it alive while it is in use.
// Null selects the fallback in Prefs().
tu::PreferenceStore* gStore = nullptr;

// Callers form their sums in 64 bits and saturate them here, so 2147483647 + 1 stays 2147483647
// instead of overflowing.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

// One owned list as read from the store. `unreadable` keeps the stored text when it could not be
// read whole, so that the next write can set it aside instead of silently replacing it.
template <class Model>
struct OwnedRead {
    Model model;
    std::optional<std::string> unreadable;
};

// Field names the id vector inside Model, so one body serves all three lists. The returned model
// holds defaultID on every path, whatever the store contained. Text that cannot be parsed stays
// untouched in the store; text with some bad entries yields the good ids plus a copy of the
// original in `unreadable`.
template <class Model, std::vector<int> Model::*Field>
OwnedRead<Model> ReadOwned(const char* key, int defaultID, bool writeRepair) {
    tu::PreferenceStore& prefs = PlayerPreferences::Prefs();
    OwnedRead<Model> r;
    // A missing key is written at once, even when writeRepair is false; that flag only governs
    // lists that were parsed but lack the default.
    if (!prefs.HasKey(key)) {
        (r.model.*Field).push_back(defaultID);
        prefs.SetString(key, r.model.ToJson());
        return r;
    }
    std::string text = prefs.GetString(key);
    int skipped = 0;
    std::optional<Model> parsed = Model::FromJson(text, &skipped);
    if (!parsed) {
        tu::Log::Error("Owned list \"", key, "\" is unreadable (", text.size(),
                       " characters); only the free item counts as owned until it is rewritten");
        (r.model.*Field).push_back(defaultID);
        r.unreadable = std::move(text);
        return r;
    }
    r.model = std::move(*parsed);
    if (skipped > 0) {
        tu::Log::Warning("Owned list \"", key, "\" has ", skipped, " entries that are not item ids; ignored");
        r.unreadable = std::move(text);
    }
    // The default goes to the end: a stick list of [114] comes back as [114, 113].
    if (!r.model.Contains(defaultID)) {
        (r.model.*Field).push_back(defaultID);
        if (writeRepair) {
            // The old text is set aside before the list is overwritten. Clearing the field
            // afterwards keeps AddOwned from storing the same text a second time.
            if (r.unreadable) {
                prefs.SetString(std::string(key) + "_unreadable", *r.unreadable);
                r.unreadable.reset();
            }
            prefs.SetString(key, r.model.ToJson());
        }
    }
    return r;
}

// Adding an id that is already owned leaves the list as it is but still rewrites the text, which
// also saves a default that ReadOwned had added only in memory.
template <class Model, std::vector<int> Model::*Field>
void AddOwned(const char* key, int defaultID, bool writeRepair, int itemID) {
    OwnedRead<Model> r = ReadOwned<Model, Field>(key, defaultID, writeRepair);
    if (!r.model.Contains(itemID)) (r.model.*Field).push_back(itemID);
    tu::PreferenceStore& prefs = PlayerPreferences::Prefs();
    // The text about to be replaced held something we could not read: keep it beside the list.
    if (r.unreadable) {
        // For ropes this gives "ROPE_LIST_unreadable". There is one such key per list, so a later
        // damaged text replaces an earlier one.
        std::string aside = std::string(key) + "_unreadable";
        prefs.SetString(aside, *r.unreadable);
        tu::Log::Warning("Kept the unreadable text of \"", key, "\" under \"", aside, "\"");
    }
    prefs.SetString(key, r.model.ToJson());
}

// The free item serves both as the item in use on a fresh save and as the id RemoveUnknownItems
// refuses to drop. A value outside the enumeration gives 0.
int DefaultCurrent(PageName type) {
    switch (type) {
        case PageName::ROPES:
            return PlayerPreferences::DefaultRopeID;
        case PageName::ENVIRONMENTS:
            return PlayerPreferences::DefaultEnvironmentID;
        case PageName::STICKS:
            return PlayerPreferences::DefaultStickID;
    }
    return 0;
}

// The result is a view into the argument, valid only as long as that text lives. A piece made of
// blanks becomes empty, which ParseBarSizes rejects.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Comma-separated positive integers; pieces that are not are logged and left out.
std::vector<int> ParseBarSizes(std::string_view text) {
    std::vector<int> out;
    size_t start = 0;
    // The bound is inclusive so that the empty piece after a trailing comma, or an entirely empty
    // text, is still visited and logged.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view piece =
            Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        int v = 0;
        // from_chars stops at the first character it cannot use, so the test below also demands
        // that the whole piece was consumed. "10, 20px, 0, 30" gives 10 and 30: "20px" leaves "px"
        // over and 0 is not positive. A number too large for int sets ec and is skipped as well.
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v, 10);
        if (!piece.empty() && ec == std::errc() && ptr == piece.data() + piece.size() && v > 0)
            out.push_back(v);
        else
            tu::Log::Warning("Chest bar size \"", piece, "\" in \"", text,
                             "\" is not a positive integer; skipped");
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

void PlayerPreferences::SetPreferenceStore(tu::PreferenceStore* store) {
    gStore = store;
}

tu::PreferenceStore& PlayerPreferences::Prefs() {
    if (gStore) return *gStore;
    // Shared by all calls made while no store is set. Values written to it are not carried over
    // when a real store arrives, so the store has to be set first.
    static tu::PreferenceStore fallback;
    static bool warned = false;
    if (!warned) {
        warned = true;
        tu::Log::Error(
            "PlayerPreferences has no preference store; the player's state is kept in memory only");
    }
    return fallback;
}

void PlayerPreferences::ClampSavedValues() {
    tu::PreferenceStore& prefs = Prefs();
    auto clampInt = [&](const char* key, int lo, int hi) {
        // A key that was never saved stays absent, so each reader's own default still applies.
        if (!prefs.HasKey(key)) return;
        int v = prefs.GetInt(key, lo);
        int c = std::clamp(v, lo, hi);
        if (c == v) return;
        tu::Log::Warning("Saved \"", key, "\" was ", v, ", outside ", lo, "..", hi, "; clamped to ", c);
        prefs.SetInt(key, c);
    };
    clampInt(PreferenceKeys::LastLevel, 0, MaxLastLevel);
    // std::clamp requires the lower bound not to exceed the upper one; the max keeps that true if
    // totalGiftExperience is ever negative.
    clampInt(giftExpString, 0, std::max(0, totalGiftExperience));
    clampInt(chestExpString, 0, MaxExperience);
    clampInt(totalChestBarSize, 0, MaxExperience);
    if (prefs.HasKey(coinString)) {
        float v = prefs.GetFloat(coinString, 0.0f);
        float c = std::clamp(v, 0.0f, MaxCoins);
        if (c != v) {
            tu::Log::Warning("Saved \"", coinString, "\" was ", v, ", outside 0..", MaxCoins, "; clamped to ",
                             c);
            prefs.SetFloat(coinString, c);
        }
    }
}

void PlayerPreferences::OnCreate() {
    if (instance && instance != this)
        tu::Log::Warning("A second PlayerPreferences was created; it replaces the first as the instance");
    instance = this;
    // Before anyone reads them: a hand-edited or damaged save must not feed arithmetic that overflows
    // ("LastLevel" + 1 in every report) or a balance no play could reach.
    ClampSavedValues();
    // Replaces the built-in step per passed level. A negative remote value is raised to 0, since
    // it would make AddGiftExp drain the bar.
    giftExperience = PangolinConnection::GetGiftExperience();
    if (giftExperience < 0) {
        tu::Log::Warning("Remote gift_experience ", giftExperience, " is negative; using 0");
        giftExperience = 0;
    }
}

void PlayerPreferences::OnEnable() {
    // The guard is never cleared, so disabling and enabling the component again keeps the
    // coinExperience it already has.
    if (mActivatedOnce) return;
    mActivatedOnce = true;
    coinExperience = PangolinConnection::GetEndGameCoin();
    if (coinExperience < 0) {
        tu::Log::Warning("Remote endgame_coin ", coinExperience, " is negative; using 0");
        coinExperience = 0;
    }
}

void PlayerPreferences::OnDestroy() {
    // When a newer instance has taken over, destroying the older one must not clear the pointer to
    // the newer.
    if (instance == this) instance = nullptr;
}

// --- Coins ---------------------------------------------------------------------------------------

float PlayerPreferences::GetCoin() const {
    return Prefs().GetFloat(coinString, 0.0f);
}

// `val` is a change and not a new balance: with 50 coins stored, SetCoin(-20, anim) leaves 30.
void PlayerPreferences::SetCoin(float val, bool anim) {
    // One NaN or infinity written to the balance would spoil every later sum, so the change is
    // dropped before anything is touched.
    if (!std::isfinite(val)) {
        tu::Log::Error("SetCoin refused a change that is not a number; the balance stays");
        return;
    }
    float old = GetCoin();
    // The order matters: the badge check compares the balance before and after the change, and
    // UpdateCoin gets no amount, so it must run once the store holds the new total.
    CheckStoreExclamation(old, val);
    Prefs().SetFloat(coinString, old + val);
    if (GameManager::Instance) GameManager::Instance->UpdateCoin(anim);
}

// --- Owned skins ---------------------------------------------------------------------------------

RopesModel PlayerPreferences::GetMyRopeList() {
    // The `true` lets this read write to the store: a list that lacks the free rope is saved again
    // with it.
    return ReadOwned<RopesModel, &RopesModel::ropeList>(ropeListString, DefaultRopeID, true).model;
}
SticksModel PlayerPreferences::GetMyStickList() {
    return ReadOwned<SticksModel, &SticksModel::stickList>(stickListString, DefaultStickID, true).model;
}
// The environment list gets its default only in the returned record; the stored text catches up with
// the next AddItemEnvironmentList.
EnvironmentModel PlayerPreferences::GetMyEnvironmentList() {
    return ReadOwned<EnvironmentModel, &EnvironmentModel::environmentList>(environmentListString,
                                                                           DefaultEnvironmentID, false)
        .model;
}

void PlayerPreferences::AddItemRopeList(int itemID) {
    AddOwned<RopesModel, &RopesModel::ropeList>(ropeListString, DefaultRopeID, true, itemID);
}
void PlayerPreferences::AddItemStickList(int itemID) {
    AddOwned<SticksModel, &SticksModel::stickList>(stickListString, DefaultStickID, true, itemID);
}
void PlayerPreferences::AddItemEnvironmentList(int itemID) {
    AddOwned<EnvironmentModel, &EnvironmentModel::environmentList>(environmentListString,
                                                                   DefaultEnvironmentID, false, itemID);
}

void PlayerPreferences::AddItemByType(PageName type, int itemID) {
    switch (type) {
        case PageName::ROPES:
            AddItemRopeList(itemID);
            return;
        case PageName::ENVIRONMENTS:
            AddItemEnvironmentList(itemID);
            return;
        case PageName::STICKS:
            AddItemStickList(itemID);
            return;
    }
    // Each known type returns from its case, so only a value outside the enumeration gets here,
    // and nothing is stored for it.
    tu::Log::Warning("AddItemByType: page type ", static_cast<int>(type), " has no owned list");
}

// Goes through the repairing getters, so the free item counts as owned even when the saved list is
// missing or unreadable, and a mere question may write to the store. An unknown type owns nothing.
bool PlayerPreferences::CheckItemByType(PageName type, int itemID) {
    switch (type) {
        case PageName::ROPES:
            return GetMyRopeList().Contains(itemID);
        case PageName::ENVIRONMENTS:
            return GetMyEnvironmentList().Contains(itemID);
        case PageName::STICKS:
            return GetMyStickList().Contains(itemID);
    }
    return false;
}

int PlayerPreferences::GetCurrentByType(PageName type) const {
    std::string_view key = PageNameToString(type);
    if (key.empty()) {
        tu::Log::Warning("GetCurrentByType: page type ", static_cast<int>(type), " has no item in use");
        return 0;
    }
    // A page whose choice was never saved reports its free item, for example 113 for STICKS.
    return Prefs().GetInt(key, DefaultCurrent(type));
}

void PlayerPreferences::SetCurrentByType(PageName type, int itemID) {
    std::string_view key = PageNameToString(type);
    if (key.empty()) {
        tu::Log::Warning("SetCurrentByType: page type ", static_cast<int>(type), " has no item in use");
        return;
    }
    // The id is stored as given, without a look at the owned list; checking ownership is up to the
    // caller.
    Prefs().SetInt(key, itemID);
}

// --- Gift and chest bars ---------------------------------------------------------------------------

int PlayerPreferences::GetGiftExp() const {
    return Prefs().GetInt(giftExpString, 0);
}

// The bar stops at its full mark: with 95 stored, a step of 10 and a total of 100, it stores and
// returns 100. It stays there on further calls until ResetGiftExperience empties it.
int PlayerPreferences::AddGiftExp() {
    std::int64_t next = std::int64_t(GetGiftExp()) + giftExperience;
    int value = ClampToInt(std::clamp<std::int64_t>(next, 0, std::max(totalGiftExperience, 0)));
    Prefs().SetInt(giftExpString, value);
    return value;
}

void PlayerPreferences::ResetGiftExperience() {
    Prefs().SetInt(giftExpString, 0);
}

int PlayerPreferences::GetChestExp() const {
    return Prefs().GetInt(chestExpString, 0);
}

// `val` may be negative, but the bar stops at 0: 30 with a change of -50 stores 0. Growth
// saturates at the int limit during play; ClampSavedValues cuts it to MaxExperience at the next
// creation.
int PlayerPreferences::AddChestExp(int val) {
    int value = ClampToInt(std::max<std::int64_t>(std::int64_t(GetChestExp()) + val, 0));
    Prefs().SetInt(chestExpString, value);
    return value;
}

void PlayerPreferences::ResetChestExperience() {
    Prefs().SetInt(chestExpString, 0);
}

// Returns the number of chest rooms opened, not an amount of experience. GetTotalChestBarSize uses
// it as an index into the list of sizes.
int PlayerPreferences::GetChestBarSize() const {
    return Prefs().GetInt(totalChestBarSize, 0);
}

int PlayerPreferences::AddChestBarSize() {
    int value = ClampToInt(std::int64_t(GetChestBarSize()) + 1);
    Prefs().SetInt(totalChestBarSize, value);
    return value;
}

// Order in the text is significant, since the position is the number of rooms opened. On return
// the list holds at least one size, because DefaultBarSizes parses to seven; GetTotalChestBarSize
// relies on that for its last index.
void PlayerPreferences::CreateBarSizeProbability(const std::string& Indexes) {
    barSizeIndexes = ParseBarSizes(Indexes);
    if (barSizeIndexes.empty()) {
        tu::Log::Error("Chest bar sizes \"", Indexes, "\" hold no usable size; using ", DefaultBarSizes);
        barSizeIndexes = ParseBarSizes(DefaultBarSizes);
    }
}

int PlayerPreferences::GetTotalChestBarSize() {
    // The remote text is parsed again on each call, so a changed list takes effect at the next
    // question, and a bad entry is logged each time.
    CreateBarSizeProbability(PangolinConnection::GetBarSize());
    // The last size keeps applying once more rooms were opened than the list is long.
    int last = static_cast<int>(barSizeIndexes.size()) - 1;
    // With the default sizes, 0 rooms opened gives 10, 2 give 20, and 6 or more give 60.
    int index = std::clamp(GetChestBarSize(), 0, last);
    return barSizeIndexes[static_cast<size_t>(index)];
}

// Reaching the size exactly counts as full. This only compares: resetting the experience and
// counting the room are separate calls for the caller.
bool PlayerPreferences::CheckChest() {
    return GetChestExp() >= GetTotalChestBarSize();
}

// --- Flags, sound and language ------------------------------------------------------------------

bool PlayerPreferences::IsClaimCoinReady() const {
    // The stored flag is the reverse of the answer: 0, which is also what an absent key reads as,
    // means still ready, and SetClaimCoin stores 1 to end that. IsRateUsReady and SetRateUs work
    // the same way.
    return Prefs().GetInt(claimCoinString, 0) == 0;
}
void PlayerPreferences::SetClaimCoin() {
    Prefs().SetInt(claimCoinString, 1);
}
bool PlayerPreferences::IsRateUsReady() const {
    return Prefs().GetInt(rateUsString, 0) == 0;
}
void PlayerPreferences::SetRateUs() {
    Prefs().SetInt(rateUsString, 1);
}
bool PlayerPreferences::GetSound() const {
    // Sound is on until a choice is saved, and a stored value other than 1 reads as off.
    return Prefs().GetInt(soundString, 1) == 1;
}
void PlayerPreferences::SetSound(bool sound) {
    Prefs().SetInt(soundString, sound ? 1 : 0);
}
std::string PlayerPreferences::GetLanguage() const {
    return Prefs().GetString(languageString, "en");
}
void PlayerPreferences::SetLanguage(const std::string& language) {
    Prefs().SetString(languageString, language);
}

// --- Store badges ----------------------------------------------------------------------------------

bool PlayerPreferences::OpenCoinValueCrossed(float coin, float val, int openCoinValue) {
    // In double: a special page's price (the largest int) must not round onto a reachable balance.
    double before = coin, after = double(coin) + double(val), price = openCoinValue;
    // For a price of 100, going from 90 to 100 crosses it, while going from 100 to 150 does not,
    // as the page was affordable already. A spend can never cross, because `after` is then below
    // `before`.
    return before < price && price <= after;
}

void PlayerPreferences::CheckStoreExclamation(float coin, float val) {
    GameManager* gm = GameManager::Instance;
    Store* store = gm ? gm->Store.get() : nullptr;
    // While the store is open no badge is raised, and a price crossed during that time is not
    // remembered for later.
    if (!store || store->gameObject().activeInHierarchy()) return;
    for (const auto& page : store->mPages) {
        if (!page) continue;
        // Ownership is taken from the built cells' IsOpened, not from the saved lists. A page
        // without cells has nothing unowned and raises no badge.
        bool unowned = std::any_of(page->mItems.begin(), page->mItems.end(),
                                   [](const tu::Ref<Item>& cell) { return cell && !cell->IsOpened; });
        if (!unowned || !OpenCoinValueCrossed(coin, val, page->OpenCoinValue)) continue;
        if (gm->OpenStoreExclamation) gm->OpenStoreExclamation->SetActive(true);
        if (gm->OpenStoreExclamationTapToStart) gm->OpenStoreExclamationTapToStart->SetActive(true);
        // Both badges are shared by all pages, so the first match settles the matter.
        return;
    }
}

// --- Items not owned yet -----------------------------------------------------------------------

std::vector<AvailableItem> PlayerPreferences::GetAvailableItems(const InventoryItemList& pageItemList) {
    // The result follows catalogue order. The owned list is read once before the loop, which
    // avoids the parse that CheckItemByType would repeat for each item.
    std::vector<AvailableItem> out;
    std::vector<int> owned;
    switch (pageItemList.Name) {
        case PageName::ROPES:
            owned = GetMyRopeList().ropeList;
            break;
        case PageName::ENVIRONMENTS:
            owned = GetMyEnvironmentList().environmentList;
            break;
        case PageName::STICKS:
            owned = GetMyStickList().stickList;
            break;
    }
    for (const InventoryItem& item : pageItemList.itemList)
        if (std::find(owned.begin(), owned.end(), item.ItemID) == owned.end())
            out.push_back({pageItemList.Name, item.ItemID, item.itemIcon});
    return out;
}

std::vector<AvailableItem> PlayerPreferences::GetAvailableItems() {
    std::vector<AvailableItem> out;
    GameManager* gm = GameManager::Instance;
    // An empty result can therefore mean that everything is owned or that there is no store yet;
    // callers cannot tell the two apart.
    if (!gm || !gm->Store) return out;
    for (const InventoryItemList& page : gm->Store->Pages) {
        std::vector<AvailableItem> some = GetAvailableItems(page);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

// `pageId` is a position in the store's Pages, not a PageName value. A position out of range gives
// an empty list.
std::vector<AvailableItem> PlayerPreferences::GetAvailableItemsByType(int pageId) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->Store || pageId < 0 || pageId >= int(gm->Store->Pages.size())) return {};
    return GetAvailableItems(gm->Store->Pages[size_t(pageId)]);
}

// --- Save repair ---------------------------------------------------------------------------------

void PlayerPreferences::RepairCoin() {
    float coin = GetCoin();
    // isfinite is needed beside the sign test, since positive infinity would pass `coin >= 0`.
    if (std::isfinite(coin) && coin >= 0.0f) return;
    tu::Log::Warning("The stored coin balance ", coin, " is not a sound balance; it is set to 0");
    Prefs().SetFloat(coinString, 0.0f);
}

int PlayerPreferences::DefaultIDFor(PageName type) {
    return DefaultCurrent(type);
}

// Works on a copy of the list and writes it back only if something was dropped. With ropes [0, 3,
// 7] and a `known` that accepts only 3, it stores [0, 3] and logs 7; 0 stays because it is the
// free rope. A list that cannot be parsed at all comes back as just the free item, so nothing is
// dropped and its text is left alone.
void PlayerPreferences::RemoveUnknownItems(PageName type, const std::function<bool(int)>& known) {
    auto strip = [&](std::vector<int>& list) {
        std::vector<int> dropped;
        std::erase_if(list, [&](int id) {
            // The default is tested first, so `known` is not asked about it and cannot remove it.
            bool unknown = id != DefaultCurrent(type) && !known(id);
            if (unknown) dropped.push_back(id);
            return unknown;
        });
        return dropped;
    };
    std::vector<int> dropped;
    switch (type) {
        case PageName::ROPES: {
            RopesModel m = GetMyRopeList();
            dropped = strip(m.ropeList);
            if (!dropped.empty()) Prefs().SetString(ropeListString, m.ToJson());
            break;
        }
        case PageName::ENVIRONMENTS: {
            EnvironmentModel m = GetMyEnvironmentList();
            dropped = strip(m.environmentList);
            if (!dropped.empty()) Prefs().SetString(environmentListString, m.ToJson());
            break;
        }
        case PageName::STICKS: {
            SticksModel m = GetMyStickList();
            dropped = strip(m.stickList);
            if (!dropped.empty()) Prefs().SetString(stickListString, m.ToJson());
            break;
        }
    }
    if (dropped.empty()) return;
    std::string ids;
    for (int id : dropped) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    tu::Log::Warning("The owned ", PageNameToString(type), " list names ids no store page holds (", ids,
                     "); they are dropped");
}
