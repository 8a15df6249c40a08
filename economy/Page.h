#pragma once
// One store category: a grid of item cells and the Open Now button that unlocks a random item not
// owned yet for a fixed price.
#include <vector>

#include "economy/AvailableItem.h"
#include "economy/InventoryItem.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

class Item;
namespace tu {
class Button;
class Text;
}  // namespace tu

class Page : public tu::Component {
    TU_COMPONENT(Page)
public:
    tu::Ref<tu::Text> mPageNameText;
    tu::Ref<tu::GameObject> mItemTemplate;
    tu::Ref<tu::GameObject> mGrid;
    tu::Ref<tu::Text> OpenNowText;
    tu::Ref<tu::Button> OpenNowButton;
    PageName PageType = PageName::ROPES;
    int OpenCoinValue = 0;
    int SelectedID = -1;
    InventoryItemList mPageItems;
    bool mHasPageItems = false;
    std::vector<tu::Ref<Item>> mItems;
    std::vector<int> myItems;

    // Grid layout: cells in rows of GridColumns; once the unlocked cell lies beyond the first
    // GridVisibleCells the grid moves up to GridScrolledY so it shows.
    int GridColumns = 5;
    glm::vec2 CellStep{200.0f, 236.0f};
    int GridVisibleCells = 15;
    float GridTopY = 0.0f, GridScrolledY = 236.0f;
    double HopSeconds = 0.5;  // one hop of the unlock highlight

    void SetData(const InventoryItemList& pageItems);
    void OpenNow();
    void SelectItem(Item* item);
    void SelectCurrentItem();
    virtual void SetSelectedItem();
    void UnSelectAll();
    void CheckOpenNowButton();
    std::vector<AvailableItem> AvailableItems() const;
    void CheckPagesExclamationMark();
    void MoveGrid(float val);
    bool IsAnimating() const { return bool(mUnlockTask); }

protected:
    void OnEnable() override;
    tu::Task UnlockRandomAnimation(int itemIndex);
    void BuildCells(const InventoryItemList& pageItems);

private:
    tu::TaskId mUnlockTask;
};
