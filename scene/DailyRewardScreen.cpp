#include "scene/DailyRewardScreen.h"

#include "economy/DailyRewardItem.h"
#include "economy/DailyRewardManager.h"
#include "economy/DailyRewardPanel.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

constexpr glm::vec2 kCard{1000, 1480};
constexpr glm::vec2 kCell{292, 330};
constexpr float kGap = 22;
constexpr glm::vec2 kGrid{3 * kCell.x + 2 * kGap + 30, 1050};

// Cell looks: coin days on warm paper, skin days on a soft violet that says "special", the day to
// claim in gold, claimed days in a quiet green, days to come a shade darker.
const glm::vec4 kCoinDay = look::Ui(0xfff3d6);
const glm::vec4 kSkinDay = look::Ui(0xeadcff);
const glm::vec4 kClaimDay = look::Ui(0xffd95e);
const glm::vec4 kClaimedDay = look::Ui(0xd3f2dc);
const glm::vec4 kLockedDay = look::Ui(0xefe4d3);

tu::Image& Picture(Scene& scene, GameObject& cell, const char* name, float size, glm::vec2 at) {
    tu::Image& image = ui::CreateImage(scene, name, cell, {size, size}, look::kWhite, "coin");
    image.raycastTarget = false;
    image.preserveAspect = true;
    Place(image.gameObject(), {0.5f, 0.5f}, at, {size, size});
    return image;
}

GameObject& BuildCellTemplate(Scene& scene, GameObject& templates) {
    using namespace look;
    tu::Image& bg = ui::CreateImage(scene, "DailyRewardItem", templates, kCell, kCoinDay, "card");
    bg.raycastTarget = false;
    GameObject& cell = bg.gameObject();
    DailyRewardItem& item = cell.AddComponent<DailyRewardItem>();
    item.Background = &bg;
    item.RewardColor = kClaimDay;
    item.SpecialRewardColor = kSkinDay;
    item.ClaimableSpecialRewardColor = kClaimDay;
    item.LockedRewardColor = kLockedDay;
    item.ClaimedRewardColor = kClaimedDay;
    item.DefaultRewardValueTextColor = kInkSoft;
    item.ClaimableRewardValueTextColor = kInk;

    tu::Text& day = Label(scene, "DayText", cell, "DAY 1", kCaption, kInkSoft);
    Place(day.gameObject(), {0.5f, 1.0f}, {0, -42}, {kCell.x - 20, 60});
    item.DayText = &day;
    // The picture with its amount under it, both clear of the state content along the bottom.
    item.TextedRewardImage = &Picture(scene, cell, "TextedRewardImage", 112, {0, 40});
    item.RewardImage = &Picture(scene, cell, "RewardImage", 150, {0, 16});
    tu::Text& value = Label(scene, "RewardValueText", cell, "100", kBody, kInkSoft);
    Place(value.gameObject(), {0.5f, 0.5f}, {0, -44}, {kCell.x - 20, 60});
    item.RewardValueText = &value;

    // One content per state, in the state enumeration's order: claim, claimed, locked, countdown.
    GameObject& claimable = StretchedRect(scene, "ClaimableContent", cell);
    // Wide enough for the longest caption of the phrase tables ("EINSAMMELN").
    tu::Image& pill = ui::CreateImage(scene, "ClaimPill", claimable, {256, 78}, kGreen, "button");
    pill.raycastTarget = false;
    Place(pill.gameObject(), {0.5f, 0.0f}, {0, 52}, {256, 78});
    tu::Text& claimCaption = Label(scene, "ClaimText", pill.gameObject(), "CLAIM", 36, kWhite);
    Place(claimCaption.gameObject(), {0.5f, 0.5f}, {0, 2}, {250, 70});
    tu::Image& sparkle = ui::CreateImage(scene, "Sparkles", claimable, {56, 56}, kWhite, "sparkles");
    sparkle.raycastTarget = false;
    Place(sparkle.gameObject(), {1.0f, 1.0f}, {-24, -24}, {56, 56});

    GameObject& claimed = StretchedRect(scene, "ClaimedContent", cell);
    tu::Image& tick = ui::CreateImage(scene, "Tick", claimed, {120, 120}, kWhite, "check");
    tick.raycastTarget = false;
    Place(tick.gameObject(), {0.5f, 0.5f}, {0, 6}, {120, 120});
    tu::Text& claimedCaption = Label(scene, "ClaimedText", claimed, "CLAIMED", kCaption, Ui(0x2f9e5a));
    Place(claimedCaption.gameObject(), {0.5f, 0.0f}, {0, 52}, {kCell.x - 20, 70});

    GameObject& locked = StretchedRect(scene, "LockedContent", cell);
    tu::Image& lock = ui::CreateImage(scene, "Lock", locked, {64, 64}, kWhite, "lock");
    lock.raycastTarget = false;
    Place(lock.gameObject(), {0.5f, 0.0f}, {0, 44}, {56, 56});

    GameObject& time = StretchedRect(scene, "TimeContent", cell);
    tu::Image& chip = ui::CreateImage(scene, "TimeChip", time, {240, 70}, kHudChipSolid, "pill");
    chip.raycastTarget = false;
    Place(chip.gameObject(), {0.5f, 0.0f}, {0, 52}, {240, 70});
    tu::Text& left = Label(scene, "TimeText", chip.gameObject(), "00h 00m", kCaption, kWhite);
    Place(left.gameObject(), {0.5f, 0.5f}, {0, 2}, {230, 64});
    item.TimeText = &left;
    item.StateContents = {&claimable, &claimed, &locked, &time};

    // The whole cell is the claim button (an easy target), drawn last so it takes the tap; its own
    // image is clear, so its disabled tint fades nothing. Each copy binds it to itself.
    tu::Button& claim = ui::CreateButton(scene, "ClaimButton", cell, kCell);
    claim.gameObject().GetComponent<tu::Image>()->color = glm::vec4(1, 1, 1, 0);
    Rect(claim.gameObject()).Stretch();
    item.ClaimButton = &claim;
    return cell;
}

}  // namespace

