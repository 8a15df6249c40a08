// The maker's settings file (hosts, game id and secret), read as at start-up.
#include <cstdint>

#include "fuzz/FuzzFiles.h"
#include "platform/log/Log.h"
#include "platform/settings/MakerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        tu::Log::SetLevel(tu::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    fuzz::WriteInput(tu::settings::kSettingsFileName, data, size);
    tu::settings::MakerSettings s = tu::settings::LoadMakerSettings(fuzz::Scratch(), nullptr);
    (void)tu::settings::Describe(s);
    return 0;
}
