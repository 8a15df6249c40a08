#pragma once
// The cross promotion on the tap-to-start screen: a small looping video of another of our games.
// It lives on the menu's screen object, so each showing of the menu may start the next video of the
// rotation. Remote configuration decides whether it shows ("cross_promotion_active", off by default),
// at which level numbers ("cross_promotion_level_interval"), whether a tap hides it for good
// ("cross_promotion_show_after_click") and which clips rotate ("cross_promotion_creatives", clip names
// = creative ids). Views and taps go to the analytics client and to the attribution tracker; a tap opens
// the promoted game's store page.
//
// The view's card (`VideoFrame`) stays hidden until the first picture of the clip is in, and a clip
// that cannot be played (missing, damaged, cut short, or a build without video) hides the whole view
// with one log line: the player never sees an empty frame.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/video/VideoPlayer.h"

class CrossAdsManager : public tu::Component {
    TU_COMPONENT(CrossAdsManager)
public:
    static constexpr const char* SHOW_STRING = "show_after_click";

    std::vector<tu::VideoClip> Videos;  // every promotion clip the game ships
    tu::Ref<tu::VideoPlayer> VideoPlayer;
    tu::Ref<tu::GameObject> VideoContent;  // the promotion view
    tu::Ref<tu::GameObject> VideoFrame;    // its visible card and tap area, under VideoContent
    // The tracker's links (they end in the same token) and the promoted game's store page, set by the
    // scene from the data beside the clips. Without a store page a tap could open nothing, so the
    // promotion stays hidden.
    std::string ImpressionLink;
    std::string ClickLink;
    std::string StoreLink;

    bool IsActive() const;
    int LevelInterval() const;
    bool ShowAfterClick() const;
    // Whether the promotion is to be shown now.
    bool IsShow() const;
    void CrossAd_OnClick();
    void SetShow(bool show);
    bool GetShow() const;

    // For a panel that covers the promotion (the challenge panel): Hide takes the view away, Show brings
    // back what this showing of the menu had started (nothing, when it started no video).
    void Hide();
    void Show();

    const std::vector<tu::VideoClip>& CurrentClips() const { return mCurrentClips; }
    const std::string& LastShowedClipID() const { return mLastShowedClipID; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void ShowVideo(const tu::VideoClip& clip);
    void Play();  // the last shown clip, its card hidden until a picture is in
    void ClipFailed();

    std::vector<tu::VideoClip> mCurrentClips;
    int mCurrentVideoIndex = 0;
    std::string mLastShowedClipID;
    bool mStarted = false;          // this showing of the menu started a video
    bool mCountImpression = false;  // the next first picture is a new view
    bool mToldEmpty = false;
};
