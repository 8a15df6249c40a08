#pragma once
// What the client reports about the application and the device it runs on.
#include <cstdint>
#include <string>

namespace pangolin {

struct DeviceInfo {
    std::string bundle = "com.taviro.twistup3d";
    std::string appVersion;
    std::string buildNumber;
    std::string osVersion;
    std::string deviceModel;
    std::string lang = "en";  // two-letter code of the system language
    std::string idfv;         // per-application device id
    std::string idfa;         // advertising id; desktops have none
    std::string adSdkVersion;
    std::string mediationName;
    std::string mediationVersion;
    std::string engineVersion;
    std::int32_t systemMemoryMb = 0;

    // Fills the device fields from this machine: uname, LANG, memory size, and an id derived from the
    // machine id with a one-way hash, so the raw machine id never leaves the device.
    static DeviceInfo FromSystem(std::string appVersion, std::string buildNumber);
};

}  // namespace pangolin
