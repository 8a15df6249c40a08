// The remote configuration: the --remote-config file (checked whole) and the service's configuration
// text as the client stores and reads it, with every typed getter.
#include <cstdint>
#include <string>

#include "analytics/RemoteConfig.h"
#include "fuzz/FuzzFiles.h"
#include "platform/log/Log.h"
#include "services/RemoteConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        tu::Log::SetLevel(tu::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    RemoteConfigFile::Result r = RemoteConfigFile::Read(fuzz::WriteInput("remote.json", data, size));
    pangolin::RemoteConfig& config = pangolin::RemoteConfig::GetInstance();
    config.Clear();
    config.Init(r.ok ? r.configResponse : std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, value] : config.variables) {
        (void)config.GetInt(key, 0);
        (void)config.GetLong(key, 0);
        (void)config.GetBool(key, false);
        (void)config.GetFloat(key, 0.0f);
        (void)config.GetDouble(key, 0.0);
    }
    return 0;
}
