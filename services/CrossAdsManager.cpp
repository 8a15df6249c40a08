/*
 * Runs a rotating video promotion on its menu screen object. OnCreate turns the remote creative
 * list into the playable rotation, and OnEnable then decides whether this showing gets a video,
 * takes the next clip and starts it. The player's callbacks finish the job: a prepared clip
 * reveals the card and counts the view, a failed one drops out of the rotation and hides
 * everything. mStarted links these steps, since Show may only bring back a video that OnEnable
 * started and that has not failed.
 */
#include "services/CrossAdsManager.h"

#include <algorithm>
#include <cctype>

#include "analytics/Pangolin.h"
#include "analytics/Params.h"
#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/attribution/Attribution.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/urls/UrlOpener.h"
#include "platform/video/VideoDecoder.h"

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative char values, which
// bytes outside ASCII can have.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Without a game manager the event is still sent, with level 1.
void Report(const char* event, const std::string& promotionId) {
    GameManager* gm = GameManager::Instance;
    pangolin::Pangolin::Event(event, gm ? gm->GetPangolinEventLevel() : 1,
                              pangolin::Params::New().Set("promotion_id", promotionId));
}

}  // namespace

bool CrossAdsManager::IsActive() const {
    return pangolin::RemoteConfig::GetInstance().GetBool("cross_promotion_active", false);
}

int CrossAdsManager::LevelInterval() const {
    return pangolin::RemoteConfig::GetInstance().GetInt("cross_promotion_level_interval", 1);
}

bool CrossAdsManager::ShowAfterClick() const {
    return pangolin::RemoteConfig::GetInstance().GetBool("cross_promotion_show_after_click", true);
}

