/*
 * Builds the menu button that opens the challenges and the panel itself, where three reusable
 * cards act as a window that two arrows slide along the item list. Cards, arrows and position live
 * in one PanelView, kept alive by the handlers that copy its shared_ptr. Refresh chooses the items
 * in view and Fill writes them to the cards; Press passes a tap on a card to the item behind it.
 * The cards hold no challenge data until RefreshCards is called.
 */
#include "scene/ChallengesPanelScreen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "challenges/ChallangesPanel.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/TapToStartState.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"
#include "services/AdManager.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {
// The card offset (i - 1) * step in the builder centres a row of three, so a new count here needs
// a new offset there.
constexpr int kCardsInView = 3;
constexpr float kCardWidth = 320, kCardHeight = 720, kCardSpacing = 30;

// Non-owning pointers to one card's widgets. A card is a slot, not a challenge: Fill rewrites it
// for whichever item scrolls into it.
struct CardWidgets {
    tu::Image* back = nullptr;
    tu::Text* title = nullptr;
    tu::Image* icon = nullptr;  // the level's own icon, else the mode's: a stopwatch or a finger
    tu::Text* detail = nullptr;
    tu::Text* status = nullptr;
    tu::Text* reward = nullptr;
    tu::GameObject* rewardCoin = nullptr;
    tu::GameObject* lock = nullptr;
    tu::Button* button = nullptr;
    tu::GameObject* priceCoin = nullptr;
    tu::GameObject* videoMark = nullptr;  // the retry plays a rewarded video
    tu::Text* caption = nullptr;
};

struct PanelView {
    ChallangesPanel* panel = nullptr;
    std::vector<CardWidgets> cards;
    tu::Button* left = nullptr;
    tu::Button* right = nullptr;
    // Index in ChallengeItems of the item on the leftmost card.
    int first = 0;
    // While false, the next Refresh takes its starting place from GridStart instead of keeping the
    // current one.
    bool opened = false;
};

// A phrase in the player's language; its English when no table holds it.
std::string Tr(const char* key, const char* english) {
    const tu::Localization& l = tu::Localization::Main();
    return l.HasPhrase(key) ? l.Translate(key) : english;
}

// Without a preferences object the balance counts as zero, so a challenge with a price can't be
// pressed.
float Balance() {
    return PlayerPreferences::instance ? PlayerPreferences::instance->GetCoin() : 0.0f;
}

// A missing manager counts as no video, which leaves the retry button disabled.
bool VideoReady() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->AdManager && gm->AdManager->IsRewardedReady;
}

