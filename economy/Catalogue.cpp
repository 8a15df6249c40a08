/*
 * Turns the JSON page files of a folder into the store catalogue and answers lookups in it.
 * LoadFolder reads the files in name order, ParseCataloguePage checks each one, and
 * AddCataloguePages sorts the results and drops those that clash. Inside the parser, small typed
 * readers carry the path of the field being read and throw on the first fault, so an error names
 * the exact place. ParseCataloguePage turns those exceptions into an error text, and a faulty file
 * costs only its own page.
 */
#include "economy/Catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/fs/Files.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/log/Log.h"

using nlohmann::json;

namespace {

// A page file is a few kilobytes; anything far larger is not a catalogue page.
constexpr size_t kMaxPageBytes = 1 << 20;

// Thrown only inside this file while one document is read, and turned into the file's error at the
// boundary: the game never sees an exception.
struct BadField {
    std::string what;
};

// Marked as never returning, so readers such as HexValue can end with this call and need no dummy
// return value.
[[noreturn]] void Fail(const std::string& what) {
    throw BadField{what};
}

// Null means the key is absent. A key written with a JSON null is still found, and the type check
// of its reader then refuses it.
const json* Optional(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// The error path is the parent path plus the key, such as Items[2].ItemID; at the top level, where
// the path is empty, it is the key alone.
const json& Field(const json& j, const char* key, const std::string& at) {
    if (!j.is_object()) Fail(at + " is not an object");
    const json* f = Optional(j, key);
    if (!f) Fail((at.empty() ? std::string(key) : at + "." + key) + " is missing");
    return *f;
}

std::string Join(const std::string& at, const char* key) {
    return at.empty() ? std::string(key) : at + "." + key;
}

// A number written with a decimal point, such as 1.0, is refused even though its value is whole.
int Int(const json& j, const std::string& at) {
    if (!j.is_number_integer()) Fail(at + " is not an integer");
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) Fail(at + " is out of range");
    return int(v);
}

float Number(const json& j, const std::string& at, float lo, float hi) {
    if (!j.is_number()) Fail(at + " is not a number");
    double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
        Fail(at + " is " + j.dump() + ", outside " + json(lo).dump() + " to " + json(hi).dump());
    return float(v);
}

// Only an absent key gives the fallback; a value that is present but wrong still fails the page.
// The fallback itself is not checked against the limits, so callers must pass one that fits.
float NumberOr(const json& j, const char* key, const std::string& at, float fallback, float lo, float hi) {
    const json* f = Optional(j, key);
    return f ? Number(*f, Join(at, key), lo, hi) : fallback;
}

std::string String(const json& j, const std::string& at) {
    if (!j.is_string()) Fail(at + " is not a string");
    return j.get<std::string>();
}

uint32_t HexValue(const json& j, const std::string& at) {
    std::string s = String(j, at);
    uint32_t v = 0;
    // Exactly seven characters are required, so the short form #fff is refused.
    if (s.size() == 7 && s[0] == '#') {
        auto [p, ec] = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
        // The end pointer must be checked as well: for #12g456 the conversion succeeds on 12 and
        // stops at the g, which would otherwise pass as a colour.
        if (ec == std::errc() && p == s.data() + 7) return v;
    }
    Fail(at + " \"" + s + "\" is not a colour written #rrggbb");
}

// For colours used in materials and palettes, with the conversion left to Material::FromHex. Icon
// colours go through ScreenColor instead.
glm::vec4 LinearColor(const json& j, const std::string& at) {
    return tu::Material::FromHex(HexValue(j, at));
}

// Scales the written bytes straight to 0 to 1 without going through the material conversion:
// #ff8000 gives 1.0, about 0.502, 0.0 and an alpha of 1.
glm::vec4 ScreenColor(const json& j, const std::string& at) {
    uint32_t v = HexValue(j, at);
    return {float((v >> 16) & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f,
            1.0f};
}

// A skin's surface: pattern, its second colour and the light-model knobs, as material properties.
tu::Material SurfaceMaterial(const json& j, const std::string& at, tu::Material::Shading shading) {
    if (!j.is_object()) Fail(at + " is not an object");
    tu::Material m;
    m.shading = shading;
    // Solid applies when the file names no pattern; an unknown name is an error rather than a
    // silent fallback to solid.
    tu::skin::Pattern pattern = tu::skin::Pattern::Solid;
    if (const json* p = Optional(j, "Pattern")) {
        std::string name = String(*p, at + ".Pattern");
        auto found = tu::skin::PatternFromName(name);
        if (!found)
            Fail(at + ".Pattern \"" + name +
                 "\" is not one of solid, stripes, bands, braid, twist, dots, grain");
        pattern = *found;
    }
    m.name = std::string(tu::skin::PatternName(pattern));
    m.SetFloat(tu::skin::kPattern, float(int(pattern)));
    m.SetFloat(tu::skin::kPatternScale, NumberOr(j, "Scale", at, 8.0f, 0.0f, 200.0f));
    m.SetFloat(tu::skin::kPatternTwist, NumberOr(j, "Twist", at, 0.0f, -20.0f, 20.0f));
    m.SetFloat(tu::skin::kPatternWidth, NumberOr(j, "Width", at, 0.5f, 0.0f, 1.0f));
    // White stands in when no second colour is given.
    glm::vec4 second(1.0f);
    if (const json* c = Optional(j, "Color")) second = LinearColor(*c, at + ".Color");
    // The alpha of the second colour carries the mix strength, replacing whatever LinearColor put
    // there. Its default depends on the pattern: 0 for solid, 0.6 for the others, so a named
    // pattern shows without an explicit Mix.
    second.a = NumberOr(j, "Mix", at, pattern == tu::skin::Pattern::Solid ? 0.0f : 0.6f, 0.0f, 1.0f);
    m.SetColor(tu::skin::kPatternColor, second);
    m.SetFloat(tu::skin::kMetallic, NumberOr(j, "Metallic", at, 0.0f, 0.0f, 1.0f));
    m.SetFloat(tu::skin::kGloss, NumberOr(j, "Gloss", at, 0.35f, 0.0f, 1.0f));
    m.SetFloat(tu::skin::kGlow, NumberOr(j, "Glow", at, 0.0f, 0.0f, 1.0f));
    // Without Base the material keeps its default colour.
    if (const json* base = Optional(j, "Base")) m.color = LinearColor(*base, at + ".Base");
    return m;
}

// All fields are required here, unlike in a surface, so an environment never ends up with a partly
// filled palette.
EnvironmentPalette Palette(const json& j, const std::string& at) {
    EnvironmentPalette p;
    p.skyTop = LinearColor(Field(j, "SkyTop", at), at + ".SkyTop");
    p.skyHorizon = LinearColor(Field(j, "SkyHorizon", at), at + ".SkyHorizon");
    p.floor = LinearColor(Field(j, "Floor", at), at + ".Floor");
    p.light = LinearColor(Field(j, "Light", at), at + ".Light");
    const json& ropes = Field(j, "RopeColors", at);
    // The count must be exact. The colours are then appended in file order, so a colour's place in
    // the array is its index.
    if (!ropes.is_array() || ropes.size() != 9) Fail(at + ".RopeColors is not an array of 9 colours");
    for (size_t i = 0; i < ropes.size(); ++i)
        p.ropeColors.push_back(LinearColor(ropes[i], at + ".RopeColors[" + std::to_string(i) + "]"));
    return p;
}

// Reads the fields common to all types, then those the page type asks for. The type comes from the
// page, not the item, so fields that belong to another type are simply not read.
InventoryItem Item(const json& j, PageName type, const std::string& at) {
    if (!j.is_object()) Fail(at + " is not an object");
    InventoryItem item;
    item.ItemID = Int(Field(j, "ItemID", at), at + ".ItemID");
    if (const json* n = Optional(j, "itemName")) item.itemName = String(*n, at + ".itemName");
    item.itemIcon = String(Field(j, "itemIcon", at), at + ".itemIcon");
    if (const json* c = Optional(j, "IconColor")) item.iconColor = ScreenColor(*c, at + ".IconColor");
    switch (type) {
        case PageName::ROPES: {
            const json* links = Optional(j, "RopeLinks");
            const json* tube = Optional(j, "RopeMaterial");
            // Exactly one of the two must be present: both is refused here, and neither is refused
            // in the last branch.
            if (links && tube)
                Fail(at + " has both RopeMaterial and RopeLinks; a rope skin is one or the other");
            if (links) {
                item.IsChain = true;
                item.LinkMaterial = SurfaceMaterial(*links, at + ".RopeLinks", tu::Material::Shading::Chain);
                if (const json* s = Optional(j, "LinkScale")) {
                    if (!s->is_array() || s->size() != 3)
                        Fail(at + ".LinkScale is not an array of 3 numbers");
                    for (int k = 0; k < 3; ++k)
                        item.LinkScale[k] =
                            Number((*s)[size_t(k)], at + ".LinkScale[" + std::to_string(k) + "]", 0.2f, 4.0f);
                }
                // The scale is stored in the material as well as in the item. This stands outside
                // the LinkScale test, so an item without that key passes on its default scale.
                item.LinkMaterial.SetColor(tu::skin::kLinkScale, glm::vec4(item.LinkScale, 0.0f));
            } else if (tube) {
                item.RopeMaterial = SurfaceMaterial(*tube, at + ".RopeMaterial", tu::Material::Shading::Rope);
            } else {
                Fail(at + " has neither RopeMaterial nor RopeLinks");
            }
            break;
        }
        case PageName::ENVIRONMENTS:
            // For this type the ItemID also serves as the environment index, so it has a range
            // that the other types do not need.
            if (item.ItemID < 0 || item.ItemID > 63)
                Fail(at + ".ItemID " + std::to_string(item.ItemID) +
                     " is not an environment index from 0 to 63");
            item.Environment = Palette(Field(j, "Environment", at), at + ".Environment");
            break;
        case PageName::STICKS:
            // A stick has this index in addition to its ItemID, and the two may differ.
            item.StickItemIndex = Int(Field(j, "StickItemIndex", at), at + ".StickItemIndex");
            if (item.StickItemIndex < 0 || item.StickItemIndex > 31)
                Fail(at + ".StickItemIndex " + std::to_string(item.StickItemIndex) + " is outside 0 to 31");
            item.StickMaterial = SurfaceMaterial(Field(j, "StickMaterial", at), at + ".StickMaterial",
                                                 tu::Material::Shading::Lit);
            break;
    }
    return item;
}

// Serves both a regular file, with an empty path, and each sub-page of a special one, with a path
// such as ItemList[1]. The name is read first because it decides how the items are parsed.
InventoryItemList Page(const json& j, const std::string& at) {
    InventoryItemList page;
    std::string name = String(Field(j, "Name", at), Join(at, "Name"));
    auto type = PageNameFromString(name);
    if (!type) Fail(Join(at, "Name") + " \"" + name + "\" is not ROPES, ENVIRONMENTS or STICKS");
    page.Name = *type;
    const json& events = Field(j, "PageEvent", at);
    if (!events.is_array()) Fail(Join(at, "PageEvent") + " is not an array of operation names");
    // Only the type of each entry is checked, so a mistyped operation name passes through here
    // unnoticed.
    for (size_t i = 0; i < events.size(); ++i)
        page.PageEvent.push_back(String(events[i], Join(at, "PageEvent") + "[" + std::to_string(i) + "]"));
    const json& items = Field(j, "Items", at);
    if (!items.is_array() || items.empty()) Fail(Join(at, "Items") + " is not a non-empty array");
    std::set<int> ids, stickIndexes;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string here = Join(at, "Items") + "[" + std::to_string(i) + "]";
        InventoryItem item = Item(items[i], page.Name, here);
        // insert reports false for an id already seen. This covers one page only; repeats across
        // pages are caught in AddCataloguePages.
        if (!ids.insert(item.ItemID).second)
            Fail(here + ".ItemID " + std::to_string(item.ItemID) + " appears twice on the page");
        page.itemList.push_back(std::move(item));
    }
    return page;
}

// Pairs each id with its page type, so a rope and a stick may both have id 3 without clashing.
void CollectIds(const InventoryItemList& page, std::vector<std::pair<PageName, int>>& out) {
    for (const InventoryItem& item : page.itemList) out.emplace_back(page.Name, item.ItemID);
}

}  // namespace

