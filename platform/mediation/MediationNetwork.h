#pragma once
// The ad mediation plug-in, as our own local network of house ads. It starts with an application id
// and signature, hands out one ad object per placement name and kind, fills loads after a latency
// with the configured fill rate, and plays full-screen ads that the player closes (an interstitial
// after a few seconds; a rewarded video once it has played to its end, or skipped, forfeiting the
// reward). Every notification is delivered from Update, which the frame loop calls on the main
// thread, in the order the events happened. What is on screen is read through Showing() and
// BannerShown(); the views that draw it (and their buttons) live with the scene.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mediation/NetworkSettings.h"
#include "platform/mediation/Signal.h"
#include "platform/random/Random.h"

namespace tu::mediation {

enum class AdKind { Interstitial, Rewarded, Banner };
const char* KindName(AdKind kind);  // "interstitial", "rewarded", "banner"

// One impression's revenue, as key and text value in a fixed order.
using ImpressionTable = std::vector<std::pair<std::string, std::string>>;

class MediationNetwork;

// One placement's ad object. Handles stay valid after Destroy (they just stop doing anything).
class AdObject {
public:
    const std::string& placement() const { return mPlacement; }
    AdKind kind() const { return mKind; }
    void Load();
    bool IsReady() const { return mState == State::Ready; }
    // Full-screen kinds: shows a loaded ad (a show-finished notification carries the error otherwise).
    void Show();
    // Banners: shown at the bottom of the screen once loaded.
    void SetVisible(bool visible);
    bool visible() const { return mVisible; }
    void Destroy();
    bool destroyed() const { return mState == State::Destroyed; }

    struct Size {
        int width = 320, height = 50;
    };
    enum class Position { BottomCenter, TopCenter };
    Size size;
    Position position = Position::BottomCenter;

private:
    friend class MediationNetwork;
    enum class State { Idle, Loading, Ready, Showing, Destroyed };
    AdObject(MediationNetwork& network, AdKind kind, std::string placement)
        : mNetwork(&network), mKind(kind), mPlacement(std::move(placement)) {}
    MediationNetwork* mNetwork;
    AdKind mKind;
    std::string mPlacement;
    State mState = State::Idle;
    bool mVisible = false;
    uint64_t mLoadGeneration = 0;
    bool mImpressionCounted = false;  // banners: one impression per fill
};

class MediationNetwork {
public:
    MediationNetwork();
    ~MediationNetwork();
    MediationNetwork(const MediationNetwork&) = delete;
    MediationNetwork& operator=(const MediationNetwork&) = delete;

    // The process's network (the app configures it and drives it from the frame loop).
    static MediationNetwork& Main();

    void Configure(const NetworkSettings& settings);
    const NetworkSettings& settings() const { return mSettings; }

    // The answer comes after the latency on StartFinished (empty error: started); a start issued again
    // gets the first one's answer.
    void Start(const std::string& appId, const std::string& signature);
    bool started() const { return mStarted; }

    std::shared_ptr<AdObject> Interstitial(const std::string& placement);
    std::shared_ptr<AdObject> Rewarded(const std::string& placement);
    std::shared_ptr<AdObject> Banner(const std::string& placement, AdObject::Size size,
                                     AdObject::Position position);

    // Advances to real time `now` (seconds) and delivers every notification that is due.
    void Update(double now);
    double now() const { return mNow; }

    // The full-screen ad on screen, if any.
    struct ShowingAd {
        bool active = false;
        AdKind kind = AdKind::Interstitial;
        std::string placement;
        double elapsed = 0;  // seconds on screen
        double length = 0;   // video length, or the wait before an interstitial can close
        bool rewardGranted = false;
        bool canClose = false;
        bool canSkip = false;  // a rewarded video before its end: closing forfeits the reward
    };
    ShowingAd Showing() const;
    bool BannerShown() const;  // a loaded banner is visible
    // The player's buttons on the full-screen ad. False when the button is not offered now.
    bool Close();
    bool Skip();

    // Notifications. Load finished: placement, load id, bid information, error (empty when loaded).
    Signal<const std::string&> StartFinished;
    Signal<const std::string&, const std::string&, const std::string&, const std::string&>
        InterstitialLoadFinished, RewardedLoadFinished, BannerLoadFinished;
    Signal<const std::string&> InterstitialShown, InterstitialClosed, RewardedShown, RewardedClosed,
        RewardGranted;
    Signal<const std::string&, const std::string&> InterstitialShowFinished, RewardedShowFinished;
    Signal<const std::string&, const ImpressionTable&> ImpressionRevenue;

    // Forgets every ad object and pending notification (tests; the app between runs).
    void Reset();

private:
    friend class AdObject;
    void RequestLoad(AdObject& ad);
    void RequestShow(AdObject& ad);
    void Post(double delay, std::function<void()> fn);
    void PostImpression(const AdObject& ad);
    void EndShow(bool rewarded);
    std::shared_ptr<AdObject> Get(AdKind kind, const std::string& placement);

    NetworkSettings mSettings;
    Random mRandom;
    double mNow = 0;
    bool mStartIssued = false, mStarted = false;
    std::string mStartError;
    uint64_t mLoadIds = 0, mImpressions = 0;
    std::map<std::pair<int, std::string>, std::shared_ptr<AdObject>> mObjects;
    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    std::deque<Pending> mPending;
    uint64_t mOrder = 0;
    struct Show {
        std::shared_ptr<AdObject> ad;
        double start = 0;
        bool granted = false;
    };
    std::unique_ptr<Show> mShow;
};

}  // namespace tu::mediation