// Builds the rotation in the order remote configuration names the clips, so a name listed twice
// plays twice per round. Names match regardless of case, but spaces around a comma count as part
// of the name. A name with no shipped clip is skipped without a log line.
void CrossAdsManager::OnCreate() {
    const std::string creatives =
        pangolin::RemoteConfig::GetInstance().Get("cross_promotion_creatives", "tm_1");
    size_t start = 0;
    for (;;) {
        const size_t comma = creatives.find(',', start);
        // For "a,b" the first pass finds the comma at 1 and takes one character from 0; the second
        // starts at 2, finds no comma, and npos as the length takes the rest.
        const std::string name =
            Lower(creatives.substr(start, comma == std::string::npos ? comma : comma - start));
        auto clip = std::find_if(Videos.begin(), Videos.end(),
                                 [&](const tu::VideoClip& c) { return Lower(c.name) == name; });
        if (clip != Videos.end()) mCurrentClips.push_back(*clip);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    mCurrentVideoIndex = 0;
    if (!tu::video::VideoDecoder::Available() && IsActive()) {
        tu::Log::Info("CrossAdsManager: this build plays no video; the promotion stays hidden");
        mCurrentClips.clear();
        // The reason is logged already, so OnEnable must not add its own warning about the emptied
        // list.
        mToldEmpty = true;
    } else if (!mCurrentClips.empty() && StoreLink.empty() && IsActive()) {
        tu::Log::Warning("CrossAdsManager: no store page for the promoted game; the promotion stays hidden");
        mCurrentClips.clear();
        mToldEmpty = true;
    }
    // While taps are not meant to hide the promotion, a hide stored by an earlier tap is cleared
    // here, so turning the remote setting back on brings the promotion back.
    if (ShowAfterClick()) SetShow(true);
    if (VideoPlayer) {
        VideoPlayer->prepareCompleted = [this] {
            if (VideoFrame) VideoFrame->SetActive(true);
            // ShowVideo sets the flag and the first prepared picture clears it, so replaying the
            // clip through Show reports no second impression.
            if (mCountImpression) {
                mCountImpression = false;
                tu::attribution::Attribution::Main().TrackLink("impression", ImpressionLink);
                Report("cross_promotion_impression", mLastShowedClipID);
            }
        };
        VideoPlayer->errorReceived = [this](const std::string&) { ClipFailed(); };
    }
}

void CrossAdsManager::OnStart() {
    // Only with a clip under way: a view without one would be an empty frame.
    if (VideoContent) VideoContent->SetActive(IsActive() && mStarted);
}

bool CrossAdsManager::IsShow() const {
    if (!IsActive()) return false;
    const int interval = LevelInterval();
    GameManager* gm = GameManager::Instance;
    // This check also keeps an interval of zero away from the modulo below.
    if (interval <= 0 || !gm || !gm->LevelManager) return false;
    // CurrentLevel counts from 0. With an interval of 5, index 4 is level 5 and passes; index 5 is
    // level 6 and does not.
    return (gm->LevelManager->CurrentLevel() + 1) % interval == 0 && GetShow();
}

void CrossAdsManager::OnEnable() {
    // Cleared before the early returns, so a showing that starts no video leaves Show nothing to
    // bring back.
    mStarted = false;
    if (!IsShow()) {
        if (VideoContent) VideoContent->SetActive(false);
        return;
    }
    if (mCurrentClips.empty()) {
        if (!mToldEmpty)
            tu::Log::Warning(
                "CrossAdsManager: no playable promotion clip is named in \"cross_promotion_creatives\"; "
                "the promotion stays hidden");
        mToldEmpty = true;
        if (VideoContent) VideoContent->SetActive(false);
        return;
    }
    if (VideoContent) VideoContent->SetActive(true);
    const tu::VideoClip clip = mCurrentClips[size_t(mCurrentVideoIndex)];  // a failed clip leaves the list
    // Moves on before playing, so the index already points at the following clip when ClipFailed
    // adjusts it. Three clips give 0, 1, 2, 0.
    mCurrentVideoIndex = (mCurrentVideoIndex + 1) % int(mCurrentClips.size());
    ShowVideo(clip);
}

void CrossAdsManager::OnDisable() {
    if (IsActive() && VideoPlayer) VideoPlayer->Stop();
}

void CrossAdsManager::ShowVideo(const tu::VideoClip& clip) {
    mLastShowedClipID = clip.name;
    mStarted = true;
    mCountImpression = true;  // once its first picture is on screen
    Play();
}

void CrossAdsManager::Play() {
    if (VideoFrame) VideoFrame->SetActive(false);
    if (!VideoPlayer) return;
    // The clip is looked up by name because ClipFailed may have removed it since it was last
    // shown.
    auto clip = std::find_if(mCurrentClips.begin(), mCurrentClips.end(),
                             [&](const tu::VideoClip& c) { return c.name == mLastShowedClipID; });
    if (clip == mCurrentClips.end()) return;
    VideoPlayer->clip = *clip;
    VideoPlayer->isLooping = true;
    VideoPlayer->Play();
}

void CrossAdsManager::ClipFailed() {
    // The player has logged why; nothing of the promotion shows, and the clip leaves the rotation for
    // this run, so the next showing tries the next one instead of logging the same fault again.
    int kept = 0, keptBeforeNext = 0;
    // Compacts the list in place and drops each entry with the failed name. If B fails in A, B, C
    // while the next index is 2, only A is kept before it, so the index becomes 1, where C now
    // stands. The modulo below wraps to 0 when nothing kept lies at or after the old position.
    for (int i = 0; i < int(mCurrentClips.size()); ++i) {
        if (mCurrentClips[size_t(i)].name == mLastShowedClipID) continue;
        if (i < mCurrentVideoIndex) ++keptBeforeNext;
        mCurrentClips[size_t(kept++)] = mCurrentClips[size_t(i)];
    }
    mCurrentClips.resize(size_t(kept));
    mCurrentVideoIndex = kept > 0 ? keptBeforeNext % kept : 0;
    mStarted = false;
    mCountImpression = false;
    if (VideoContent) VideoContent->SetActive(false);
}

void CrossAdsManager::Hide() {
    if (VideoContent) VideoContent->SetActive(false);
}

void CrossAdsManager::Show() {
    if (!mStarted || !IsActive() || !isActiveAndEnabled() || !VideoContent) return;
    if (VideoContent->activeSelf()) return;
    VideoContent->SetActive(true);
    Play();  // the same clip again, not a new view of the rotation
}

void CrossAdsManager::CrossAd_OnClick() {
    // Only the stored choice changes here; the view stays up, as IsShow is next asked in OnEnable.
    if (!ShowAfterClick()) SetShow(false);
    Report("cross_promotion_clicked", mLastShowedClipID);
    tu::attribution::Attribution::Main().TrackLink("click", ClickLink);
    tu::UrlOpener::Global().Open(StoreLink);
}

void CrossAdsManager::SetShow(bool show) {
    // Stored inverted, 1 meaning hidden, so a missing key reads as 0 and the promotion shows by
    // default.
    PlayerPreferences::Prefs().SetInt(SHOW_STRING, show ? 0 : 1);
}

bool CrossAdsManager::GetShow() const {
    return PlayerPreferences::Prefs().GetInt(SHOW_STRING, 0) == 0;
}
