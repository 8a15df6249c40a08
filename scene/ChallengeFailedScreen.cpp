/*
 * Builds the card shown after a lost challenge and ties it to its state in both directions: the
 * buttons call the state's methods, and the state receives pointers to the widgets it drives. The
 * click handlers hold the state by reference, so it must outlive the buttons.
 */
#include "scene/ChallengeFailedScreen.h"

#include "challenges/ChallengeStates.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;

void BuildChallengeFailed(Scene& scene, GameObject& state, ChallengeFailedState& failed) {
    using namespace look;
    // ModalCard sets this pointer, and all the content below hangs on the card it gives back.
    GameObject* card = nullptr;
    ModalCard(scene, state, "ChallengeFailedScreen", {900, 900}, card);
    Headline(scene, *card, "CHALLENGE FAILED", kRed);
    tu::Text& caption = Label(scene, "RewardCaption", *card, "STILL TO WIN", kCaption, kInkSoft);
    Place(caption.gameObject(), {0.5f, 1.0f}, {0, -280}, {820, 60});
    tu::Text& reward = CoinAmount(scene, "RewardText", *card, {0.5f, 1.0f}, {0, -390}, kTitle, kGoldDeep);
    // The video retry and the free retry share the place; the state shows one of them.
    GameObject& retryGroup = StretchedRect(scene, "RetryButton", *card);
    tu::Button& video = ActionButton(scene, "FailedButton", retryGroup, {640, 160}, "RETRY", kGreen);
    Place(video.gameObject(), {0.5f, 0.0f}, {0, 280}, {640, 160});
    AdMark(scene, video);
    video.onClick.AddListener([&failed] { failed.Retry(); });
    GameObject& freeGroup = StretchedRect(scene, "RetryButtonWithoutVideo", *card);
    tu::Button& free = ActionButton(scene, "FreeRetryButton", freeGroup, {640, 160}, "RETRY", kGreen);
    Place(free.gameObject(), {0.5f, 0.0f}, {0, 280}, {640, 160});
    free.onClick.AddListener([&failed] { failed.RetryWithoutVideo(); });
    tu::Button& giveUp = QuietButton(scene, "ContinueButton", *card, "GIVE UP");
    Place(giveUp.gameObject(), {0.5f, 0.0f}, {0, 100}, {600, 140});
    giveUp.onClick.AddListener([&failed] { failed.Continue(); });
    failed.RewardText = &reward;
    failed.FailedButton = &video;
    failed.FailedButtonCountdown = &LoadingBadge(scene, video);
    // The state gets the stretched holders here, not the buttons inside them, so switching a
    // holder off takes its button along with the ad mark and loading badge on it.
    failed.RetryButton = &retryGroup;
    failed.RetryButtonWithoutVideo = &freeGroup;
}
