/*
 * Builds the card for a won challenge, with the count of wins, the reward and one claim button.
 * The numbers start as "0" placeholders, and the state gets pointers to them and to the button.
 * The click calls Claim on the state, which must therefore outlive the button.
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
    tu::Text& completed = Label(scene, "CompletedText", *card, "0", kHeading, kInk);
    Place(completed.gameObject(), {0.5f, 1.0f}, {-90, -290}, {160, 100});
    // The count is three labels side by side, at x -90, 0 and 90, so either number can change
    // without rebuilding a text such as "2/5" or moving the slash.
    tu::Text& slash = Label(scene, "Of", *card, "/", kHeading, kInkSoft);
    Place(slash.gameObject(), {0.5f, 1.0f}, {0, -290}, {60, 100});
    tu::Text& total = Label(scene, "TotalText", *card, "0", kHeading, kInk);
    Place(total.gameObject(), {0.5f, 1.0f}, {90, -290}, {160, 100});
    tu::Text& caption = Label(scene, "RewardCaption", *card, "REWARD", kCaption, kInkSoft);
    Place(caption.gameObject(), {0.5f, 1.0f}, {0, -410}, {820, 60});
    tu::Text& reward = Label(scene, "RewardText", *card, "0", kTitle, kGoldDeep);
    Place(reward.gameObject(), {0.5f, 1.0f}, {0, -520}, {820, 140});
    tu::Button& claim = ActionButton(scene, "ClaimButton", *card, {600, 160}, "CLAIM", kGreen);
    Place(claim.gameObject(), {0.5f, 0.0f}, {0, 130}, {600, 160});
    claim.onClick.AddListener([&win] { win.Claim(); });
    win.RewardText = &reward;
    win.CompletedText = &completed;
    win.TotalText = &total;
    win.ClaimButton = &claim;
}
