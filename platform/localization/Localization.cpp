/*
 * Loads phrase tables and looks phrases up in the current language. LoadFolder checks each JSON
 * file and passes its content to AddLanguage, which registers the language, stores the table under
 * its name and, for English, rebuilds the reverse index that KeyOfEnglish reads. Translate tries
 * the current table, then the English one, then returns the key. Adding a table raises the
 * revision as well as switching language does, so texts built earlier can be recognised as stale.
 */
#include "platform/localization/Localization.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"

namespace tu {

namespace {
constexpr const char* kFallbackLanguage = "English";
constexpr size_t kMaxPhraseFileBytes = 1 << 20;
}  // namespace

int Localization::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::Warning("Localization: no phrase folder at ", folder.string());
        return 0;
    }
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified. Sorting fixes the order of the language list and, when two
    // files carry the same name, which one wins: the later path.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (auto& file : files) {
        files::ReadResult read = files::ReadCapped(file, kMaxPhraseFileBytes);
        if (!read) {
            Log::Error("Localization: ", file.string(), " ", read.error, "; skipped");
            continue;
        }
        // The last argument turns exceptions off, so a syntax error yields a discarded value,
        // which is tested next.
        nlohmann::json j = nlohmann::json::parse(read.text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Error("Localization: ", file.string(), " is not a JSON object; skipped");
            continue;
        }
        auto name = j.find("name");
        auto code = j.find("code");
        auto phrases = j.find("phrases");
        // Evaluated left to right, so each entry is read only after it was found. The name must
        // not be empty because the tables are stored under it.
        if (name == j.end() || !name->is_string() || name->get<std::string>().empty() || code == j.end() ||
            !code->is_string() || phrases == j.end() || !phrases->is_object()) {
            Log::Error("Localization: ", file.string(),
                       " needs \"name\", \"code\" and a \"phrases\" object; skipped");
            continue;
        }
        std::unordered_map<std::string, std::string> table;
        for (auto it = phrases->begin(); it != phrases->end(); ++it) {
            if (it.value().is_string())
                table[it.key()] = it.value().get<std::string>();
            else
                Log::Warning("Localization: ", file.string(), ": phrase \"", it.key(),
                             "\" is not a string; skipped");
        }
        AddLanguage({name->get<std::string>(), code->get<std::string>()}, std::move(table));
        ++loaded;
    }
    return loaded;
}

void Localization::AddLanguage(const Language& language,
                               std::unordered_map<std::string, std::string> phrases) {
    // Matched by name alone: adding a known language again keeps its place in the list but may
    // change its code.
    auto it = std::find_if(mLanguages.begin(), mLanguages.end(),
                           [&](const Language& l) { return l.name == language.name; });
    if (it == mLanguages.end())
        mLanguages.push_back(language);
    else
        *it = language;
    // Has to run before phrases is moved into mTables below. Clearing first drops keys that only
    // the replaced English table had.
    if (language.name == kFallbackLanguage) {
        mKeyOfEnglish.clear();
        // The smallest key wins when two share a phrase, so the choice does not depend on hashing.
        for (auto& [key, phrase] : phrases) {
            auto [it, added] = mKeyOfEnglish.emplace(phrase, key);
            // If "ok" and "accept" both read "OK", "accept" is kept whichever is visited first.
            if (!added && key < it->second) it->second = key;
        }
    }
    mTables[language.name] = std::move(phrases);
    ++mRevision;
}

const Localization::Language* Localization::FindLanguage(std::string_view nameOrCode) const {
    for (auto& l : mLanguages)
        if (l.name == nameOrCode || l.code == nameOrCode) return &l;
    return nullptr;
}

bool Localization::SetCurrentLanguage(std::string_view nameOrCode) {
    const Language* l = FindLanguage(nameOrCode);
    if (!l) {
        Log::Warning("Localization: unknown language \"", std::string(nameOrCode), "\"; keeping ", mCurrent);
        return false;
    }
    // Choosing the current language again leaves the revision alone, so no text is refreshed for
    // nothing.
    if (mCurrent != l->name) ++mRevision;
    mCurrent = l->name;
    return true;
}

std::string Localization::CultureCode() const {
    const Language* l = FindLanguage(mCurrent);
    // The current language starts as "English" even before any table is added; until then there is
    // no entry to take a code from.
    return l ? l->code : std::string("en");
}

std::string Localization::Translate(std::string_view key) const {
    for (const char* language : {mCurrent.c_str(), kFallbackLanguage}) {
        auto table = mTables.find(language);
        if (table == mTables.end()) continue;
        auto phrase = table->second.find(std::string(key));
        if (phrase == table->second.end()) continue;
        // True only on the second pass with another language current. emplace reports whether the
        // pair is new, which limits the warning to one per language and key.
        if (language != mCurrent && mReportedMissing.emplace(mCurrent, std::string(key)).second)
            Log::Warning("Localization: ", mCurrent, " has no phrase \"", std::string(key),
                         "\"; showing the English one");
        return phrase->second;
    }
    if (mReportedMissing.emplace(mCurrent, std::string(key)).second)
        Log::Warning("Localization: no phrase \"", std::string(key), "\" in ", mCurrent, " or English");
    return std::string(key);
}

std::string Localization::KeyOfEnglish(std::string_view english) const {
    if (english.empty()) return {};
    auto it = mKeyOfEnglish.find(std::string(english));
    return it == mKeyOfEnglish.end() ? std::string() : it->second;
}

// Looks at the current table alone, so it can be false for a key that Translate still shows in
// English.
bool Localization::HasPhrase(std::string_view key) const {
    auto table = mTables.find(mCurrent);
    return table != mTables.end() && table->second.count(std::string(key)) > 0;
}

Localization& Localization::Main() {
    static Localization instance;
    return instance;
}

}  // namespace tu