// Does not log or throw for bad content; the caller finds the fault in the error field. The
// presence of Special decides which of the two forms is expected.
CataloguePageFile ParseCataloguePage(std::string_view text, const std::string& fileName) {
    CataloguePageFile file;
    try {
        // The flags ask for exceptions on malformed text, which the second handler below catches,
        // and for comments in the JSON to be refused.
        json j = json::parse(text, nullptr, true, false);
        if (!j.is_object()) Fail("the document is not an object");
        file.Order = Int(Field(j, "Order", ""), "Order");
        if (const json* special = Optional(j, "Special")) {
            SpecialPageItems items;
            items.Title = String(*special, "Special");
            const json& list = Field(j, "ItemList", "");
            if (!list.is_array() || list.empty()) Fail("ItemList is not a non-empty array of pages");
            for (size_t i = 0; i < list.size(); ++i)
                items.ItemList.push_back(Page(list[i], "ItemList[" + std::to_string(i) + "]"));
            // Set only after every sub-page has parsed. If one fails, the exception skips this
            // line and no half-filled page is left behind.
            file.special = std::move(items);
        } else {
            file.page = Page(j, "");
        }
    } catch (const BadField& bad) {
        file.error = "Catalogue file \"" + fileName + "\": " + bad.what + "; the page is left out";
    } catch (const json::exception& e) {
        file.error =
            "Catalogue file \"" + fileName + "\" is not valid JSON (" + e.what() + "); the page is left out";
    }
    return file;
}

