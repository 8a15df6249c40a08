/*
 * Turns each impression reported by a mediation network into two analytics events with the same
 * parameters. Only the instance held in sInstance subscribes; OnDestroy unsubscribes it and frees
 * the place for a successor.
 */
#include "services/AppAnalyticsController.h"

#include "platform/appanalytics/AppAnalytics.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"

using tu::appanalytics::AppAnalytics;
using tu::appanalytics::DependencyStatus;

std::vector<std::pair<std::string, std::string>> AppAnalyticsController::ImpressionParameters(
    const std::string& placement, const tu::mediation::ImpressionTable& table) {
    std::vector<std::pair<std::string, std::string>> p = {
        {"ad_platform", kAdPlatform}, {"currency", "USD"}, {"placement", placement}};
    // Table entries follow the three fixed ones and are not checked for duplicates, so a repeated
    // key is sent twice.
    for (const auto& entry : table) p.push_back(entry);
    return p;
}

void AppAnalyticsController::OnCreate() {
    if (sInstance && sInstance != this) {
        // A second copy would log every impression twice: it goes without subscribing.
        gameObject().SetActive(false);
        gameObject().scene().Destroy(gameObject());
        return;
    }
    sInstance = this;
    // The callback captures nothing, so it does not depend on this component still existing.
    // Collection is switched on whatever the status.
    AppAnalytics::Main().CheckAndFixDependenciesAsync([](DependencyStatus status) {
        AppAnalytics::Main().SetAnalyticsCollectionEnabled(true);
        if (status == DependencyStatus::Available)
            AppAnalytics::Main().TakeDefaultInstance();
        else
            tu::Log::Error("Could not resolve all app-analytics dependencies: ", int(status));
    });
    // Remembered separately so that OnDestroy removes the token from the network that issued it,
    // even if the public field changes meanwhile.
    mSubscribed = network ? network : &tu::mediation::MediationNetwork::Main();
    mToken = mSubscribed->ImpressionRevenue.Add(
        [](const std::string& placement, const tu::mediation::ImpressionTable& table) {
            std::vector<tu::appanalytics::Parameter> params;
            for (auto& [k, v] : ImpressionParameters(placement, table)) params.push_back({k, v});
            AppAnalytics::Main().LogEvent("ad_impression", params);
            AppAnalytics::Main().LogEvent("custom_ad_impression", params);
        });
}

void AppAnalyticsController::OnDestroy() {
    // A rejected second copy never subscribed, so this is skipped and the first copy's sInstance
    // stays.
    if (mSubscribed) mSubscribed->ImpressionRevenue.Remove(mToken);
    mSubscribed = nullptr;
    if (sInstance == this) sInstance = nullptr;
}
