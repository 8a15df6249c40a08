/*
 * Turns a local JSON file into remote configuration in two stages: Read checks the structure and
 * builds a response text, and Load passes that text to the RemoteConfig singleton only if every
 * check passed. The first failed check ends Read through Fail, whose Result keeps ok at false, so
 * nothing from a half-valid file reaches the client.
 */
#include "services/RemoteConfigFile.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "analytics/RemoteConfig.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"

namespace {

RemoteConfigFile::Result Fail(const std::filesystem::path& file, const std::string& why) {
    RemoteConfigFile::Result r;
    r.error = "Remote configuration file " + file.string() + ": " + why;
    return r;
}

}  // namespace

RemoteConfigFile::Result RemoteConfigFile::Read(const std::filesystem::path& file) {
    tu::files::ReadResult read = tu::files::ReadCapped(file, kMaxBytes);
    if (!read) return Fail(file, read.error);
    const std::string* text = &read.text;

    // With exceptions turned off by the last argument, bad text yields a discarded value that has
    // to be tested before use.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) return Fail(file, "is not valid JSON");
    if (!j.is_object())
        return Fail(file,
                    "must be a JSON object {\"tag\": ..., \"data\": {\"keys\": [...], \"values\": [...]}}");

    // A missing or null tag keeps this default, while a tag of another type, such as 5, is
    // refused.
    std::string tag = "NO_TAG";
    if (auto t = j.find("tag"); t != j.end() && !t->is_null()) {
        if (!t->is_string()) return Fail(file, "\"tag\" must be a text");
        tag = t->get<std::string>();
    }
    auto data = j.find("data");
    if (data == j.end() || !data->is_object())
        return Fail(file, "needs a \"data\" object with \"keys\" and \"values\"");
    auto keys = data->find("keys");
    auto values = data->find("values");
    if (keys == data->end() || !keys->is_array()) return Fail(file, "\"data.keys\" must be a list of texts");
    if (values == data->end() || !values->is_array())
        return Fail(file, "\"data.values\" must be a list of texts");
    // Keys and values pair up by index, so 3 keys with 2 values would leave the last key without a
    // value.
    if (keys->size() != values->size())
        return Fail(file, "has " + std::to_string(keys->size()) + " keys but " +
                              std::to_string(values->size()) + " values");
    for (size_t i = 0; i < keys->size(); ++i) {
        if (!(*keys)[i].is_string() || (*keys)[i].get_ref<const std::string&>().empty())
            return Fail(file, "key " + std::to_string(i) + " must be a non-empty text");
        // Numbers and booleans are refused too: a bare 30 fails, and the message shows it as "30"
        // to copy.
        if (!(*values)[i].is_string())
            return Fail(file, "the value of \"" + (*keys)[i].get<std::string>() +
                                  "\" must be a text (write \"" + (*values)[i].dump() + "\" in quotes)");
    }

    Result r;
    r.ok = true;
    r.tag = tag;
    r.keys = keys->size();
    // Rebuilt from the checked parts, so extra members in the file are dropped and a defaulted tag
    // is written out.
    r.configResponse = nlohmann::json{{"tag", tag}, {"data", {{"keys", *keys}, {"values", *values}}}}.dump();
    return r;
}

bool RemoteConfigFile::Load(const std::filesystem::path& file) {
    Result r = Read(file);
    if (!r.ok) {
        tu::Log::Error(r.error, "; starting with the built-in defaults");
        return false;
    }
    // Init can still refuse a text that passed Read, so its result decides what Load returns.
    if (!pangolin::RemoteConfig::GetInstance().Init(r.configResponse)) {
        tu::Log::Error("Remote configuration file ", file.string(),
                       " was not applied; starting with the built-in defaults");
        return false;
    }
    tu::Log::Info("Remote configuration from ", file.string(), ": ", r.keys, " keys, tag \"", r.tag, "\"");
    return true;
}
