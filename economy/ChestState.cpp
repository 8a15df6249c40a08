/*
 * Runs one visit to the chest room as a loop of key, chest and video. OnEnable hands out the first
 * key and starts waiting for a video; OpenChest spends the key, pays coins or an item and offers
 * the video; ClaimChest gives the next key, while KeyVideoSkipped goes back to waiting. mHasKey
 * and openCount guard each of these steps, so late or repeated calls do nothing. close reports the
 * chest that was passed up and moves on to the game over state.
 */
#include "economy/ChestState.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "game/GameOverState.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

namespace {

void Show(const tu::Ref<tu::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void Show(const tu::Ref<tu::Button>& b, bool on) {
    if (b) b->gameObject().SetActive(on);
}

void Tint(const tu::Ref<tu::GameObject>& o, const glm::vec4& color) {
    if (!o) return;
    if (auto* image = o->GetComponent<tu::Image>()) image->color = color;
}

tu::RectTransform* RectOf(tu::GameObject& o) {
    return o.GetComponent<tu::RectTransform>();
}

// Halves go to the even neighbour (2.5 -> 2, 7.5 -> 8).
int RoundHalfEven(double x) {
    const double lower = std::floor(x);
    const double frac = x - lower;
    if (frac > 0.5) return int(lower) + 1;
    if (frac < 0.5) return int(lower);
    return std::fmod(lower, 2.0) == 0.0 ? int(lower) : int(lower) + 1;
}

}  // namespace

// Level 3 pays 8 from the first chest (7.5 rounded to even) and 15 from a later one. The cap is
// reached at level 160 for the first chest and at level 80 for the others.
int ChestState::ChestCoinValue(int n, bool firstChest) {
    const int value = firstChest ? RoundHalfEven(double(n) * 2.5) : n * 5;
    return std::min(value, CoinCap);
}

// Cuts the text at commas and keeps the order, since OpenChest picks a chance by its position. A
// dropped piece moves the later ones forward: "x,75" gives {75}, which then applies to the first
// chest. Values are not checked against 0 to 100.
std::vector<int> ChestState::ParseChances(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    // The test includes the end of the text, so an empty text or a trailing comma yields one empty
    // piece, which is logged and dropped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        // A piece of blanks only is emptied here, since npos as a count erases to the end. On the
        // next line npos + 1 wraps to 0, so an empty piece stays empty.
        piece.erase(0, piece.find_first_not_of(" \t"));
        piece.erase(piece.find_last_not_of(" \t") + 1);
        int value = 0;
        auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The number must use up the whole piece, so "50%" is refused instead of being read as 50.
        if (ec == std::errc() && p == piece.data() + piece.size() && !piece.empty())
            out.push_back(value);
        else
            tu::Log::Warning("Chest chance \"", piece, "\" in \"", text,
                             "\" is not a whole number; left out");
        start = end + 1;
    }
    return out;
}

// Stops the flight first, or it would go on moving the key after the reset. The parent is set
// before the position because KeyHome is measured inside the panel. This resets only the picture;
// mHasKey is left to the callers.
void ChestState::ResetKey() {
    if (!key) return;
    tu::Tweens::Kill(*key);
    Tint(key, defaultColor);
    if (chestPanel) key->SetParent(chestPanel.get(), false);
    if (auto* rect = RectOf(*key)) rect->SetAnchoredPosition(KeyHome);
    key->transform().localRotation = glm::quat(1, 0, 0, 0);
    Show(keyTarget, true);
    Show(noKeyLeftGO, false);
}

void ChestState::OnEnable() {
    ResetKey();
    PangolinConnection::ChestRoomShown();
    defaultPosy = 0;
    coinPosy = 16;
    defaultScale = 175;
    coinScale = 100;
    // The key flies from the top of the screen to its place beside the key holder.
    if (key && keyTarget && keyTarget->parent()) {
        // The key joins the target's parent so that the target's local position can serve as the
        // end point of the flight.
        key->SetParent(keyTarget->parent(), true);
        if (auto* rect = RectOf(*key)) rect->SetAnchoredPosition(KeyFlightStart);
        float halfWidth = 0.0f;
        if (auto* rect = RectOf(*keyTarget)) halfWidth = rect->size().x / 2.0f;
        const glm::vec3 at = keyTarget->transform().localPosition;
        // The key stops 20 units left of the target's left edge if the target's pivot is central:
        // with the target at x 100 and 60 wide, it ends at 50.
        tu::Tweens::LocalMove(key->transform(), {at.x - (halfWidth + 20.0f), at.y, 0.0f}, 1.0).SetLink(*this);
        tu::Tweens::LocalRotateEuler(key->transform(), {0.0f, 0.0f, 50.0f}, 1.0).SetLink(*this);
    }
    if (PlayerPreferences* prefs = PlayerPreferences::instance) {
        prefs->ResetChestExperience();
        StartVideoWait();
        prefs->AddChestBarSize();
    }
    usedChest.clear();
    hangerBool = false;
    openCount = 0;
    // The first key costs no video.
    mHasKey = true;
    ShowVideoButton(false);
    Show(noThanksButton, false);
    Show(closeButton, false);
    for (size_t i = 0; i < 3; ++i) {
        Show(chestObj[i], true);
        if (chestRewardImage[i]) chestRewardImage[i]->gameObject().SetActive(false);
        Show(chestRewardImageContent[i], false);
        Show(puffEffect[i], false);
        if (chestButtons[i]) chestButtons[i]->interactable = true;
        if (coinText[i]) coinText[i]->text.clear();
    }
    // Read again at each showing, so changed chances take effect with the next room.
    firstChestIndexes = ParseChances(PangolinConnection::GetFirstChestProbability());
    restOfChestIndexes = ParseChances(PangolinConnection::GetRestOfChestProbability());
}