void BuildDailyReward(Scene& scene, GameObject& canvas, GameObject& templates, DailyRewardManager& manager) {
    using namespace look;
    GameObject* card = nullptr;
    GameObject& root = ModalCard(scene, canvas, "DailyRewardPanel", kCard, card);
    DailyRewardPanel& panel = root.AddComponent<DailyRewardPanel>();
    panel._dailyRewardManager = &manager;
    manager.DailyRewardPanel = &panel;

    tu::Image& badge = ui::CreateImage(scene, "CalendarIcon", *card, {150, 150}, kWhite, "calendar");
    badge.raycastTarget = false;
    Place(badge.gameObject(), {0.5f, 1.0f}, {0, 0}, {150, 150});
    // A size under the usual headline's: some languages need twenty capitals on one line here.
    tu::Text& title = Headline(scene, *card, "DAILY REWARDS", kInk, 130);
    title.fontSize = 70;
    Rect(title.gameObject()).sizeDelta.x = 940;
    tu::Text& sub = Label(scene, "Subtitle", *card, "Come back every day for a new prize", kCaption, kInkSoft,
                          tu::FontStyle::Normal);
    Place(sub.gameObject(), {0.5f, 1.0f}, {0, -215}, {900, 70});

    // The grid scrolls when the prize list is longer than three rows.
    tu::Image& viewport = ui::CreateImage(scene, "Grid", *card, kGrid, glm::vec4(1, 1, 1, 0));
    Place(viewport.gameObject(), {0.5f, 1.0f}, {0, -275}, kGrid, {0.5f, 1.0f});
    tu::RectTransform& content = ui::CreateRect(scene, "Days", viewport.gameObject(), {kGrid.x, kGrid.y});
    content.anchorMin = {0.0f, 1.0f};
    content.anchorMax = {1.0f, 1.0f};
    content.pivot = {0.5f, 1.0f};
    content.sizeDelta = {0.0f, kGrid.y};
    content.SetAnchoredPosition({0, 0});
    tu::ScrollArea& scroll = viewport.gameObject().AddComponent<tu::ScrollArea>();
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.movementType = tu::ScrollArea::MovementType::Clamped;
    panel.ScrollContentObject = &content;
    panel.CellWidth = kCell.x;
    panel.CellHeight = kCell.y;
    panel.HorizontalSpacing = kGap;
    panel.VerticalSpacing = kGap;

    tu::Text& status =
        Label(scene, "StatusText", *card, "Checking today's date...", kBody, kInkSoft, tu::FontStyle::Normal);
    Place(status.gameObject(), {0.5f, 0.5f}, {0, 40}, {820, 300});
    status.gameObject().SetActive(false);
    panel.StatusText = &status;

    tu::Button& back = QuietButton(scene, "DailyRewardBackButton", *card, "Close");
    Place(back.gameObject(), {0.5f, 0.0f}, {0, 90}, {560, kMinTap});
    panel.BackButton = &back;
    panel.BindBackButton();

    panel.DailyRewardItemTemplate = &BuildCellTemplate(scene, templates);
    root.SetActive(false);

    // The menu's way into the calendar; the menu moves it into its row of buttons, so it comes and
    // goes with the menu.
    GameObject* menu = canvas.Find("TapToStartScreen");
    tu::Button& open = IconButton(scene, "DailyRewardButton", menu ? *menu : canvas, "calendar");
    Place(open.gameObject(), {0.0f, 0.0f}, {110, 650}, {kMinTap, kMinTap});
    open.onClick.AddListener([&manager] { manager.MenuButton_OnClick(); });
    open.gameObject().SetActive(false);
    manager.MenuButton = &open.gameObject();
}
