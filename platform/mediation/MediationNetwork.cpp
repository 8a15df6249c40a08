/*
 * Simulates an ad network on one clock and one queue of delayed calls. Load, show, close and start
 * requests change state and post their notifications through Post; Update moves the clock and runs
 * the calls that are due, so a listener is never called from inside the request itself. Ad objects
 * are shared between the callers and the mObjects map, and mShow holds the single full-screen ad
 * that may play at a time. Loads succeed only after the answer to Start has been delivered, and a
 * show needs a finished load.
 */
#include "platform/mediation/MediationNetwork.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/log/Log.h"

namespace tu::mediation {
namespace {

constexpr const char* kNetworkName = "twistup_house";
constexpr const char* kNoFill = "No fill";

bool LowerHex(const std::string& s, size_t length) {
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
               // The cast keeps a negative char out of isdigit, where it would be undefined
               // behaviour.
               return std::isdigit(uint8_t(c)) || (c >= 'a' && c <= 'f');
           });
}

std::string Fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Banner:
            return "banner";
    }
    return "unknown";
}

void AdObject::Load() {
    if (mNetwork) mNetwork->RequestLoad(*this);
}

void AdObject::Show() {
    if (mNetwork) mNetwork->RequestShow(*this);
}

// The wish is remembered even when nothing is loaded yet; the load's answer calls this again once
// the banner is filled, and the impression is counted then.
void AdObject::SetVisible(bool visible) {
    if (mState == State::Destroyed) return;
    mVisible = visible;
    // A banner counts one impression the first time a filled banner is on screen.
    if (mNetwork && visible && mKind == AdKind::Banner && mState == State::Ready && !mImpressionCounted) {
        mImpressionCounted = true;
        mNetwork->PostImpression(*this);
    }
}

void AdObject::Destroy() {
    mState = State::Destroyed;
    mVisible = false;
    ++mLoadGeneration;  // an answer still on its way is dropped
}

MediationNetwork::MediationNetwork() : mRandom() {}
MediationNetwork::~MediationNetwork() = default;

MediationNetwork& MediationNetwork::Main() {
    static MediationNetwork network;
    return network;
}

void MediationNetwork::Configure(const NetworkSettings& settings) {
    // Must be compared before the settings are replaced. Configuring again with the same seed
    // leaves the random sequence where it is instead of restarting it.
    bool reseed = settings.seed && settings.seed != mSettings.seed;
    mSettings = settings;
    if (reseed) mRandom.Seed(*settings.seed);
}

void MediationNetwork::Reset() {
    mObjects.clear();
    mPending.clear();
    mShow.reset();
    mStartIssued = mStarted = false;
    mStartError.clear();
    mLoadIds = mImpressions = 0;
    mNow = 0;  // the next run's clock starts again from zero
    if (mSettings.seed) mRandom.Seed(*mSettings.seed);
}