// Clearing the id matters as well as stopping the routine, because ShowVideoButton takes a set id
// to mean that a wait is running.
void ChestState::OnDisable() {
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = {};
    ResetKey();
}

void ChestState::ShowVideoButton(bool on) {
    Show(getx1RewardedButton, on);
    // The loading badge sits beside the button: it shows only with it, while no video is ready.
    const bool waiting = mSkipRoutine && !(IsRewardedReady && IsRewardedReady());
    Show(adsCoinButtonCountDown, on && waiting);
}

// Keeps at most one wait running: the old routine is stopped before its id is overwritten. The
// button stays locked until WaitForVideo finds a video.
void ChestState::StartVideoWait() {
    if (getx1RewardedButton) getx1RewardedButton->interactable = false;
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = tu::Tasks::Start(*this, WaitForVideo());
}

tu::Task ChestState::WaitForVideo() {
    auto ready = [this] { return IsRewardedReady && IsRewardedReady(); };
    if (!ready())
        Show(adsCoinButtonCountDown, getx1RewardedButton && getx1RewardedButton->gameObject().activeSelf());
    // While IsRewardedReady is unset this does not come true, so the routine waits until it is
    // stopped.
    co_await tu::WaitUntil(ready);
    Show(adsCoinButtonCountDown, false);
    if (gameObject().activeInHierarchy() && getx1RewardedButton) getx1RewardedButton->interactable = true;
    // Marks the wait as over, so ShowVideoButton no longer shows the loading badge.
    mSkipRoutine = {};
}

