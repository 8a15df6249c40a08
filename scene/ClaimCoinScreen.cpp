/*
 * Builds the welcome-back card and wires it to a ClaimCoin controller placed on the panel itself.
 * The level and coin labels start empty and are handed to the controller to fill, while the claim
 * button calls its ClaimCoinButton. The caller gets the controller through `out` and the panel as
 * the result.
 */
#include "scene/ClaimCoinScreen.h"

#include "game/ClaimCoin.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

GameObject& BuildClaimCoin(Scene& scene, GameObject& parent, ClaimCoin*& out) {
    using namespace look;
    GameObject* card = nullptr;
    // ModalCard reports the inner card through its last argument; the contents hang on that card,
    // while the controller and the hiding apply to the whole panel.
    GameObject& panel = ModalCard(scene, parent, "ClaimCoinPanel", {900, 1060}, card);
    Headline(scene, *card, "WELCOME BACK!", kInk, 110);
    tu::Text& body = Label(scene, "Body", *card, "A gift for how far you've come", kBody, kInkSoft);
    Place(body.gameObject(), {0.5f, 1.0f}, {0, -230}, {800, 80});

    // The level reached on a blue pill, the coins on a warm glow.
    tu::Image& pill = Panel(scene, "LevelPill", *card, {420, 110}, kBlue);
    pill.sprite = "pill";
    pill.raycastTarget = false;
    Place(pill.gameObject(), {0.5f, 1.0f}, {0, -350}, {420, 110});
    tu::Text& level = Label(scene, "LevelText", pill.gameObject(), "", kHeading, kWhite);
    Place(level.gameObject(), {0.5f, 0.5f}, {0, 0}, {400, 100});

    // Made before the coin so that it draws behind it.
    tu::Image& glow = ui::CreateImage(scene, "Glow", *card, {520, 520}, Ui(0xffd166, 0.7f), "glow");
    glow.raycastTarget = false;
    Place(glow.gameObject(), {0.5f, 0.5f}, {0, -20}, {520, 520});
    tu::Image& coin = ui::CreateImage(scene, "Coin", *card, {230, 230}, kWhite, "coin");
    coin.raycastTarget = false;
    Place(coin.gameObject(), {0.5f, 0.5f}, {0, 10}, {230, 230});
    tu::Text& coins = Label(scene, "CoinText", *card, "", kTitle, kGoldDeep);
    Place(coins.gameObject(), {0.5f, 0.5f}, {0, -170}, {700, 150});

    tu::Button& claim = ActionButton(scene, "ClaimCoinButton", *card, {600, 170}, "CLAIM", kGreen);
    Place(claim.gameObject(), {0.5f, 0.0f}, {0, 110}, {600, 170});

    ClaimCoin& c = panel.AddComponent<ClaimCoin>();
    c.levelText = &level;
    c.coinText = &coins;
    // The controller sits on the panel that also holds this button, so the captured reference
    // lasts as long as the panel.
    claim.onClick.AddListener([&c] { c.ClaimCoinButton(); });
    out = &c;
    panel.SetActive(false);
    return panel;
}
