/*
 * Builds the chest room's widgets in one pass and hands them to ChestState, which runs the room
 * from then on. BuildChestRoom lays out a stretched stage, the title, the key with its holder,
 * three chest slots and the bottom buttons, and stores each piece the state needs in its public
 * fields. Control flows back through the button listeners, which call OpenChest,
 * ShowRewardedGiftx1 or close on the same ChestState. Those listeners hold a reference to it, so
 * it must live as long as the buttons do.
 */
#include "scene/ChestRoomScreen.h"

#include <string>

#include "economy/ChestState.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Bob.h"
#include "scene/PopIn.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {
// Distance between the centres of neighbouring chests. It is 40 more than a chest's width and 50
// more than a card's, so neither overlaps its neighbour.
constexpr float kChestStep = 340.0f;
constexpr float kChestRowY = 60.0f;
constexpr glm::vec2 kChestSize{300, 300};
constexpr glm::vec2 kCardSize{290, 320};

// Makes a picture that ignores taps. The chest art lies on top of its button, so as a tap target
// it could take the taps meant for that button.
tu::Image& Picture(Scene& scene, const std::string& name, GameObject& parent, glm::vec2 size, glm::vec4 color,
                   const std::string& sprite) {
    tu::Image& image = ui::CreateImage(scene, name, parent, size, color, sprite);
    image.raycastTarget = false;
    return image;
}
}  // namespace

