#include "scene/LevelCompleteScreen.h"

#include "game/GameOverState.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "scene/BarTint.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

GameObject& BuildLevelComplete(Scene& scene, GameObject& canvas, GameOverState& end) {
    using namespace look;
    GameObject* card = nullptr;
    GameObject& panel = ModalCard(scene, canvas, "LevelCompletedPanel", {900, 1060}, card);
    // "Tap to continue" means a tap on the card too: the card lets taps through to the continue area
    // behind it, which is only interactable in the layouts that offer it.
    card->GetComponent<tu::Image>()->raycastTarget = false;
    Headline(scene, *card, "LEVEL COMPLETE!", kGreen);
    tu::Image& star = ui::CreateImage(scene, "Star", *card, {200, 200}, kWhite, "star");
    star.raycastTarget = false;
    Place(star.gameObject(), {0.5f, 1.0f}, {0, -300}, {200, 200});

    // Progress toward the next mechanic or the gift: a trough, its fill and the number, with the gift
    // at the end of the bar so the bar says what it fills toward.
    GameObject& progress = StretchedRect(scene, "Progress", *card);
    tu::Image& outline = Panel(scene, "ProgressOutline", progress, {640, 72}, kWhite);
    outline.sprite = "bar";
    outline.raycastTarget = false;
    Place(outline.gameObject(), {0.5f, 1.0f}, {-40, -490}, {640, 72});
    tu::Image& fill = Panel(scene, "ProgressFill", outline.gameObject(), {624, 56}, kWhite);
    fill.sprite = "bar_fill";
    fill.raycastTarget = false;
    fill.type = tu::Image::Type::Filled;
    fill.fillMethod = tu::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    Place(fill.gameObject(), {0.5f, 0.5f}, {0, 0}, {624, 56});
    BarTint& tint = progress.AddComponent<BarTint>();
    tint.trough = &outline;
    tint.fill = &fill;
    tint.troughColor = kPaperShade;
    tint.fillColor = kGold;
    tu::Text& percent = Label(scene, "ProgressText", outline.gameObject(), "0", kCaption, kInk);
    Place(percent.gameObject(), {0.5f, 0.5f}, {0, 0}, {300, 60});
    tu::Image& gift = ui::CreateImage(scene, "GiftIcon", progress, {120, 120}, kWhite, "gift");
    gift.raycastTarget = false;
    Place(gift.gameObject(), {0.5f, 1.0f}, {320, -480}, {120, 120});
    tu::Text& coming = Label(scene, "NewMechanicText", progress, "NEW MECHANIC SOON", kCaption, kInkSoft);
    Place(coming.gameObject(), {0.5f, 1.0f}, {0, -580}, {860, 60});
    tu::Text& unlocked =
        Label(scene, "NewMechanicUnlockedText", progress, "NEW MECHANIC UNLOCKED!", kCaption, kGreen);
    Place(unlocked.gameObject(), {0.5f, 1.0f}, {0, -580}, {860, 60});
    unlocked.gameObject().SetActive(false);

    // The reward: the coin and its amount, centred as a pair.
    constexpr float kCoinRow = 380.0f, kButtonRow = 205.0f, kQuietRow = 68.0f;  // from the card's bottom
    auto coinRow = [&](GameObject& parent, const std::string& name) -> tu::Text& {
        tu::Image& icon = ui::CreateImage(scene, name + "Icon", parent, {100, 100}, kWhite, "coin");
        icon.raycastTarget = false;
        Place(icon.gameObject(), {0.5f, 0.0f}, {-70, kCoinRow}, {100, 100});
        tu::Text& t = Label(scene, name, parent, "0", kTitle * 0.8f, kGoldDeep);
        Place(t.gameObject(), {0.5f, 0.0f}, {-10, kCoinRow}, {300, 120}, {0.0f, 0.5f});
        t.alignment = tu::TextAnchor::MiddleLeft;
        return t;
    };

    // Layout coinx3: the plain claim and the tripled claim side by side.
    GameObject& reward = StretchedRect(scene, "RewardContent", *card);
    tu::Text& plain = coinRow(reward, "CoinText");
    tu::Button& claim = ActionButton(scene, "CoinButton", reward, {370, 160}, "CLAIM", kBlue);
    Place(claim.gameObject(), {0.5f, 0.0f}, {-200, kButtonRow}, {370, 160});
    tu::Button& triple = ActionButton(scene, "AdsCoinButton", reward, {370, 160}, "x3", kGreen);
    Place(triple.gameObject(), {0.5f, 0.0f}, {200, kButtonRow}, {370, 160});
    AdMark(scene, triple);
    if (GameObject* t = triple.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {40, 22}, {240, 90});
    tu::Text& tripled = Label(scene, "AdsCoinText", triple.gameObject(), "0", kCaption, kWhite);
    Place(tripled.gameObject(), {0.5f, 0.5f}, {30, -42}, {260, 50});
    GameObject& loading = LoadingBadge(scene, triple);

    // Layout no_claimx3: the plain amount, and a tap anywhere goes on.
    GameObject& abReward = StretchedRect(scene, "ABRewardContent", *card);
    tu::Text& abPlain = coinRow(abReward, "AbCoinText");
    tu::Text& abHint = Label(scene, "Hint", abReward, "TAP TO CONTINUE", kBody, kInkSoft);
    Place(abHint.gameObject(), {0.5f, 0.0f}, {0, kButtonRow}, {860, 80});
    abReward.SetActive(false);

    // Layout getx3: the tripled claim, with a continue caption after a while.
    GameObject& ab2Reward = StretchedRect(scene, "AB2RewardContent", *card);
    tu::Text& ab2Plain = coinRow(ab2Reward, "Ab2CoinText");
    tu::Button& ab2 = ActionButton(scene, "Ab2RewardButton", ab2Reward, {600, 160}, "CLAIM x3", kGreen);
    Place(ab2.gameObject(), {0.5f, 0.0f}, {0, kButtonRow}, {600, 160});
    AdMark(scene, ab2);
    if (GameObject* t = ab2.gameObject().Find("Text")) Place(*t, {0.5f, 0.5f}, {40, 0}, {472, 110});
    tu::Text& cont = Label(scene, "ContinueText", ab2Reward, "NO THANKS", kBody, kInkSoft);
    Place(cont.gameObject(), {0.5f, 0.0f}, {0, kQuietRow}, {860, 80});
    cont.gameObject().SetActive(false);
    ab2Reward.SetActive(false);

    // A tap anywhere continues (plain claim) where the layout allows it. It lies behind the card and
    // is its own widget, so its disabled tint never fades the card.
    tu::Button& tapToContinue = ui::CreateButton(scene, "TapToContinue", panel, {100, 100});
    Rect(tapToContinue.gameObject()).Stretch();
    tapToContinue.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    tapToContinue.gameObject().SetAsFirstSibling();
    tapToContinue.interactable = false;

    end.progressFillImage = &fill;
    end.progressOutlineImage = &outline;
    end.progressText = &percent;
    end.progressContent = &progress;
    end.NewMechanicText = &coming.gameObject();
    end.NewMechanicUnlockedText = &unlocked.gameObject();
    end.rewardContent = &reward;
    end.ABRewardContent = &abReward;
    end.AB2RewardContent = &ab2Reward;
    end.coinButton = &claim;
    end.adsCoinButton = &triple;
    end.Ab2RewardButton = &ab2;
    end.adsCoinButtonCountDown = &loading;
    end.coinText = &plain;
    end.AbCoinText = &abPlain;
    end.Ab2CoinText = &ab2Plain;
    end.adsCoinText = &tripled;
    end.TapToContinue = &tapToContinue;
    end.ContinueText = &cont.gameObject();
    end.coinParent = card;
    end.KnodeSprites = {"bar", "bar_fill"};
    end.LockSprites = {"bar", "bar_fill"};
    end.MultiRingSprites = {"bar", "bar_fill"};
    end.GiftSprites = {"bar", "bar_fill"};

    claim.onClick.AddListener([&end] { end.OnClickCoinButton(); });
    tapToContinue.onClick.AddListener([&end] { end.OnClickCoinButton(); });
    triple.onClick.AddListener([&end] { end.OnClickAdsCoinButton(); });
    ab2.onClick.AddListener([&end] { end.OnClickAdsCoinButton(); });
    reward.SetActive(false);
    progress.SetActive(false);
    panel.SetActive(false);
    return panel;
}
