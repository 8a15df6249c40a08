#include "scene/StoreScreen.h"

#include <string>

#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/SpecialPage.h"
#include "economy/Store.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scene/Widgets.h"

using tu::GameObject;
using tu::Scene;
using namespace widgets;
namespace ui = tu::ui;

namespace {

// The sheet covers the lower part of the screen; the level shows above it.
constexpr float kSheetHeight = 1190.0f;
constexpr float kTabRowY = -92.0f;  // from the sheet's top
constexpr glm::vec2 kTabSize{236.0f, 140.0f};
constexpr float kCell = 164.0f;
constexpr glm::vec2 kCellStep{198.0f, 218.0f};
constexpr float kGridTop = -250.0f;  // from the sheet's top: the first row's top
constexpr float kBottomRowY = 110.0f;

const glm::vec4 kCellLocked = look::Ui(0xe9dccb);
const glm::vec4 kTabIdle = look::Ui(0xf0e2cf);
const glm::vec4 kTabOn = look::Ui(0xffffff);

// One cell: a tile that takes the item's colour once owned, its icon, the lock until then, the name
// under it and a gold ring while selected.
GameObject& BuildCell(Scene& scene, GameObject& templates) {
    using namespace look;
    GameObject& cell = ui::CreateRect(scene, "ItemCell", templates, {kCell, kCell + 40}).gameObject();
    // Cells hang from the grid's top edge; the page lays them out in rows from there.
    Place(cell, {0.5f, 1.0f}, {0, 0}, {kCell, kCell + 40}, {0.5f, 1.0f});
    Item& item = cell.AddComponent<Item>();
    tu::Image& ring =
        ui::CreateImage(scene, "SelectedFrame", cell, {kCell + 24, kCell + 24}, kGold, "rounded");
    ring.raycastTarget = false;
    Place(ring.gameObject(), {0.5f, 1.0f}, {0, -kCell * 0.5f}, {kCell + 24, kCell + 24});
    ring.gameObject().SetActive(false);
    tu::Button& button = ui::CreateButton(scene, "Frame", cell, {kCell, kCell});
    Place(button.gameObject(), {0.5f, 1.0f}, {0, -kCell * 0.5f}, {kCell, kCell});
    tu::Image& frame = *button.gameObject().GetComponent<tu::Image>();
    frame.sprite = "rounded";
    frame.color = kCellLocked;
    tu::Image& icon =
        ui::CreateImage(scene, "Icon", button.gameObject(), {kCell - 50, kCell - 50}, kWhite, "");
    icon.raycastTarget = false;
    Place(icon.gameObject(), {0.5f, 0.5f}, {0, 0}, {kCell - 50, kCell - 50});
    icon.gameObject().SetActive(false);
    tu::Image& lock = ui::CreateImage(scene, "Lock", button.gameObject(), {90, 90}, kWhite, "lock");
    lock.raycastTarget = false;
    Place(lock.gameObject(), {0.5f, 0.5f}, {0, 0}, {90, 90});
    tu::Text& name = Label(scene, "Name", cell, "", 28.0f, kInkSoft, tu::FontStyle::Bold);
    Place(name.gameObject(), {0.5f, 0.0f}, {0, 14}, {kCellStep.x, 36});
    item.mButton = &button;
    item.mImage = &frame;
    item.mIcon = &icon;
    item.mLock = &lock.gameObject();
    item.mName = &name;
    item.mSelectedFrame = &ring.gameObject();
    item.Selected = item.Normal = "rounded";
    return cell;
}

// The parts every page shares: the title and the grid; regular pages add Open Now.
template <typename T>
T& BuildPageBody(Scene& scene, GameObject& page, GameObject& cell) {
    using namespace look;
    T& p = page.AddComponent<T>();
    tu::Text& title = Label(scene, "PageName", page, "", kBody, kInk);
    Place(title.gameObject(), {0.5f, 1.0f}, {0, -205}, {900, 64});
    title.fontSize = kCaption;
    title.color = kInkSoft;
    GameObject& grid = ui::CreateRect(scene, "Grid", page, {1000, 700}).gameObject();
    Place(grid, {0.5f, 1.0f}, {0, kGridTop}, {1000, 700}, {0.5f, 1.0f});
    p.mPageNameText = &title;
    p.mGrid = &grid;
    p.mItemTemplate = &cell;
    p.CellStep = kCellStep;
    p.GridTopY = kGridTop;
    p.GridScrolledY = kGridTop + kCellStep.y;
    return p;
}

}  // namespace

