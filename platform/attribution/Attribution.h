#pragma once
// The attribution SDK, as a small local stand-in: a device identifier per installation, kept in the
// profile, and the events and ad revenue it is given, written one JSON record a line to
// <profile>/attribution.jsonl. It has no network of its own.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tu::attribution {

struct AdRevenue {
    std::string source;  // the revenue-source constant of the mediation service
    double revenue = 0;
    std::string currency;
    std::string network, adUnit, placement;
    std::vector<std::pair<std::string, std::string>> callbackParameters;
};

class Attribution {
public:
    static constexpr const char* kRevenueSourceHouseMediation = "house_mediation";

    // Reads (or, on the first run, creates) the installation's identifier under `profileDir`.
    void Open(const std::filesystem::path& profileDir);
    void Close();
    bool open() const { return !mDir.empty(); }
    // Empty until opened.
    const std::string& DeviceId() const { return mDeviceId; }

    void TrackEvent(const std::string& eventToken);
    // A request to one of the tracker's links: a view of a promotion ("impression") or a tap on it
    // ("click"). The stand-in records the link instead of fetching it.
    void TrackLink(const std::string& kind, const std::string& link);
    void TrackAdRevenue(const AdRevenue& revenue);

    std::filesystem::path RecordsFile() const { return mDir / "attribution.jsonl"; }

    static Attribution& Main();

private:
    void Record(const char* kind, const void* payload);
    std::filesystem::path mDir;
    std::string mDeviceId;
};

}  // namespace tu::attribution