// Keeps the queue sorted by due time, then by posting order, so calls due together run in the
// order they were posted. At time 1, a call posted with delay 0.5 is due at 1.5 and one posted
// next with delay 0 goes ahead of it. Negative delays count as zero.
void MediationNetwork::Post(double delay, std::function<void()> fn) {
    Pending p{mNow + std::max(0.0, delay), ++mOrder, std::move(fn)};
    auto at = std::upper_bound(mPending.begin(), mPending.end(), p, [](const Pending& a, const Pending& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    mPending.insert(at, std::move(p));
}

void MediationNetwork::Update(double now) {
    // The clock never runs backwards: a smaller value leaves it where it was.
    mNow = std::max(mNow, now);
    // Grants the reward once, at the first update that reaches the video's end: started at 2 with
    // a 15-second video, at 17 or later. The call is posted before the queue is drained, so it is
    // delivered in this same update, behind calls that were already due.
    if (mShow && mShow->ad->kind() == AdKind::Rewarded && !mShow->granted &&
        mNow - mShow->start >= mSettings.videoSeconds) {
        mShow->granted = true;
        std::string placement = mShow->ad->placement();
        Post(0, [this, placement] { RewardGranted(placement); });
    }
    // Due notifications, oldest first; ones posted while delivering wait for their own time.
    while (!mPending.empty() && mPending.front().due <= mNow) {
        // The call is taken out of the queue before it runs, because it may post others and so
        // change the queue. One posted with no delay is already due and runs in this same loop.
        auto fn = std::move(mPending.front().fn);
        mPending.pop_front();
        fn();
    }
}

void MediationNetwork::Start(const std::string& appId, const std::string& signature) {
    // A second start (a client in a scene built again) is answered with the first one's outcome.
    if (mStartIssued) {
        Post(mSettings.latencySeconds, [this] { StartFinished(mStartError); });
        return;
    }
    mStartIssued = true;
    // The first error found wins: the configured one, then the id, then the signature. Empty
    // values are not format errors, so a start without an id succeeds.
    std::string error = mSettings.startError;
    if (error.empty() && !appId.empty() && !LowerHex(appId, 24))
        error = "Invalid application id: expected 24 lower-case hexadecimal characters";
    if (error.empty() && !signature.empty() && !LowerHex(signature, 40))
        error = "Invalid application signature: expected 40 lower-case hexadecimal characters";
    if (error.empty() && appId.empty())
        Log::Info("Mediation: no ad application id configured; the house network serves its own ads");
    mStartError = error;
    // mStarted turns true only when the answer is delivered; loads requested before that are told
    // the network has not started.
    Post(mSettings.latencySeconds, [this, error] {
        mStarted = error.empty();
        StartFinished(error);
    });
}

// Gives every caller the same object for a kind and placement, so they share its load state. A
// destroyed one is replaced by a fresh object, while old handles keep pointing at the destroyed
// one.
std::shared_ptr<AdObject> MediationNetwork::Get(AdKind kind, const std::string& placement) {
    auto& slot = mObjects[{int(kind), placement}];
    if (!slot || slot->destroyed()) slot.reset(new AdObject(*this, kind, placement));
    return slot;
}

std::shared_ptr<AdObject> MediationNetwork::Interstitial(const std::string& placement) {
    return Get(AdKind::Interstitial, placement);
}
std::shared_ptr<AdObject> MediationNetwork::Rewarded(const std::string& placement) {
    return Get(AdKind::Rewarded, placement);
}
std::shared_ptr<AdObject> MediationNetwork::Banner(const std::string& placement, AdObject::Size size,
                                                   AdObject::Position position) {
    auto ad = Get(AdKind::Banner, placement);
    ad->size = size;
    ad->position = position;
    return ad;
}

void MediationNetwork::RequestLoad(AdObject& ad) {
    using State = AdObject::State;
    // Ignored without a notification or a load id, so one load runs at a time. A Ready ad may load
    // again, but it stops being ready meanwhile and ends Idle if the new load is not filled.
    if (ad.mState == State::Destroyed || ad.mState == State::Showing || ad.mState == State::Loading) return;
    auto* signal = ad.kind() == AdKind::Interstitial ? &InterstitialLoadFinished
                   : ad.kind() == AdKind::Rewarded   ? &RewardedLoadFinished
                                                     : &BannerLoadFinished;
    const std::string loadId = std::to_string(++mLoadIds);
    const std::string placement = ad.placement();
    if (!mStarted) {
        Post(0, [signal, placement, loadId] { (*signal)(placement, loadId, "", "Mediation not started"); });
        return;
    }
    ad.mState = State::Loading;
    // A random number is drawn only for a fill rate strictly between 0 and 1; at either end the
    // random sequence is left untouched.
    const bool filled = mSettings.fill >= 1.0 || (mSettings.fill > 0.0 && mRandom.Value() < mSettings.fill);
    const uint64_t generation = ++ad.mLoadGeneration;
    // Held weakly, so a load under way does not keep an ad object alive after the map and the
    // callers have let go of it.
    std::weak_ptr<AdObject> weak = mObjects[{int(ad.kind()), placement}];
    Post(mSettings.latencySeconds, [signal, weak, generation, filled, placement, loadId] {
        auto a = weak.lock();
        // The answer counts only for the load that asked for it: Destroy raises the generation,
        // and so does each new load. Otherwise nothing is signalled.
        if (!a || a->mLoadGeneration != generation || a->mState != State::Loading) return;
        a->mState = filled ? State::Ready : State::Idle;
        a->mImpressionCounted = false;
        const std::string bid = filled ? R"({"network":"twistup_house","bid":"house"})" : "";
        (*signal)(placement, loadId, bid, filled ? "" : kNoFill);
        // Runs after the load signal, so the impression of a banner that was made visible early is
        // reported behind its load. SetVisible checks the state again, as a listener may have
        // destroyed the ad.
        if (filled && a->kind() == AdKind::Banner && a->mVisible) a->SetVisible(true);
    });
}

void MediationNetwork::RequestShow(AdObject& ad) {
    using State = AdObject::State;
    if (ad.kind() == AdKind::Banner) {
        ad.SetVisible(true);
        return;
    }
    auto* finished = ad.kind() == AdKind::Interstitial ? &InterstitialShowFinished : &RewardedShowFinished;
    const std::string placement = ad.placement();
    std::string error;
    // A running show is reported first, even when this ad is not loaded either. A refused show
    // leaves the ad's state alone.
    if (mShow)
        error = "Another ad is showing";
    else if (ad.mState != State::Ready)
        error = "Ad not ready";
    if (!error.empty()) {
        Post(0, [finished, placement, error] { (*finished)(placement, error); });
        return;
    }
    ad.mState = State::Showing;
    mShow = std::make_unique<Show>();
    mShow->ad = mObjects[{int(ad.kind()), placement}];
    mShow->start = mNow;
    auto* shown = ad.kind() == AdKind::Interstitial ? &InterstitialShown : &RewardedShown;
    // One call sends both signals, so shown comes directly before finished. The impression is
    // posted after it with the same due time and therefore arrives later.
    Post(0, [shown, finished, placement] {
        (*shown)(placement);
        (*finished)(placement, "");
    });
    PostImpression(ad);
}

void MediationNetwork::PostImpression(const AdObject& ad) {
    const char* type = ad.kind() == AdKind::Interstitial ? "Interstitial"
                       : ad.kind() == AdKind::Rewarded   ? "Rewarded"
                                                         : "Banner";
    // Plausible eCPMs of a casual game in US dollars: banners a fraction of a cent per thousand views
    // of a full-screen ad.
    double low = 0.0003, high = 0.0012;
    if (ad.kind() == AdKind::Interstitial) low = 0.004, high = 0.015;
    if (ad.kind() == AdKind::Rewarded) low = 0.010, high = 0.040;
    // Picks a point between the bounds: an interstitial with a random value of 0.5 earns 0.004 +
    // 0.011 * 0.5 = 0.0095, written as 0.009500.
    const double revenue = low + (high - low) * double(mRandom.Value());
    const uint64_t n = ++mImpressions;
    char impression[40];
    // Laid out like a version 4 UUID. The last 12 digits are the impression count, so ids differ
    // until Reset even if the random parts repeat; the first ends in 000000000001.
    std::snprintf(impression, sizeof impression, "%08x-%04x-4%03x-%04x-%012llx",
                  unsigned(mRandom.Range(0, 1 << 30)), unsigned(mRandom.Range(0, 1 << 16)),
                  unsigned(mRandom.Range(0, 1 << 12)), unsigned(0x8000 | mRandom.Range(0, 1 << 14)),
                  (unsigned long long)n);
    ImpressionTable table = {
        {"network_type", "mediation"},
        {"line_item_id", std::string("house-") + KindName(ad.kind()) + "-1"},
        {"precision", "estimated"},
        {"impression_id", impression},
        {"ad_revenue", Fixed(revenue, 6)},
        {"placement_type", type},
        {"placement_name", ad.placement()},
        {"network_placement_id", std::string(kNetworkName) + "_" + KindName(ad.kind())},
        {"currency_type", "USD"},
        {"line_item_name", std::string("House ") + KindName(ad.kind())},
        {"country", "US"},
        {"network_name", kNetworkName},
    };
    const std::string placement = ad.placement();
    Post(0, [this, placement, table] { ImpressionRevenue(placement, table); });
}

// Works the state out afresh from the clock on each call. Close and skip exclude each other for a
// rewarded ad and depend on the granted flag, not on elapsed time, so closing opens only once
// Update has granted the reward. An interstitial can close when its wait is over and never offers
// skip.
MediationNetwork::ShowingAd MediationNetwork::Showing() const {
    ShowingAd s;
    if (!mShow) return s;
    s.active = true;
    s.kind = mShow->ad->kind();
    s.placement = mShow->ad->placement();
    s.elapsed = std::max(0.0, mNow - mShow->start);
    if (s.kind == AdKind::Rewarded) {
        s.length = mSettings.videoSeconds;
        s.rewardGranted = mShow->granted;
        s.canClose = mShow->granted;
        s.canSkip = !mShow->granted;
    } else {
        s.length = mSettings.interstitialCloseSeconds;
        s.canClose = s.elapsed >= s.length;
    }
    return s;
}

bool MediationNetwork::BannerShown() const {
    // Needs both the wish to be visible and a finished load, so a banner that is loading again is
    // off the screen until it is filled.
    for (const auto& [key, ad] : mObjects)
        if (ad->kind() == AdKind::Banner && ad->visible() && ad->IsReady()) return true;
    return false;
}

// Needs a running show, which Close and Skip check first. The flag only chooses which closed
// signal is sent; it grants nothing.
void MediationNetwork::EndShow(bool rewarded) {
    // This copy keeps the ad alive after mShow is cleared.
    auto ad = mShow->ad;
    mShow.reset();
    // A played ad goes back to Idle and must be loaded before it can show again; one destroyed
    // while showing stays destroyed.
    if (ad->mState == AdObject::State::Showing) ad->mState = AdObject::State::Idle;
    const std::string placement = ad->placement();
    auto* closed = rewarded ? &RewardedClosed : &InterstitialClosed;
    Post(0, [closed, placement] { (*closed)(placement); });
}

bool MediationNetwork::Close() {
    ShowingAd s = Showing();
    if (!s.active || !s.canClose) return false;
    EndShow(s.kind == AdKind::Rewarded);
    return true;
}

bool MediationNetwork::Skip() {
    ShowingAd s = Showing();
    if (!s.active || !s.canSkip) return false;
    // Only a rewarded ad can be skipped, hence true. Ending the show before the grant means Update
    // never posts the reward, yet listeners still get RewardedClosed.
    EndShow(true);
    return true;
}

}  // namespace tu::mediation