StoreScreen BuildStoreScreen(Scene& scene, GameObject& canvas, GameObject& templates,
                             GameObject& tapToStartState, Store*& storeOut) {
    using namespace look;
    StoreScreen out;
    GameObject& root = StretchedRect(scene, "Store", canvas);
    Store& store = root.AddComponent<Store>();
    storeOut = &store;
    out.root = &root;

    tu::Image& sheet = Panel(scene, "Sheet", root, {1080, kSheetHeight}, kPaper);
    sheet.sprite = "panel";
    Place(sheet.gameObject(), {0.5f, 0.0f}, {0, kSheetHeight * 0.5f - 40}, {1080, kSheetHeight + 80});
    // The sheet runs past the bottom edge so its lower corners never show; its content starts on screen.
    GameObject& body = StretchedRect(scene, "Body", sheet.gameObject());
    Rect(body).Stretch();
    Rect(body).sizeDelta = {0.0f, -80.0f};
    Rect(body).SetAnchoredPosition({0.0f, 40.0f});
    store.mPageParent = &body;

    // Tabs, one per page; each carries a badge for "this page has become affordable".
    const char* tabIcons[] = {"emoji:1F9F6", "emoji:1F3D6", "emoji:1FAB5", "calendar"};
    const char* tabNames[] = {"ROPES", "WORLDS", "STICKS", "DAILY"};
    for (int i = 0; i < 4; ++i) {
        tu::Button& tab = ui::CreateButton(scene, std::string("Tab") + std::to_string(i), body, kTabSize);
        Place(tab.gameObject(), {0.5f, 1.0f}, {(float(i) - 1.5f) * (kTabSize.x + 14), kTabRowY}, kTabSize);
        tu::Image& tabImage = *tab.gameObject().GetComponent<tu::Image>();
        tabImage.sprite = "button_flat";
        tabImage.color = kTabIdle;
        tu::Image& icon = ui::CreateImage(scene, "Icon", tab.gameObject(), {76, 76}, kWhite, tabIcons[i]);
        icon.raycastTarget = false;
        Place(icon.gameObject(), {0.0f, 0.5f}, {52, 4}, {76, 76});
        tu::Text& caption = Label(scene, "Caption", tab.gameObject(), tabNames[i], 34.0f, kInk);
        Place(caption.gameObject(), {1.0f, 0.5f}, {-68, 0}, {140, 60});
        tu::Image& badge =
            ui::CreateImage(scene, "TabExclamation", tab.gameObject(), {44, 44}, kRed, "circle");
        badge.raycastTarget = false;
        Place(badge.gameObject(), {1.0f, 1.0f}, {-10, -10}, {44, 44});
        tu::Text& mark = Label(scene, "Mark", badge.gameObject(), "!", 34.0f, kWhite);
        Place(mark.gameObject(), {0.5f, 0.5f}, {0, 2}, {44, 44});
        badge.gameObject().SetActive(false);
        store.Tabs.emplace_back(&tabImage);
        store.TabExclamations.emplace_back(&badge.gameObject());
        tab.onClick.AddListener([&store, i] {
            store.SetPage(i);
            if (i < int(store.Pages.size()))
                store.SetPageEvents();
            else
                store.DailyRewardsStoreTapped();
        });
    }
    store.TabSelected = "button";
    store.TabNormal = "button_flat";
    store.TabSelectedColor = kTabOn;
    store.TabNormalColor = kTabIdle;

    // Templates of the cells and pages.
    GameObject& cell = BuildCell(scene, templates);
    GameObject& pageTemplate = StretchedRect(scene, "PageTemplate", templates);
    Page& page = BuildPageBody<Page>(scene, pageTemplate, cell);
    tu::Button& openNow = ActionButton(scene, "OpenNowButton", pageTemplate, {540, 150}, "", kGreen);
    Place(openNow.gameObject(), {0.0f, 0.0f}, {310, kBottomRowY}, {540, 150});
    tu::Text& open = Label(scene, "OpenCaption", openNow.gameObject(), "OPEN", kHeading, kWhite);
    open.raycastTarget = false;
    Place(open.gameObject(), {0.0f, 0.5f}, {130, 4}, {220, 110});
    tu::Image& coin = ui::CreateImage(scene, "Coin", openNow.gameObject(), {70, 70}, kWhite, "coin");
    coin.raycastTarget = false;
    Place(coin.gameObject(), {0.5f, 0.5f}, {40, 0}, {70, 70});
    tu::Text& price = Label(scene, "OpenNowText", openNow.gameObject(), "1000", kHeading, kWhite);
    price.raycastTarget = false;
    price.alignment = tu::TextAnchor::MiddleLeft;
    Place(price.gameObject(), {0.5f, 0.5f}, {170, 4}, {180, 110});
    page.OpenNowButton = &openNow;
    page.OpenNowText = &price;
    store.mPageTemplate = &pageTemplate;

    // The special page: sub-page buttons instead of Open Now, and a note on where its items come from.
    GameObject& specialTemplate = StretchedRect(scene, "SpecialPageTemplate", templates);
    SpecialPage& special = BuildPageBody<SpecialPage>(scene, specialTemplate, cell);
    const char* subPages[] = {"ROPES", "STICKS"};
    for (int i = 0; i < 2; ++i) {
        tu::Button& b = ActionButton(scene, std::string("SubPage") + std::to_string(i), specialTemplate,
                                     {300, kMinTap}, subPages[i], kWhite, kCaption);
        Place(b.gameObject(), {0.5f, 1.0f}, {(float(i) - 0.5f) * 320, -242}, {300, kMinTap});
        if (auto* t = b.gameObject().GetComponentInChildren<tu::Text>(true)) t->color = kInk;
        special.PageButtons.emplace_back(&b);
    }
    // The sub-page buttons take the title's place; the grid starts below them.
    Place(*special.mGrid, {0.5f, 1.0f}, {0, kGridTop - 84}, {1000, 700}, {0.5f, 1.0f});
    special.GridTopY = kGridTop - 84;
    special.GridScrolledY = special.GridTopY + kCellStep.y;
    special.mPageNameText = nullptr;
    if (GameObject* title = specialTemplate.Find("PageName")) title->SetActive(false);
    tu::Text& note =
        Label(scene, "Note", specialTemplate, "Won on the daily reward calendar", kCaption, kInkSoft);
    Place(note.gameObject(), {0.5f, 0.0f}, {0, kBottomRowY}, {900, 70});
    special.SelectedColor = kGold;
    special.GridWidth = 1400.0f;
    store.mSpecialPageTemplate = &specialTemplate;

    // Coins for a video, beside Open Now.
    tu::Button& video = ActionButton(scene, "VideoRewardedButton", body, {420, 150}, "+200", kBlue, 64.0f);
    Place(video.gameObject(), {1.0f, 0.0f}, {-250, kBottomRowY}, {420, 150});
    AdMark(scene, video);
    if (auto* caption = video.gameObject().GetComponentInChildren<tu::Text>()) {
        Place(caption->gameObject(), {0.5f, 0.5f}, {44, 4}, {300, 110});
        store.VideoRewardedeText = caption;
    }
    video.onClick.AddListener([&store] { store.RewardedVideoButton(); });
    store.VideoRewardedButton = &video;
    store.VideoRewardedButtonCountdown = &LoadingBadge(scene, video);

    tu::Button& close = IconButton(scene, "CloseButton", root, "close");
    // Where the top bar's store button sits, so the same spot opens and closes the store.
    Place(close.gameObject(), {1.0f, 1.0f}, {-40, -280}, {kMinTap, kMinTap}, {1.0f, 0.5f});
    store.CloseButton = &close.gameObject();
    out.root = &root;
    // Only the tap-to-start screen's widgets: the state object itself must stay, its activation is
    // the state's entry.
    GameObject* menu = canvas.Find("TapToStartScreen");
    if (!menu) menu = tapToStartState.Find("TapToStartScreen");
    if (menu) store.HideWhileOpen.emplace_back(menu);

    // The tap-to-start screen's own way into the store.
    // Inside the menu's own widgets, after its full-screen tap area, so a tap on it opens the store
    // instead of starting the level; it comes and goes with the menu.
    tu::Button& startStore =
        IconButton(scene, "StoreButtonTapToStart", menu ? *menu : tapToStartState, "store");
    Place(startStore.gameObject(), {1.0f, 0.0f}, {-110, 470}, {kMinTap, kMinTap});
    tu::Image& badge = ui::CreateImage(scene, "OpenStoreExclamationTapToStart", startStore.gameObject(),
                                       {50, 50}, kRed, "circle");
    badge.raycastTarget = false;
    Place(badge.gameObject(), {1.0f, 1.0f}, {-14, -14}, {50, 50});
    badge.gameObject().SetActive(false);
    out.tapToStartButton = &startStore.gameObject();
    out.tapToStartBadge = &badge.gameObject();
    return out;
}