void AddCataloguePages(Catalogue& catalogue, std::vector<std::pair<std::string, CataloguePageFile>> files) {
    // The sort is stable, so files with the same Order keep their incoming order and the earlier
    // one wins below. From LoadFolder that means the first by file name.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        // Regular pages first, then special pages, each by Order.
        if (bool(a.second.special) != bool(b.second.special)) return !a.second.special;
        return a.second.Order < b.second.Order;
    });
    // Regular and special pages have separate number ranges, so one of each may use Order 0.
    std::set<std::pair<bool, int>> orders;
    std::set<std::pair<PageName, int>> taken;
    for (auto& [name, file] : files) {
        // A file that failed to parse is skipped before it can claim an Order or an id.
        if (!file.error.empty()) {
            tu::Log::Error(file.error);
            continue;
        }
        if (!orders.insert({bool(file.special), file.Order}).second) {
            tu::Log::Error("Catalogue file \"", name, "\": Order ", file.Order,
                           " is already taken by another page; the page is left out");
            continue;
        }
        std::vector<std::pair<PageName, int>> ids;
        if (file.page) CollectIds(*file.page, ids);
        if (file.special)
            for (const InventoryItemList& p : file.special->ItemList) CollectIds(p, ids);
        auto clash =
            std::find_if(ids.begin(), ids.end(), [&](const auto& id) { return taken.count(id) > 0; });
        if (clash == ids.end()) {
            // A set drops repeats, so a smaller size reveals them: two sub-pages that both hold
            // rope 5 give two ids but a set of one.
            std::set<std::pair<PageName, int>> within(ids.begin(), ids.end());
            if (within.size() != ids.size()) clash = ids.begin();  // repeated between its own sub-pages
        }
        if (clash != ids.end()) {
            tu::Log::Error("Catalogue file \"", name, "\": ItemID ", clash->second, " of a ",
                           PageNameToString(clash->first),
                           " item is used by another page or sub-page; the page is left out");
            continue;
        }
        // Ids are recorded only once the whole file has passed, so a file refused for a clash does
        // not block the ids of later ones.
        taken.insert(ids.begin(), ids.end());
        if (file.page) catalogue.Pages.push_back(std::move(*file.page));
        if (file.special) catalogue.SpecialPages.push_back(std::move(*file.special));
    }
}

