/*
 * Builds the card that offers a challenge and links it to its state: accept and later call into
 * the state, which in turn gets pointers to the texts and the accept button. The handlers keep a
 * reference to the state, so it must live as long as the buttons.
 */
#include "scene/ChallengeReachedScreen.h"

#include "challenges/ChallengeStates.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;

void BuildChallengeReached(Scene& scene, GameObject& state, ChallengeReachedState& reached) {
    using namespace look;
    GameObject* card = nullptr;
    ModalCard(scene, state, "ChallengeReachedScreen", {900, 980}, card);
    Headline(scene, *card, "NEW CHALLENGE!", kBlue);
    // Description and value are created empty and handed to the state below, since their wording
    // depends on the challenge on offer.
    tu::Text& description = Label(scene, "DescriptionText", *card, "", kBody, kInk);
    Place(description.gameObject(), {0.5f, 1.0f}, {0, -260}, {820, 80});
    tu::Text& value = Label(scene, "ValueText", *card, "", kHeading, kRed);
    Place(value.gameObject(), {0.5f, 1.0f}, {0, -370}, {820, 100});
    tu::Text& rewardCaption = Label(scene, "RewardCaption", *card, "REWARD", kCaption, kInkSoft);
    Place(rewardCaption.gameObject(), {0.5f, 1.0f}, {0, -480}, {820, 60});
    tu::Text& reward = CoinAmount(scene, "RewardText", *card, {0.5f, 1.0f}, {0, -560}, kHeading, kGoldDeep);
    // The button's own caption stays empty because the price with its coin is laid over the middle
    // as a child, and so moves and hides with the button.
    tu::Button& accept = ActionButton(scene, "AcceptButton", *card, {640, 160}, "", kGreen);
    Place(accept.gameObject(), {0.5f, 0.0f}, {0, 245}, {640, 160});
    // The price on the button that pays it.
    tu::Text& cost =
        CoinAmount(scene, "CostText", accept.gameObject(), {0.5f, 0.5f}, {0, 4}, kHeading, kWhite);
    accept.onClick.AddListener([&reached] { reached.AcceptChallenge(); });
    tu::Button& later = QuietButton(scene, "MaybeLaterButton", *card, "MAYBE LATER");
    Place(later.gameObject(), {0.5f, 0.0f}, {0, 90}, {600, 140});
    later.onClick.AddListener([&reached] { reached.RejectTheChallenge(); });
    reached.DescriptionText = &description;
    reached.ValueText = &value;
    reached.RewardText = &reward;
    reached.CostText = &cost;
    reached.AcceptButton = &accept;
}
