#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kLocale = fs::path(TWISTUP_ASSETS_DIR) / "locale";

json Read(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

std::map<std::string, json> Tables() {
    std::map<std::string, json> tables;
    for (auto& entry : fs::directory_iterator(kLocale))
        if (entry.path().extension() == ".json") tables[entry.path().stem().string()] = Read(entry.path());
    return tables;
}

// The slots code fills in a phrase ("{n}"); a translation must keep each, wherever its grammar puts it.
std::vector<std::string> Slots(const std::string& phrase) {
    std::vector<std::string> slots;
    for (size_t open = phrase.find('{'); open != std::string::npos; open = phrase.find('{', open + 1)) {
        const size_t close = phrase.find('}', open);
        if (close == std::string::npos) break;
        slots.push_back(phrase.substr(open, close - open + 1));
    }
    return slots;
}

}  // namespace

// Every offered language speaks every phrase the game shows: a key added to English and forgotten in
// one table fails here, naming the table and the key, and so does a translation that drops a slot.
TEST(PhraseTables, EveryTableHasEveryEnglishKeyAndNothingEmpty) {
    auto tables = Tables();
    ASSERT_TRUE(tables.count("en"));
    const json& english = tables["en"]["phrases"];
    ASSERT_TRUE(english.is_object());
    ASSERT_GT(english.size(), 30u);
    for (const char* code : {"en", "de", "fr", "es", "pt", "it", "tr", "ru", "ar", "ja", "ko", "zh"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(tables.count(code)) << "no phrase table";
        const json& t = tables[code];
        ASSERT_FALSE(t.is_discarded());
        EXPECT_EQ(t.value("code", ""), code) << "the file's code names another language";
        EXPECT_FALSE(t.value("name", "").empty());
        const json& phrases = t["phrases"];
        ASSERT_TRUE(phrases.is_object());
        for (auto& [key, value] : english.items()) {
            auto it = phrases.find(key);
            ASSERT_NE(it, phrases.end()) << "missing \"" << key << "\"";
            ASSERT_TRUE(it->is_string()) << key;
            EXPECT_FALSE(it->get<std::string>().empty()) << key;
            for (const std::string& slot : Slots(value.get<std::string>()))
                EXPECT_NE(it->get<std::string>().find(slot), std::string::npos)
                    << key << " lost its slot " << slot;
        }
        for (auto& [key, value] : phrases.items())
            EXPECT_TRUE(english.contains(key)) << "unknown \"" << key << "\"";
    }
}

// Labels find their phrase from the English caption, so two keys must not share an English text, and a
// translated table that merely copies English is a forgotten translation (brand names aside).
TEST(PhraseTables, EnglishPhrasesAreUniqueAndOtherTablesAreTranslated) {
    auto tables = Tables();
    const json& english = tables["en"]["phrases"];
    std::set<std::string> seen;
    for (auto& [key, value] : english.items())
        EXPECT_TRUE(seen.insert(value.get<std::string>()).second) << "\"" << value << "\" is used twice";
    for (auto& [code, t] : tables) {
        if (code == "en") continue;
        int same = 0;
        for (auto& [key, value] : english.items())
            if (t["phrases"].value(key, "") == value.get<std::string>()) ++same;
        // Shared words ("Gold", "Zebra", the title) are fine; most of a table being English is not.
        EXPECT_LT(same, int(english.size()) / 5) << code;
    }
}
