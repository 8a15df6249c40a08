#include "scene/Hud.h"

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "puzzle/MoveCountPanel.h"
#include "puzzle/TimeCountdownPanel.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

// The top bar, laid out in two rows of tap-sized pieces: settings, level label and coins along the
// top; restart, the move or time chip and the store below. Everything sits on dark translucent chips
// so white text reads over any sky.
Hud BuildHud(Scene& scene, GameObject& canvas) {
    using namespace look;
    Hud h;
    GameObject& hud = StretchedRect(scene, "Hud", canvas);
    constexpr float kRow1 = -40.0f - kMinTap * 0.5f;  // centre line of the top row
    constexpr float kRow2 = kRow1 - kMinTap - 30.0f;

    // Level label: the number, with the word as its first child, centred on a chip at the top. The
    // word's box ends inside the chip's round end, so a long word ("УРОВЕНЬ") is set smaller to stay on
    // the chip instead of spilling onto the sky.
    constexpr float kLevelChip = 400.0f, kWord = 160.0f;
    tu::Image& levelChip = Panel(scene, "LevelChip", hud, {kLevelChip, 120}, kHudChip);
    levelChip.sprite = "pill";
    levelChip.raycastTarget = false;
    Place(levelChip.gameObject(), {0.5f, 1.0f}, {0, kRow1}, {kLevelChip, 120});
    tu::Text& number = Label(scene, "LevelText", hud, "1", kHeading, kWhite);
    Place(number.gameObject(), {0.5f, 1.0f}, {90, kRow1}, {150, 110});
    number.alignment = tu::TextAnchor::MiddleLeft;
    tu::Text& word = Label(scene, "LevelWord", number.gameObject(), "LEVEL", kBody, kWhite);
    Place(word.gameObject(), {0.0f, 0.5f}, {-18, 0}, {kWord, 90}, {1.0f, 0.5f});
    word.alignment = tu::TextAnchor::MiddleRight;
    // Where word and number go for languages that put the number first: the number moves left on the
    // chip, and the word (placed, like its reverse spot, from the number's left edge) follows on its right.
    h.levelWordReverse = &ui::CreateRect(scene, "LevelWordReverse", number.gameObject(), {kWord, 90});
    Place(h.levelWordReverse->gameObject(), {0.0f, 0.5f}, {150 + 18 + kWord, 0}, {kWord, 90}, {1.0f, 0.5f});
    h.levelNumberReverse = &ui::CreateRect(scene, "LevelNumberReverse", hud, {150, 110});
    Place(h.levelNumberReverse->gameObject(), {0.5f, 1.0f}, {-130, kRow1}, {150, 110});
    h.levelText = &number;

    // Coin counter chip, top right.
    tu::Image& chip = Panel(scene, "Coins", hud, {270, 120}, kHudChip);
    chip.sprite = "pill";
    chip.raycastTarget = false;
    Place(chip.gameObject(), {1.0f, 1.0f}, {-40, kRow1}, {270, 120}, {1.0f, 0.5f});
    tu::Image& coinIcon = ui::CreateImage(scene, "CoinIcon", chip.gameObject(), {96, 96}, kWhite, "coin");
    coinIcon.raycastTarget = false;
    Place(coinIcon.gameObject(), {0.0f, 0.5f}, {62, 0}, {96, 96});
    // The count's box starts right of the coin: a big balance is set smaller, never over the coin.
    tu::Text& coins = Label(scene, "CoinText", chip.gameObject(), "0", kBody, kWhite);
    Place(coins.gameObject(), {1.0f, 0.5f}, {-34, 0}, {116, 90}, {1.0f, 0.5f});
    coins.alignment = tu::TextAnchor::MiddleRight;
    h.coinText = &coins;

    // Settings top left, restart under it; the store under the coins.
    h.settings = &IconButton(scene, "SettingsButton", hud, "gear");
    Place(h.settings->gameObject(), {0.0f, 1.0f}, {40, kRow1}, {kMinTap, kMinTap}, {0.0f, 0.5f});
    h.restart = &IconButton(scene, "RestartButton", hud, "restart");
    Place(h.restart->gameObject(), {0.0f, 1.0f}, {40, kRow2}, {kMinTap, kMinTap}, {0.0f, 0.5f});
    tu::Button& store = IconButton(scene, "StoreButton", hud, "store");
    Place(store.gameObject(), {1.0f, 1.0f}, {-40, kRow2}, {kMinTap, kMinTap}, {1.0f, 0.5f});
    h.store = &store.gameObject();
    tu::Image& badge =
        ui::CreateImage(scene, "OpenStoreExclamation", store.gameObject(), {50, 50}, kRed, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), {1.0f, 1.0f}, {-10, -10}, {50, 50});
    badge.gameObject().SetActive(false);
    h.storeBadge = &badge.gameObject();

    // Move limit, under the level label. The panel is a frame; the counter chip inside it (MoveUI) is
    // moved down by the panel when a challenge shows its caption above it.
    constexpr glm::vec2 kChip{300, 150};
    GameObject& movePanel = ui::CreateRect(scene, "MoveCountPanel", hud, {kChip.x, 320}).gameObject();
    Place(movePanel, {0.5f, 1.0f}, {0, kRow1 - 70}, {kChip.x, 320}, {0.5f, 1.0f});
    MoveCountPanel& moves = movePanel.AddComponent<MoveCountPanel>();
    tu::Text& challenge = Label(scene, "Label", movePanel, "CHALLENGE", kCaption, kGoldDeep);
    Place(challenge.gameObject(), {0.5f, 1.0f}, {0, -90}, {kChip.x + 200, 60});
    tu::Image& moveChip = Panel(scene, "MoveUI", movePanel, kChip, kHudChip);
    moveChip.raycastTarget = false;
    Place(moveChip.gameObject(), {0.5f, 1.0f}, {0, -42.27f}, kChip, {0.5f, 1.0f});
    tu::Text& moveCount = Label(scene, "MoveCountText", moveChip.gameObject(), "0", kHeading, kGold);
    Place(moveCount.gameObject(), {0.5f, 1.0f}, {0, -58}, {kChip.x - 20, 90});
    tu::Text& moveCaption = Label(scene, "Caption", moveChip.gameObject(), "MOVES", kCaption * 0.8f, kWhite);
    Place(moveCaption.gameObject(), {0.5f, 0.0f}, {0, 30}, {kChip.x - 20, 44});
    moves.Label = &challenge.gameObject();
    moves.MoveUI = &Rect(moveChip.gameObject());
    moves.MoveCountText = &moveCount;
    moves.CountColor = kGold;
    moves.WarningColor = kRed;
    movePanel.SetActive(false);
    h.moves = &moves;

    // Time limit: the clock on the same spot.
    constexpr glm::vec2 kClockChip{340, 120};
    tu::Image& timePanel = Panel(scene, "TimeCountdownPanel", hud, kClockChip, kHudChip);
    timePanel.sprite = "pill";
    timePanel.raycastTarget = false;
    Place(timePanel.gameObject(), {0.5f, 1.0f}, {0, kRow2}, kClockChip);
    TimeCountdownPanel& time = timePanel.gameObject().AddComponent<TimeCountdownPanel>();
    tu::Image& clockIcon =
        ui::CreateImage(scene, "ClockIcon", timePanel.gameObject(), {76, 76}, kWhite, "clock");
    clockIcon.raycastTarget = false;
    Place(clockIcon.gameObject(), {0.0f, 0.5f}, {66, 0}, {76, 76});
    tu::Text& clock = Label(scene, "TimeCountdownText", timePanel.gameObject(), "00:00", kHeading, kGold);
    Place(clock.gameObject(), {1.0f, 0.5f}, {-34, 0}, {210, 100}, {1.0f, 0.5f});
    clock.alignment = tu::TextAnchor::MiddleRight;
    // The count-down before a timed level, in ink above the level where the horizon is pale, so it
    // neither hides the rods nor fades into the floor.
    tu::Text& ready = Label(scene, "CountDownToStartText", hud, "", kTitle * 1.6f, kInk);
    Place(ready.gameObject(), {0.5f, 0.5f}, {0, 330}, {600, 260});
    tu::Text& timeChallenge = Label(scene, "Label", timePanel.gameObject(), "CHALLENGE", kCaption, kGoldDeep);
    Place(timeChallenge.gameObject(), {0.5f, 0.0f}, {0, -36}, {kClockChip.x + 200, 60});
    time.TimeCountdownText = &clock;
    time.Label = &timeChallenge.gameObject();
    time.CountDownToStartText = &ready;
    timePanel.gameObject().SetActive(false);
    h.time = &time;
    return h;
}
