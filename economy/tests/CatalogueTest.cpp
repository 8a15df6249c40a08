/*
 * Checks how catalogue pages are read, merged and loaded, and the contrast measure for rope
 * colours. ParseCataloguePage takes text and hands back either a page or an error, so those tests
 * read the result itself. The merge and shipped-folder tests look at the log as well, so they hold
 * a LogCapture, made before the calls it is to hear. Only the shipped-catalogue test reads the
 * disk, under TWISTUP_ASSETS_DIR.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "economy/Catalogue.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/log/Log.h"

namespace {

// Used by two tests. The merge test builds its clashes on this text's rope id 8 and Order 0, so a
// change to either has to be made there too.
const char* kGoodRopes = R"({"Name": "ROPES", "Order": 0, "PageEvent": ["SetRopeActive"], "Items": [
    {"ItemID": 0, "itemName": "Classic", "itemIcon": "emoji:1F9F6", "RopeMaterial": {"Pattern": "solid"}},
    {"ItemID": 8, "itemName": "Chain", "itemIcon": "emoji:26D3", "RopeLinks": {"Metallic": 0.8}, "LinkScale": [1, 1.2, 1]}
]})";

TEST(Catalogue, ReadsTubeAndChainSkinsIntoMaterials) {
    CataloguePageFile f = ParseCataloguePage(kGoodRopes, "ropes.json");
    ASSERT_TRUE(f.error.empty()) << f.error;
    ASSERT_TRUE(f.page);
    // The ASSERT lines stop the test before itemList is indexed below, where an EXPECT would go
    // on.
    ASSERT_EQ(f.page->itemList.size(), 2u);
    const InventoryItem& tube = f.page->itemList[0];
    EXPECT_FALSE(tube.IsChain);
    EXPECT_EQ(tube.RopeMaterial.shading, tu::Material::Shading::Rope);
    // A pattern that was never set reads as the fallback, -1, and fails the comparison instead of
    // matching by a default value.
    EXPECT_EQ(tube.RopeMaterial.GetFloat(tu::skin::kPattern, -1), float(tu::skin::Pattern::Solid));
    const InventoryItem& chain = f.page->itemList[1];
    EXPECT_TRUE(chain.IsChain);
    EXPECT_FLOAT_EQ(chain.LinkScale.y, 1.2f);
    EXPECT_FLOAT_EQ(chain.LinkMaterial.GetFloat(tu::skin::kMetallic), 0.8f);
}

// Each broken file is refused whole, and the message names the file and the field at fault.
TEST(Catalogue, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // Some inputs hold a second fault, and the listed one must still be named: the page without
    // Order also has empty Items, HATS has an empty item, and "#fff" stands beside empty
    // RopeColors. The last case checks that a fault inside a special page gives the full path,
    // from ItemList[0] down to Mix.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "not an object"},
        {R"({"Name": "ROPES", "PageEvent": [], "Items": []})", "Order is missing"},
        {R"({"Name": "HATS", "Order": 0, "PageEvent": [], "Items": [{}]})", "Name \"HATS\""},
        {R"({"Name": "ROPES", "Order": 0, "PageEvent": [], "Items": []})", "Items is not a non-empty array"},
        {R"({"Name": "ROPES", "Order": 0, "PageEvent": [], "Items": [{"itemIcon": "x", "RopeMaterial": {}}]})",
         "Items[0].ItemID is missing"},
        {R"({"Name": "ROPES", "Order": 0, "PageEvent": [], "Items": [{"ItemID": 1, "itemIcon": "x"}]})",
         "Items[0] has neither RopeMaterial nor RopeLinks"},
        {R"({"Name": "ROPES", "Order": 0, "PageEvent": [], "Items": [{"ItemID": 1, "itemIcon": "x",
            "RopeMaterial": {"Pattern": "zigzag"}}]})",
         "Items[0].RopeMaterial.Pattern \"zigzag\""},
        {R"({"Name": "ROPES", "Order": 0, "PageEvent": [], "Items": [{"ItemID": 1, "itemIcon": "x",
            "RopeMaterial": {"Gloss": 3}}]})",
         "Items[0].RopeMaterial.Gloss is 3"},
        {R"({"Name": "ROPES", "Order": 0, "PageEvent": [], "Items": [
            {"ItemID": 1, "itemIcon": "x", "RopeMaterial": {}}, {"ItemID": 1, "itemIcon": "y", "RopeMaterial": {}}]})",
         "Items[1].ItemID 1 appears twice"},
        {R"({"Name": "ENVIRONMENTS", "Order": 1, "PageEvent": [], "Items": [{"ItemID": 5, "itemIcon": "x",
            "Environment": {"SkyTop": "#fff", "SkyHorizon": "#ffffff", "Floor": "#ffffff", "Light": "#ffffff",
            "RopeColors": []}}]})",
         "Items[0].Environment.SkyTop \"#fff\" is not a colour"},
        {R"({"Name": "ENVIRONMENTS", "Order": 1, "PageEvent": [], "Items": [{"ItemID": 5, "itemIcon": "x",
            "Environment": {"SkyTop": "#ffffff", "SkyHorizon": "#ffffff", "Floor": "#ffffff", "Light": "#ffffff",
            "RopeColors": ["#000000"]}}]})",
         "Items[0].Environment.RopeColors is not an array of 9"},
        {R"({"Name": "ENVIRONMENTS", "Order": 1, "PageEvent": [], "Items": [{"ItemID": 99, "itemIcon": "x"}]})",
         "Items[0].ItemID 99 is not an environment index"},
        {R"({"Name": "STICKS", "Order": 2, "PageEvent": [], "Items": [{"ItemID": 113, "itemIcon": "x",
            "StickItemIndex": 0}]})",
         "Items[0].StickMaterial is missing"},
        {R"({"Special": "Daily", "Order": 0, "ItemList": [{"Name": "ROPES", "PageEvent": [], "Items": [
            {"ItemID": 20, "itemIcon": "x", "RopeMaterial": {"Mix": "lots"}}]}]})",
         "ItemList[0].Items[0].RopeMaterial.Mix is not a number"},
    };
    for (const Case& c : cases) {
        CataloguePageFile f = ParseCataloguePage(c.text, "page.json");
        // Neither kind of page may come back with an error, so a half-read page cannot slip
        // through.
        EXPECT_FALSE(f.page || f.special) << c.text;
        EXPECT_NE(f.error.find("\"page.json\""), std::string::npos) << f.error;
        EXPECT_NE(f.error.find(c.field), std::string::npos) << "wanted \"" << c.field << "\" in: " << f.error;
    }
}

// Four files go in and one page comes out: broken.json does not parse, more.json repeats rope id
// 8, and twin.json repeats Order 0 though its stick id 113 is free. Each refusal must be logged
// under its file's name.
TEST(Catalogue, ABadFileLeavesOnlyItsPageOutAndClashesAreRefused) {
    tu::LogCapture log;
    Catalogue catalogue;
    std::vector<std::pair<std::string, CataloguePageFile>> files;
    files.emplace_back("broken.json", ParseCataloguePage("{ nope", "broken.json"));
    files.emplace_back("ropes.json", ParseCataloguePage(kGoodRopes, "ropes.json"));
    // Same rope id 8 on a second page: the later page is refused, the first kept.
    files.emplace_back("more.json", ParseCataloguePage(R"({"Name": "ROPES", "Order": 5, "PageEvent": [],
        "Items": [{"ItemID": 8, "itemIcon": "x", "RopeMaterial": {}}]})",
                                                       "more.json"));
    // Same Order as ropes.json.
    files.emplace_back("twin.json", ParseCataloguePage(R"({"Name": "STICKS", "Order": 0, "PageEvent": [],
        "Items": [{"ItemID": 113, "itemIcon": "x", "StickItemIndex": 0, "StickMaterial": {}}]})",
                                                       "twin.json"));
    AddCataloguePages(catalogue, std::move(files));
    ASSERT_EQ(catalogue.Pages.size(), 1u);
    EXPECT_EQ(catalogue.Pages[0].Name, PageName::ROPES);
    EXPECT_TRUE(log.Contains("\"broken.json\""));
    EXPECT_TRUE(log.Contains("\"more.json\": ItemID 8"));
    EXPECT_TRUE(log.Contains("\"twin.json\": Order 0"));
}

// The shipped catalogue: every page reads, and it holds what the store promises.
TEST(Catalogue, ShippedCatalogueIsWholeAndEveryRopeColourStandsOffItsFloor) {
    tu::LogCapture log;
    Catalogue c = Catalogue::LoadFolder(std::filesystem::path(TWISTUP_ASSETS_DIR) / "catalogue");
    EXPECT_EQ(log.Count(""), 0u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    // The fixed indexes below depend on this count and on the order checked next.
    ASSERT_EQ(c.Pages.size(), 3u);
    EXPECT_EQ(c.Pages[0].Name, PageName::ROPES);
    EXPECT_EQ(c.Pages[1].Name, PageName::ENVIRONMENTS);
    EXPECT_EQ(c.Pages[2].Name, PageName::STICKS);
    ASSERT_EQ(c.SpecialPages.size(), 1u);

    const InventoryItemList& ropes = c.Pages[0];
    EXPECT_GE(ropes.itemList.size(), 12u);
    std::set<int> patterns;
    int chains = 0, metallic = 0;
    for (const InventoryItem& item : ropes.itemList) {
        // Chains carry their look in LinkMaterial, so their RopeMaterial is left out of the
        // pattern and metallic counts.
        if (item.IsChain) {
            ++chains;
            continue;
        }
        patterns.insert(int(item.RopeMaterial.GetFloat(tu::skin::kPattern)));
        if (item.RopeMaterial.GetFloat(tu::skin::kMetallic) >= 0.5f) ++metallic;
    }
    EXPECT_GE(chains, 2);
    EXPECT_GE(metallic, 1);
    for (auto p : {tu::skin::Pattern::Solid, tu::skin::Pattern::Stripes, tu::skin::Pattern::Braid})
        EXPECT_TRUE(patterns.count(int(p))) << tu::skin::PatternName(p);

    const InventoryItemList& environments = c.Pages[1];
    EXPECT_GE(environments.itemList.size(), 6u);
    EXPECT_EQ(environments.itemList[0].ItemID, 5) << "the beach, the free environment, comes first";
    // Each rope colour is measured against the floor of its own environment. If the floor has
    // luminance 0.05, the rope needs at least 0.25, since (0.25 + 0.05) / (0.05 + 0.05) = 3.
    for (const InventoryItem& env : environments.itemList)
        for (size_t i = 0; i < env.Environment.ropeColors.size(); ++i)
            EXPECT_GE(ContrastRatio(env.Environment.ropeColors[i], env.Environment.floor), 3.0f)
                << env.itemName << " rope colour " << i;

    EXPECT_GE(c.Pages[2].itemList.size(), 6u);
    // Dropping any of these three ids from the shipped files fails the test, whatever else their
    // pages hold.
    EXPECT_NE(c.Find(PageName::ROPES, 0), nullptr);
    EXPECT_NE(c.Find(PageName::STICKS, 113), nullptr);
    EXPECT_NE(c.Find(PageName::ENVIRONMENTS, 5), nullptr);
}

TEST(Catalogue, ContrastRatioFollowsTheWcagFormula) {
    // Black has luminance 0 and white 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The darker
    // colour is passed first, and the result still has to be 21, not 1/21.
    EXPECT_NEAR(ContrastRatio(glm::vec4(0, 0, 0, 1), glm::vec4(1, 1, 1, 1)), 21.0f, 1e-4f);
    // Equal colours give 1.05 / 1.05 = 1, the lowest ratio there is.
    EXPECT_NEAR(ContrastRatio(glm::vec4(1), glm::vec4(1)), 1.0f, 1e-6f);
}

}  // namespace
