#pragma once
// Forwards every ad impression's revenue to the app-analytics SDK, as "ad_impression" and
// "custom_ad_impression" events.
#include <string>

#include "platform/core/Component.h"
#include "platform/mediation/MediationNetwork.h"

class AppAnalyticsController : public tu::Component {
    TU_COMPONENT(AppAnalyticsController)
public:
    static constexpr const char* kAdPlatform = "house";

    static AppAnalyticsController* Instance() { return sInstance; }
    tu::mediation::MediationNetwork* network = nullptr;  // none: the process's own

    // The parameters of one impression, in the order they are sent.
    static std::vector<std::pair<std::string, std::string>> ImpressionParameters(
        const std::string& placement, const tu::mediation::ImpressionTable& table);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    tu::mediation::Signal<const std::string&, const tu::mediation::ImpressionTable&>::Token mToken = 0;
    tu::mediation::MediationNetwork* mSubscribed = nullptr;
    static inline AppAnalyticsController* sInstance = nullptr;
};
