/*
 * Keeps one store cell in step with what the player owns and has selected. SetData comes first,
 * because SetActive compares the ID it stores with the owned ids. ItemBuyed records ownership but
 * does not equip. Equipping runs from ItemOnClick through Page::SelectItem, which calls back into
 * ActivateAction and SetSelect.
 */
#include "economy/Item.h"

#include <algorithm>

#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/SkinManager.h"
#include "game/GameManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

void Item::SetData(Page& page, const InventoryItem& item, PageName type,
                   const std::vector<std::string>& pageEvent) {
    mPage = &page;
    mItem = item;
    itemType = type;
    mEvent = pageEvent;
    ID = item.ItemID;
    if (mName) mName->text = item.itemName;
    if (mButton)
        mButton->onClick.AddListener([self = tu::Ref<Item>(this)] {
            if (self) self->ItemOnClick(true);
        });
}

void Item::SetActive(const std::vector<int>& items) {
    IsOpened = std::find(items.begin(), items.end(), ID) != items.end();
    SetButtonData();
}

void Item::SetButtonData() {
    // A cell not owned keeps the template's locked look.
    if (!IsOpened) return;
    if (mLock) mLock->SetActive(false);
    if (mIcon) {
        mIcon->gameObject().SetActive(true);
        mIcon->sprite = mItem.itemIcon;
    }
    if (mImage) mImage->color = mItem.iconColor;
}

void Item::SetSelect(bool selected) {
    IsSelected = selected;
    if (mSelectedFrame) mSelectedFrame->SetActive(selected);
    if (!mImage) return;
    mImage->sprite = selected ? Selected : Normal;
}

void Item::ItemBuyed(bool setButtonData) {
    IsOpened = true;
    if (PlayerPreferences* prefs = PlayerPreferences::instance) prefs->AddItemByType(itemType, ID);
    if (setButtonData) SetButtonData();
    // Counted after the new id is stored, so that the figure can reflect this purchase; a cell
    // without a page reports 0.
    int remaining = mPage ? int(mPage->AvailableItems().size()) : 0;
    switch (itemType) {
        case PageName::ROPES:
            PangolinConnection::RopeRemainingItem(remaining);
            break;
        case PageName::ENVIRONMENTS:
            PangolinConnection::EnvironmentRemainingItem(remaining);
            break;
        case PageName::STICKS:
            PangolinConnection::StickRemainingItem(remaining);
            break;
    }
}

void Item::ItemOnClick(bool inStore) {
    if (!IsOpened) return;
    // Page::OpenNow buys with setButtonData false, so this is where such a cell first drops its
    // locked look.
    SetButtonData();
    if (mPage) mPage->SelectItem(this);
    if (!inStore) return;
    switch (mPage ? mPage->PageType : itemType) {
        case PageName::ROPES:
            PangolinConnection::StoreRopeEquipped(mItem.itemName);
            break;
        case PageName::ENVIRONMENTS:
            PangolinConnection::StoreEnvironmentEquipped(mItem.itemName);
            break;
        case PageName::STICKS:
            PangolinConnection::StoreStickEquipped(mItem.itemName);
            break;
    }
}

void Item::ActivateAction() {
    GameManager* gm = GameManager::Instance;
    SkinManager* skins = gm ? gm->SkinManager.get() : nullptr;
    if (!skins) return;
    // Operations run in the order the catalogue page lists them, each with this cell's item.
    for (const std::string& operation : mEvent) skins->Invoke(operation, mItem);
}