// A null item hides the whole card and leaves its widgets as they were. For a real item the shared
// widgets are set first, because the slot may have shown a different look before; the switch then
// sets what differs. The number is for display and starts at one.
void Fill(CardWidgets& w, ChallangeItem* item, int number) {
    w.back->gameObject().SetActive(item != nullptr);
    if (!item) return;
    using namespace look;
    const bool time = item->IsTimeChallenge();
    const std::string mode = time ? Tr("time", "TIME") : Tr("move", "MOVE");
    w.title->text = "#" + std::to_string(number);
    // A time limit reads as the clock shows it.
    const std::string limit = time ? FormatChallengeTime(item->MaxValue()) : std::to_string(item->MaxValue());
    const ChallangeItem::Look cardLook = item->CurrentLook();
    w.reward->text = "";
    // Turned on again in case the slot last showed a locked item, which hides it.
    w.button->gameObject().SetActive(true);
    // The coin is an object apart from the reward text, so clearing the text alone would leave a
    // coin with no amount.
    w.rewardCoin->SetActive(cardLook == ChallangeItem::Look::Open || cardLook == ChallangeItem::Look::Fail);
    w.lock->SetActive(cardLook == ChallangeItem::Look::Locked);
    w.icon->gameObject().SetActive(cardLook != ChallangeItem::Look::Locked);
    w.icon->sprite = !item->Icon.empty() ? item->Icon : time ? "clock" : "hand";
    w.priceCoin->SetActive(cardLook == ChallangeItem::Look::Open);
    w.videoMark->SetActive(cardLook == ChallangeItem::Look::Fail);
    const bool marked = cardLook == ChallangeItem::Look::Open || cardLook == ChallangeItem::Look::Fail;
    // A marked caption keeps clear of its mark; a long one is set smaller to fit.
    tu::RectTransform& caption = Rect(w.caption->gameObject());
    caption.SetAnchoredPosition({marked ? 34.0f : 0.0f, 0.0f});
    // Both widths stay inside the 280-wide button: a marked caption reaches 34 + 90 = 124 from the
    // centre and an unmarked one 130, with the edge at 140.
    caption.SetSize({marked ? 180.0f : 260.0f, 130.0f});
    w.detail->fontSize = cardLook == ChallangeItem::Look::Locked ? kCaption : kBody;
    switch (cardLook) {
        case ChallangeItem::Look::Locked:
            w.back->color = kPaperShade;
            w.detail->text = Tr("challenge", "CHALLENGE");
            w.status->text = Tr("level", "LEVEL") + " " + std::to_string(item->UnlockLevel);
            w.button->gameObject().SetActive(false);
            break;
        case ChallangeItem::Look::Open:
            w.back->color = kPaper;
            w.detail->text = mode + "\n" + limit;
            w.status->text = "";
            w.reward->text = std::to_string(item->RewardValue);
            w.caption->text = std::to_string(item->Cost);
            // Judged on the balance at this refresh, and an exact match is enough: 100 coins pay a
            // cost of 100. Coins that arrive later count from the next refresh.
            w.button->interactable = Balance() >= float(item->Cost);
            break;
        case ChallangeItem::Look::Pass:
            w.back->color = kPaper;
            w.detail->text = mode;
            w.status->text = Tr("best_score", "BEST SCORE") + " \n" + item->BestValueText();
            w.caption->text = "PLAY";
            w.button->interactable = true;
            break;
        case ChallangeItem::Look::Fail:
            w.back->color = kPaper;
            w.detail->text = mode + "\n" + limit;
            w.status->text = "";
            w.reward->text = std::to_string(item->RewardValue);
            w.caption->text = "RETRY";
            // This too is a snapshot; SetFailRetryButtonsInteractable changes it between
            // refreshes.
            w.button->interactable = VideoReady();
            break;
    }
}

void Refresh(PanelView& v) {
    const int count = int(v.panel->ChallengeItems.size());
    if (!v.opened) {
        v.first = v.panel->GridStart();
        v.opened = true;
    }
    // Keeps the window on the list, so the arrow handlers can step without checking. With 10 items
    // first stops at 7, showing indexes 7 to 9; with two items the inner max turns -1 into 0.
    v.first = std::clamp(v.first, 0, std::max(0, count - kCardsInView));
    for (int i = 0; i < kCardsInView; ++i) {
        const int index = v.first + i;
        // A slot past the end of the list gets null and hides: with two items the third card
        // disappears.
        Fill(v.cards[i], index < count ? v.panel->ChallengeItems[index].get() : nullptr, index + 1);
    }
    v.left->interactable = v.first > 0;
    // With 10 items the right arrow goes off at first = 7, since 7 + 3 is no longer below 10.
    v.right->interactable = v.first + kCardsInView < count;
}

// The slot is a card's place on screen, so the item depends on the scroll position at the time of
// the tap: with first = 2, slot 1 is index 3, the card marked #4. The look is read again here, so
// the action follows the item's present state, not what was last drawn.
void Press(PanelView& v, int slot) {
    const int index = v.first + slot;
    if (index >= int(v.panel->ChallengeItems.size())) return;
    ChallangeItem& item = *v.panel->ChallengeItems[index];
    switch (item.CurrentLook()) {
        case ChallangeItem::Look::Open:
            item.Open();
            break;
        case ChallangeItem::Look::Pass:
            item.PlayAgain();
            break;
        case ChallangeItem::Look::Fail:
            item.Retry();
            break;
        case ChallangeItem::Look::Locked:
            break;
    }
}
}  // namespace

