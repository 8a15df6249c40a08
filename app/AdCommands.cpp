// The automation side of ads: the state of the local ad network and of the ads facade, and the
// "ads" command that changes the network's behaviour while the game runs.
#include "app/AdCommands.h"

#include <cmath>

#include "ads/TVAdvertisementManager.h"
#include "app/Automation.h"
#include "platform/core/GameObject.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/ui/RectTransform.h"
#include "services/AdManager.h"

using nlohmann::json;
using tu::mediation::MediationNetwork;

namespace {

json SettingsJson(const tu::mediation::NetworkSettings& s) {
    return {{"fill", s.fill},
            {"latency", s.latencySeconds},
            {"start_error", s.startError},
            {"video_seconds", s.videoSeconds}};
}

}  // namespace

json AdStateJson(const AdManager* ads) {
    const MediationNetwork& net = MediationNetwork::Main();
    const MediationNetwork::ShowingAd showing = net.Showing();
    json j;
    j["showing"] = showing.active ? json(tu::mediation::KindName(showing.kind)) : json(nullptr);
    if (showing.active) {
        j["placement"] = showing.placement;
        j["elapsed"] = std::round(showing.elapsed * 100.0) / 100.0;
        j["length"] = showing.length;
        j["canClose"] = showing.canClose;
        j["canSkip"] = showing.canSkip;
        j["rewardGranted"] = showing.rewardGranted;
    }
    j["bannerShown"] = net.BannerShown();
    j["networkStarted"] = net.started();
    const TVAdvertisementManager* client = TVAdvertisementManager::Existing();
    j["interstitialReady"] = client && client->isInterstitialReady();
    if (ads) {
        j["sdkInitialized"] = ads->IsSdkInitialized;
        j["rewardedReady"] = ads->IsRewardedReady;
        j["bannerArea"] = ads->BannerArea && ads->BannerArea->gameObject().activeInHierarchy();
        j["skipOpened"] = ads->SkipOpened;
    }
    j["settings"] = SettingsJson(net.settings());
    return j;
}

void RegisterAdCommands(tu::Automation& automation) {
    // {"cmd": "ads", "fill": 0..1, "latency": s, "start_error": "text", "video_seconds": s}: any subset;
    // a bad value changes nothing and names itself.
    automation.Register("ads", [](const json& c) {
        tu::mediation::NetworkSettings s = MediationNetwork::Main().settings();
        for (const char* key : {"fill", "latency", "start_error", "video_seconds", "seed"}) {
            auto it = c.find(key);
            if (it == c.end()) continue;
            std::string text = it->is_string() ? it->get<std::string>() : it->dump();
            std::string error;
            if (!tu::mediation::ApplySetting(s, key, text, &error)) return tu::Automation::Error(error);
        }
        MediationNetwork::Main().Configure(s);
        return json{{"settings", SettingsJson(s)}};
    });
}
