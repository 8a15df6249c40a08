/*
 * Builds the card shown after a won challenge and links it to its state: the claim button calls
 * the state, and the state gets pointers to the reward, the two counts and the button. The handler
 * refers to the state directly, so it must outlive the button.
 */
#include "scene/ChallengeWinScreen.h"

#include "challenges/ChallengeStates.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;

void BuildChallengeWin(Scene& scene, GameObject& state, ChallengeWinState& win) {
    using namespace look;
    GameObject* card = nullptr;
    ModalCard(scene, state, "ChallengeWinScreen", {900, 900}, card);
    Headline(scene, *card, "CHALLENGE WON!", kGreen);
    // Challenges won of all there are, under their name, so the count says what it counts.
    tu::Text& counted = Label(scene, "CountCaption", *card, "CHALLENGES", kCaption, kInkSoft);
    Place(counted.gameObject(), {0.5f, 1.0f}, {0, -225}, {820, 60});
    tu::Text& completed = Label(scene, "CompletedText", *card, "0", kHeading, kInk);
    // The count is three labels so that the slash stays centred. This one ends 30 left of the
    // middle and the total starts 30 right of it, which leaves exactly the slash's width of 60;
    // longer numbers grow outward.
    Place(completed.gameObject(), {0.5f, 1.0f}, {-30, -300}, {200, 100}, {1.0f, 0.5f});
    completed.alignment = tu::TextAnchor::MiddleRight;
    tu::Text& slash = Label(scene, "Of", *card, "/", kHeading, kInkSoft);
    Place(slash.gameObject(), {0.5f, 1.0f}, {0, -300}, {60, 100});
    tu::Text& total = Label(scene, "TotalText", *card, "0", kHeading, kInk);
    Place(total.gameObject(), {0.5f, 1.0f}, {30, -300}, {200, 100}, {0.0f, 0.5f});
    total.alignment = tu::TextAnchor::MiddleLeft;
    tu::Text& caption = Label(scene, "RewardCaption", *card, "REWARD", kCaption, kInkSoft);
    Place(caption.gameObject(), {0.5f, 1.0f}, {0, -410}, {820, 60});
    tu::Text& reward = CoinAmount(scene, "RewardText", *card, {0.5f, 1.0f}, {0, -520}, kTitle, kGoldDeep);
    tu::Button& claim = ActionButton(scene, "ClaimButton", *card, {600, 160}, "CLAIM", kGreen);
    Place(claim.gameObject(), {0.5f, 0.0f}, {0, 130}, {600, 160});
    claim.onClick.AddListener([&win] { win.Claim(); });
    // The zeros set above are placeholders that stand until the state writes through these
    // pointers.
    win.RewardText = &reward;
    win.CompletedText = &completed;
    win.TotalText = &total;
    win.ClaimButton = &claim;
}