// ButtonRow, TapToStartPrompt and Animator are read from tap once, during this call, so they must
// be set beforehand. The open and close handlers keep a reference to tap, which must outlive both
// buttons.
ChallangesPanel& BuildChallengesPanel(Scene& scene, GameObject& canvas, TapToStartState& tap,
                                      GameObject* storeButton) {
    using namespace look;
    // The menu's way in, mirroring the store button on the other side.
    // First in the menu's row of buttons; it fades out with the menu.
    tu::Button& open =
        IconButton(scene, "ChallengesButton", tap.ButtonRow ? *tap.ButtonRow : tap.gameObject(), "trophy");
    Place(open.gameObject(), {0.0f, 0.0f}, {110, 470}, {kMinTap, kMinTap});
    tu::Image& badge =
        ui::CreateImage(scene, "ChallengeIndicator", open.gameObject(), {64, 64}, kRed, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), {1.0f, 1.0f}, {-14, -14}, {64, 64});
    tu::Text& count = Label(scene, "ChallengeIndicatorText", badge.gameObject(), "", kCaption, kWhite);
    Place(count.gameObject(), {0.5f, 0.5f}, {0, 0}, {64, 64});
    badge.gameObject().SetActive(false);
    tap.ChallengeIndicatorText = &count;
    open.onClick.AddListener([&tap] { tap.OpenCloseChallangesPanel(); });

    GameObject& root = StretchedRect(scene, "ChallengesPanel", canvas);
    tu::Image& shade = Panel(scene, "Backdrop", root, {100, 100}, kDim);
    Rect(shade.gameObject()).Stretch();
    tu::Text& title = Label(scene, "Title", root, "CHALLENGES", kHeadline, kWhite);
    Place(title.gameObject(), {0.5f, 0.5f}, {0, 520}, {1000, 120});

    // Shared because the handlers and panel hooks below go on using it after this function has
    // returned.
    auto view = std::make_shared<PanelView>();
    GameObject& row = StretchedRect(scene, "Grid", root);
    const float step = kCardWidth + kCardSpacing;
    for (int i = 0; i < kCardsInView; ++i) {
        CardWidgets w;
        w.back = &Panel(scene, "Card" + std::to_string(i), row, {kCardWidth, kCardHeight}, kPaper);
        w.back->sprite = "rounded";
        GameObject& card = w.back->gameObject();
        // The step is 320 + 30 = 350, which puts the card centres at x = -350, 0 and 350.
        Place(card, {0.5f, 0.5f}, {(i - 1) * step, 0}, {kCardWidth, kCardHeight});
        w.title = &Label(scene, "Number", card, "", kHeading, kInk);
        Place(w.title->gameObject(), {0.5f, 1.0f}, {0, -80}, {300, 100});
        w.icon = &ui::CreateImage(scene, "IconImage", card, {60, 60}, kWhite, "clock");
        w.icon->raycastTarget = false;
        Place(w.icon->gameObject(), {0.0f, 1.0f}, {56, -58}, {60, 60});
        w.detail = &Label(scene, "DetailText", card, "", kBody, kBlue);
        Place(w.detail->gameObject(), {0.5f, 1.0f}, {0, -240}, {300, 160});
        w.status = &Label(scene, "StatusText", card, "", kCaption, kInkSoft);
        Place(w.status->gameObject(), {0.5f, 1.0f}, {0, -400}, {300, 130});
        w.reward = &CoinAmount(scene, "RewardText", card, {0.5f, 1.0f}, {0, -420}, kBody, kGoldDeep);
        // CoinAmount makes this coin, so it has to be looked up by name. Fill uses the pointer
        // without a null check, so the name here must keep matching.
        w.rewardCoin = card.Find("RewardTextCoin");
        tu::Image& lock = ui::CreateImage(scene, "Lock", card, {130, 130}, kWhite, "lock");
        lock.raycastTarget = false;
        Place(lock.gameObject(), {0.5f, 0.0f}, {0, 175}, {130, 130});
        w.lock = &lock.gameObject();
        w.button = &ActionButton(scene, "OpenButton", card, {280, 150}, "", kGreen, kBody);
        Place(w.button->gameObject(), {0.5f, 0.0f}, {0, 100}, {280, 150});
        // A separate label in place of the button's own empty caption, so that Fill can shift and
        // narrow it beside a mark.
        w.caption = &Label(scene, "Caption", w.button->gameObject(), "", kBody, kWhite);
        Place(w.caption->gameObject(), {0.5f, 0.5f}, {0, 0}, {260, 130});
        w.caption->wrap = false;  // one line on a button: a long caption is set smaller instead
        tu::Image& priceCoin =
            ui::CreateImage(scene, "Coin", w.button->gameObject(), {60, 60}, kWhite, "coin");
        priceCoin.raycastTarget = false;
        Place(priceCoin.gameObject(), {0.5f, 0.5f}, {-78, 0}, {60, 60});
        w.priceCoin = &priceCoin.gameObject();
        tu::Image& video =
            ui::CreateImage(scene, "AdIcon", w.button->gameObject(), {60, 60}, kWhite, "video");
        video.raycastTarget = false;
        Place(video.gameObject(), {0.5f, 0.5f}, {-88, 0}, {60, 60});
        w.videoMark = &video.gameObject();
        w.button->onClick.AddListener([view, i] {
            Press(*view, i);
            // The press may have closed the panel; if it is still showing, the cards are redrawn
            // because the item's look or the balance may have changed.
            if (view->panel && view->panel->gameObject().activeInHierarchy()) Refresh(*view);
        });
        view->cards.push_back(w);
    }
    tu::Button& left = ActionButton(scene, "PreviousButton", root, {kMinTap, kMinTap}, "<", kBlue);
    Place(left.gameObject(), {0.5f, 0.5f}, {-200, -470}, {kMinTap, kMinTap});
    tu::Button& right = ActionButton(scene, "NextButton", root, {kMinTap, kMinTap}, ">", kBlue);
    Place(right.gameObject(), {0.5f, 0.5f}, {200, -470}, {kMinTap, kMinTap});
    left.onClick.AddListener([view] {
        --view->first;
        Refresh(*view);
    });
    right.onClick.AddListener([view] {
        ++view->first;
        Refresh(*view);
    });
    view->left = &left;
    view->right = &right;
    tu::Button& close = IconButton(scene, "CloseButton", root, "close");
    Place(close.gameObject(), {1.0f, 1.0f}, {-40, -280}, {kMinTap, kMinTap}, {1.0f, 0.5f});
    close.onClick.AddListener([&tap] { tap.OpenCloseChallangesPanel(); });

    ChallangesPanel& panel = root.AddComponent<ChallangesPanel>();
    // Refresh and Press reach the items through this pointer, so it must be set before a click or
    // hook can run them.
    view->panel = &panel;
    panel.RefreshCards = [view] {
        // Forces a return to GridStart, unlike the arrows and card taps, which keep the player's
        // place.
        view->opened = false;
        Refresh(*view);
    };
    // Touches just the failed challenges now in view; one scrolled in later takes its setting from
    // VideoReady in Fill. The second loop condition stops at the end of a list shorter than the
    // row.
    panel.SetFailRetryButtonsInteractable = [view](bool interactable) {
        const int count = int(view->panel->ChallengeItems.size());
        for (int i = 0; i < kCardsInView && view->first + i < count; ++i)
            if (view->panel->ChallengeItems[view->first + i]->CurrentLook() == ChallangeItem::Look::Fail)
                view->cards[i].button->interactable = interactable;
    };
    panel.ChallengesButton = &open.gameObject();
    panel.StoreButton = storeButton;
    panel.TapToStart = tap.TapToStartPrompt;
    // Without an animator MenuTitle is left as the component set it.
    if (tap.Animator) panel.MenuTitle = tap.Animator->gameObject().Find("Title");
    tap.ChallangesPanel = &root;
    // The panel starts closed. The menu button and the close button call the same toggle on tap,
    // which holds this root.
    root.SetActive(false);
    return panel;
}