void BuildChestRoom(Scene& scene, GameObject& stateObject, ChestState& chest) {
    using namespace look;
    tu::Image& stage = ui::CreateImage(scene, "ChestRoom", stateObject, {100, 100}, Ui(0x141a33));
    Rect(stage.gameObject()).Stretch();
    GameObject& panel = StretchedRect(scene, "ChestPanel", stage.gameObject());
    chest.chestPanel = &panel;

    tu::Text& title = Label(scene, "Title", panel, "PICK A CHEST", kTitle, kWhite);
    Place(title.gameObject(), {0.5f, 0.5f}, {0, 760}, {1000, 160});
    tu::Text& hint = Label(scene, "Hint", panel, "Use your key to open a chest", kBody, Ui(0xc9cfea));
    Place(hint.gameObject(), {0.5f, 0.5f}, {0, 650}, {1000, 80});

    // The key holder: the key lands beside it, and "no keys left" takes its place once it is used.
    tu::Image& holder = Picture(scene, "KeyTarget", panel, {200, 120}, kHudChipSolid, "pill");
    Place(holder.gameObject(), {0.5f, 0.5f}, {70, 470}, {200, 120});
    tu::Text& count = Label(scene, "KeyCount", holder.gameObject(), "x1", kHeading, kGold);
    Place(count.gameObject(), {0.5f, 0.5f}, {10, 0}, {180, 110});
    tu::Text& noKey = Label(scene, "NoKeyLeft", panel, "NO KEYS LEFT", kBody, Ui(0xc9cfea));
    // Its box starts right of the key, so a long caption (カギがありません) is set smaller beside it.
    Place(noKey.gameObject(), {0.5f, 0.5f}, {235, 470}, {440, 100});
    // Hidden while the key is there. The caption spans x 15 to 455 and the holder x -30 to 170, so
    // the two would overlap if shown together.
    noKey.gameObject().SetActive(false);
    tu::Image& key = Picture(scene, "Key", panel, {150, 150}, kWhite, "key");
    Place(key.gameObject(), {0.5f, 0.5f}, {-80, 470}, {150, 150});
    chest.key = &key.gameObject();
    chest.keyTarget = &holder.gameObject();
    chest.noKeyLeftGO = &noKey.gameObject();
    chest.defaultColor = kWhite;
    chest.disabledColor = Ui(0xffffff, 0.28f);
    // The same point the key is placed at above; move both together, or the key's home no longer
    // matches where it was laid out.
    chest.KeyHome = {-80, 470};
    // From where the key sat on the play screen's chest bar.
    chest.KeyFlightStart = {470, 420};

    // Siblings draw in the order they are made, so within a slot the puff lies lowest, then the
    // chest button, then the prize card on top.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        // Slot 0 lands at x -340, slot 1 at 0 and slot 2 at 340, so the row is centred on the
        // panel.
        const glm::vec2 at{(i - 1) * kChestStep, kChestRowY};
        // Behind the prize: a warm burst once the chest is open.
        tu::Image& puff = Picture(scene, "Puff" + n, panel, {460, 460}, Ui(0xffd166, 0.8f), "glow");
        Place(puff.gameObject(), {0.5f, 0.5f}, at, {460, 460});
        puff.gameObject().AddComponent<PopIn>().fromScale = 0.3f;
        puff.gameObject().SetActive(false);

        tu::Button& button = ui::CreateButton(scene, "Chest" + n, panel, kChestSize);
        Place(button.gameObject(), {0.5f, 0.5f}, at, kChestSize);
        // The button's own image becomes a faint disc behind the chest. The pointer is used
        // unchecked, so CreateButton has to put an Image on the button's object.
        tu::Image* disc = button.gameObject().GetComponent<tu::Image>();
        disc->sprite = "circle";
        disc->color = Ui(0xffffff, 0.10f);
        tu::Image& closed = Picture(scene, "ChestObj" + n, button.gameObject(), {230, 230}, kWhite, "chest");
        Place(closed.gameObject(), {0.5f, 0.5f}, {0, 0}, {230, 230});
        closed.gameObject().AddComponent<Bob>().offset = {0.0f, 14.0f};
        // The slot number is captured by value, because the loop variable is gone by the time a
        // chest is tapped.
        button.onClick.AddListener([&chest, i] { chest.OpenChest(i); });

        // The prize card: the coin or the item's picture, and the coins under it.
        tu::Image& card = Picture(scene, "Prize" + n, panel, kCardSize, kPaper, "card");
        Place(card.gameObject(), {0.5f, 0.5f}, at, kCardSize);
        card.gameObject().AddComponent<PopIn>().fromScale = 0.5f;
        tu::Image& prize = Picture(scene, "PrizeImage", card.gameObject(), {175, 175}, kWhite, "coin");
        Place(prize.gameObject(), {0.5f, 0.5f}, {0, 0}, {175, 175});
        tu::Text& coins = Label(scene, "CoinText", card.gameObject(), "", kHeadline, kGoldDeep);
        Place(coins.gameObject(), {0.5f, 0.5f}, {0, -95}, {280, 110});
        card.gameObject().SetActive(false);

        // The index here is the one passed to OpenChest, so entry i of each array belongs to the
        // chest that was tapped. The arrays need room for three entries.
        chest.chestButtons[size_t(i)] = &button;
        chest.chestObj[size_t(i)] = &closed.gameObject();
        chest.puffEffect[size_t(i)] = &puff.gameObject();
        chest.chestRewardImage[size_t(i)] = &prize;
        chest.chestRewardImageContent[size_t(i)] = &card.gameObject();
        chest.coinText[size_t(i)] = &coins;
    }
    chest.coinSprite = "coin";

    tu::Button& video = ActionButton(scene, "GetKeyButton", panel, {640, 170}, "GET A KEY", kGreen);
    Place(video.gameObject(), {0.5f, 0.0f}, {0, 470}, {640, 170});
    AdMark(scene, video);
    video.onClick.AddListener([&chest] { chest.ShowRewardedGiftx1(); });
    chest.getx1RewardedButton = &video;
    chest.adsCoinButtonCountDown = &LoadingBadge(scene, video);

    tu::Button& decline = QuietButton(scene, "NoThanksButton", panel, "No thanks");
    Place(decline.gameObject(), {0.5f, 0.0f}, {0, 290}, {500, kMinTap});
    // Pale like the hint, to read on the dark stage.
    if (tu::Text* t = decline.gameObject().GetComponentInChildren<tu::Text>(true)) t->color = Ui(0xc9cfea);
    decline.onClick.AddListener([&chest] { chest.close(); });
    chest.noThanksButton = &decline.gameObject();

    // Has the same place and size as the GET A KEY button. Neither is switched off here, so it is
    // up to the state to show one at a time.
    tu::Button& done = ActionButton(scene, "ChestCloseButton", panel, {640, 170}, "CONTINUE", kGreen);
    Place(done.gameObject(), {0.5f, 0.0f}, {0, 470}, {640, 170});
    done.onClick.AddListener([&chest] { chest.close(); });
    chest.closeButton = &done.gameObject();
}
