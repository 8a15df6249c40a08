#pragma once
// The interface language: the known languages (a name and a culture code each), the current one,
// and phrase lookup by key from per-language tables in assets/locale/<code>.json:
//   {"name": "English", "code": "en", "phrases": {"key": "text", ...}}
// A missing phrase falls back to the English table (logged once per language and key), then to the
// key itself, so a screen never shows an empty label.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tu {

class Localization {
public:
    struct Language {
        std::string name;
        std::string code;
    };

    // Reads every *.json of the folder; bad files are logged and skipped. Returns the number loaded.
    int LoadFolder(const std::filesystem::path& folder);
    // Adds or replaces one table (tests and tools).
    void AddLanguage(const Language& language, std::unordered_map<std::string, std::string> phrases);

    const std::vector<Language>& Languages() const { return mLanguages; }
    const std::string& CurrentLanguage() const { return mCurrent; }
    // By name ("English") or code ("en"); false, and nothing changes, for an unknown language.
    bool SetCurrentLanguage(std::string_view nameOrCode);
    std::string CultureCode() const;

    std::string Translate(std::string_view key) const;
    bool HasPhrase(std::string_view key) const;
    // The key whose English phrase is exactly `english`, or empty: lets a screen built with English
    // captions find what to translate.
    std::string KeyOfEnglish(std::string_view english) const;
    // Grows by one on every change of language, so texts can tell cheaply that they are stale.
    int Revision() const { return mRevision; }

    static Localization& Main();

private:
    const Language* FindLanguage(std::string_view nameOrCode) const;
    std::vector<Language> mLanguages;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> mTables;  // by name
    std::string mCurrent = "English";
    int mRevision = 0;
    std::unordered_map<std::string, std::string> mKeyOfEnglish;              // English phrase -> key
    mutable std::set<std::pair<std::string, std::string>> mReportedMissing;  // (language, key)
};

}  // namespace tu