// Spends the key, decides between item and coins, shows the prize and then offers the next step.
// The key is taken before anything is paid, so a repeated call stops at the guard.
void ChestState::OpenChest(int val) {
    if (val < 0 || val > 2 || !gameObject().activeInHierarchy()) return;
    const size_t i = size_t(val);
    // One key, one chest: a second press (or a press on an open chest) before a new key pays nothing.
    const bool used = std::find(usedChest.begin(), usedChest.end(), chestButtons[i]) != usedChest.end();
    if (!mHasKey || used || openCount >= 3) return;
    mHasKey = false;
    Tint(key, disabledColor);
    Show(keyTarget, false);
    Show(noKeyLeftGO, true);
    ++openCount;
    // All three are locked, not just the opened one; ClaimChest unlocks those still unused.
    for (auto& b : chestButtons)
        if (b) b->interactable = false;
    Show(puffEffect[i], true);
    Show(chestObj[i], false);
    usedChest.push_back(chestButtons[i]);

    PlayerPreferences* prefs = PlayerPreferences::instance;
    GameManager* gm = GameManager::Instance;
    std::vector<AvailableItem> items =
        prefs ? prefs->GetAvailableItemsByType(PageIndex) : std::vector<AvailableItem>{};
    const int n = gm && gm->LevelManager ? gm->LevelManager->CurrentLevel() + 1 : 1;
    // openCount has already been raised, so 1 means the chest being opened now is the first.
    const int value = ChestCoinValue(n, openCount == 1);

    bool item = false;
    // Once an item has been given in this room, or none is left to give, the chest pays coins
    // without a draw.
    if (!items.empty() && !hangerBool) {
        size_t pageCount = 0;
        if (gm && gm->Store && PageIndex < int(gm->Store->Pages.size()))
            pageCount = gm->Store->Pages[size_t(PageIndex)].itemList.size();
        // Only the free item owned: the first-room chances; more owned: the rest.
        const std::vector<int>& chances =
            pageCount - 1 == items.size() ? firstChestIndexes : restOfChestIndexes;
        // The first chest uses entry 0 and the second entry 1; a list too short counts as chance
        // 0. With {50, 75} the second chest gives an item when the draw is below 75. The third
        // skips the draw and always picks an item here.
        const size_t entry = openCount == 1 ? 0 : 1;
        const int chance = entry < chances.size() ? chances[entry] : 0;
        item = openCount == 3 || tu::Random::Global().Range(0, 100) < chance;
    }

    std::string reward;
    tu::Image* picture = chestRewardImage[i].get();
    Item* cell = nullptr;
    AvailableItem drawn;
    if (item) {
        drawn = items[size_t(tu::Random::Global().Range(0, int(items.size())))];
        // Granting goes through the store's own cell, so the drawn id is looked up among the cells
        // of the page. Without a match, cell stays null.
        if (gm && gm->Store && PageIndex < int(gm->Store->mPages.size()) &&
            gm->Store->mPages[size_t(PageIndex)])
            for (auto& c : gm->Store->mPages[size_t(PageIndex)]->mItems)
                if (c && c->ID == drawn.id) cell = c.get();
        if (!cell)
            tu::Log::Warning("Chest room: no store cell for item ", drawn.id, "; the chest pays coins");
    }
    // Tests the cell and not the draw, so a failed lookup still pays coins and leaves hangerBool
    // unset; a later chest can then still give an item.
    if (cell) {
        hangerBool = true;
        cell->ItemBuyed(true);
        cell->ItemOnClick(false);
        if (coinText[i]) coinText[i]->text.clear();
        if (picture) {
            picture->sprite = drawn.sprite;
            if (auto* rect = RectOf(picture->gameObject())) {
                rect->SetAnchoredPosition({0.0f, float(defaultPosy)});
                rect->SetSize(glm::vec2(float(defaultScale)));
            }
        }
        reward = cell->mItem.itemName;
    } else {
        PangolinConnection::ChestOpenedCoinTransaction(value);
        if (prefs) prefs->SetCoin(float(value), true);
        if (coinText[i]) coinText[i]->text = std::to_string(value);
        if (picture) {
            picture->sprite = coinSprite;
            if (auto* rect = RectOf(picture->gameObject())) {
                rect->SetAnchoredPosition({0.0f, float(coinPosy)});
                rect->SetSize(glm::vec2(float(coinScale)));
            }
        }
        reward = std::to_string(value);
    }
    Show(chestRewardImageContent[i], true);
    if (picture) picture->gameObject().SetActive(true);

    if (openCount == 1)
        PangolinConnection::FirstChestOpened(reward);
    else if (openCount == 2)
        PangolinConnection::SecondChestOpened(reward);
    else
        PangolinConnection::ThirdChestOpened(reward);

    const bool more = openCount < 3;
    // After the first chest the wait begun in OnEnable still serves. The new wait must start
    // before ShowVideoButton, which reads mSkipRoutine to decide on the badge.
    if (more && openCount > 1) StartVideoWait();  // the last video is spent; wait for the next one
    ShowVideoButton(more);
    Show(noThanksButton, more);
    Show(closeButton, !more);
}

// Only asks for the video and gives nothing itself; the key comes from ClaimChest, and
// KeyVideoSkipped makes the button wait again.
void ChestState::ShowRewardedGiftx1() {
    if (!gameObject().activeInHierarchy() || mHasKey || openCount >= 3) return;
    if (!IsRewardedReady || !IsRewardedReady()) return;
    // No second video while one plays: the button waits for the result.
    if (getx1RewardedButton) getx1RewardedButton->interactable = false;
    if (ShowKeyVideo) ShowKeyVideo();
}

void ChestState::ClaimChest() {
    // A reward that arrives after the room closed, or while a key is still unused, gives nothing.
    if (!gameObject().activeInHierarchy() || mHasKey || openCount >= 3) return;
    mHasKey = true;
    // Opened chests stay locked, so a new key can only go to a chest that has not paid yet.
    for (auto& b : chestButtons)
        if (b && std::find(usedChest.begin(), usedChest.end(), b) == usedChest.end()) {
            b->interactable = true;
            for (size_t i = 0; i < 3; ++i)
                if (chestButtons[i] == b) Show(chestObj[i], true);
        }
    ShowVideoButton(false);
    Show(noThanksButton, false);
    Tint(key, defaultColor);
    Show(keyTarget, true);
    Show(noKeyLeftGO, false);
}

void ChestState::KeyVideoSkipped() {
    if (!gameObject().activeInHierarchy() || mHasKey || openCount >= 3) return;
    StartVideoWait();
    // Passes the button's present visibility back in, which refreshes the badge without showing or
    // hiding the button.
    ShowVideoButton(getx1RewardedButton && getx1RewardedButton->gameObject().activeSelf());
}

// openCount names the chest passed up: after one it is the second, after two the third. With none
// or all three opened nothing is reported.
void ChestState::close() {
    if (openCount == 2)
        PangolinConnection::ThirdChestSkipped();
    else if (openCount == 1)
        PangolinConnection::SecondChestSkipped();
    GameManager* gm = GameManager::Instance;
    if (tu::StateMachine* m = machine()) m->Exit();
    // Set before the game over state is opened, so the value is already in place when that state
    // starts.
    GameOverState::Wait = 0.0f;
    if (gm && gm->GameStateMachine) gm->GameStateMachine->OpenGameOverState();
    if (gm) gm->OpenLevelCompletedPanel();
}
