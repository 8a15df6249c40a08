#pragma once
// The store catalogue, read from one JSON file per page (assets/catalogue/*.json) at start-up and
// validated like the levels: a file that cannot be read whole is logged with the field at fault and
// its page left out; the game goes on with the others.
//
// A regular page file:
//   {"Name": "ROPES", "Order": 0, "PageEvent": ["SetRopeActive"], "Items": [ item, ... ]}
// A special page (items only daily rewards give) holds several such pages side by side:
//   {"Special": "Daily Rewards", "Order": 3, "ItemList": [ page, ... ]}
// Pages are shown in Order, regular pages first. Item ids are unique within their page type across
// the whole catalogue: the owned lists of the player's save store them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/InventoryItem.h"

struct Catalogue {
    std::vector<InventoryItemList> Pages;        // regular pages, in tab order
    std::vector<SpecialPageItems> SpecialPages;  // after the regular ones

    // The first item of that type and id on any page, regular or special; null when none.
    const InventoryItem* Find(PageName type, int itemID) const;
    // The first regular page of that type; null when none.
    const InventoryItemList* FirstPage(PageName type) const;

    // Reads every *.json file of the folder (in name order, then by each page's Order).
    static Catalogue LoadFolder(const std::filesystem::path& folder);
};

// One parsed page file: exactly one of the two is set, or `error` says what is wrong and where.
struct CataloguePageFile {
    int Order = 0;
    std::optional<InventoryItemList> page;
    std::optional<SpecialPageItems> special;
    std::string error;
};

// Parses one page file's text; `fileName` only names it in the error.
CataloguePageFile ParseCataloguePage(std::string_view text, const std::string& fileName);

// Adds parsed files to a catalogue in Order, leaving out (with a log line) a file whose Order or
// item ids clash with a file already taken.
void AddCataloguePages(Catalogue& catalogue, std::vector<std::pair<std::string, CataloguePageFile>> files);

// WCAG contrast ratio of two linear colours (1 to 21).
float ContrastRatio(glm::vec4 a, glm::vec4 b);