// Never fails outright: an unreadable folder gives an empty catalogue, and an unreadable file is
// logged and skipped.
Catalogue Catalogue::LoadFolder(const std::filesystem::path& folder) {
    Catalogue catalogue;
    std::error_code ec;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") paths.push_back(entry.path());
    // If the folder could not be opened, the loop above ran zero times, so the error can be tested
    // after it.
    if (ec) {
        tu::Log::Error("The store catalogue folder ", folder.string(), " cannot be read (", ec.message(),
                       "); the store is empty");
        return catalogue;
    }
    // Directory iteration has no defined order. Sorting makes the winner of a clash the same on
    // every machine.
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, CataloguePageFile>> files;
    for (const auto& path : paths) {
        std::string name = path.filename().string();
        tu::files::ReadResult read = tu::files::ReadCapped(path, kMaxPageBytes);
        if (!read) {
            tu::Log::Error("Catalogue file \"", name, "\" cannot be read (", read.error,
                           "); the page is left out");
            continue;
        }
        files.emplace_back(name, ParseCataloguePage(read.text, name));
    }
    AddCataloguePages(catalogue, std::move(files));
    // Special pages alone still trigger this warning, since they do not count as regular ones.
    if (catalogue.Pages.empty()) tu::Log::Warning("The store catalogue has no regular page");
    return catalogue;
}

// The result points into the catalogue's own vectors, so it must not be kept after pages are added
// or the catalogue is destroyed. Pages loaded through AddCataloguePages hold at most one match.
const InventoryItem* Catalogue::Find(PageName type, int itemID) const {
    auto in = [&](const InventoryItemList& page) -> const InventoryItem* {
        if (page.Name != type) return nullptr;
        for (const InventoryItem& item : page.itemList)
            if (item.ItemID == itemID) return &item;
        return nullptr;
    };
    for (const InventoryItemList& page : Pages)
        if (const InventoryItem* item = in(page)) return item;
    for (const SpecialPageItems& special : SpecialPages)
        for (const InventoryItemList& page : special.ItemList)
            if (const InventoryItem* item = in(page)) return item;
    return nullptr;
}

// Pages are stored in sorted order, so for a loaded catalogue this is the page of that type with
// the lowest Order.
const InventoryItemList* Catalogue::FirstPage(PageName type) const {
    for (const InventoryItemList& page : Pages)
        if (page.Name == type) return &page;
    return nullptr;
}

// The order of the arguments does not matter and alpha is ignored. White on black gives 1.05 /
// 0.05 = 21, and two equal colours give 1. Pass colours from LinearColor, not ScreenColor, because
// the weights apply to linear values.
float ContrastRatio(glm::vec4 a, glm::vec4 b) {
    auto luminance = [](glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
