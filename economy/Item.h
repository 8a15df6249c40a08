#pragma once
// One cell of a store page: shows the item's icon once it is owned, the lock until then, and the
// selection frame; pressing an owned cell equips it.
#include <string>
#include <vector>

#include "economy/InventoryItem.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Page;
namespace tu {
class Button;
class Image;
class Text;
}  // namespace tu

class Item : public tu::Component {
    TU_COMPONENT(Item)
public:
    tu::Ref<tu::Image> mImage;  // frame
    tu::Ref<tu::Image> mIcon;
    tu::Ref<tu::Button> mButton;
    tu::Ref<tu::GameObject> mLock;  // the locked look, hidden once owned
    tu::Ref<tu::Text> mName;
    tu::Ref<tu::GameObject> mSelectedFrame;                // the ring round a selected cell
    std::string Selected = "rounded", Normal = "rounded";  // frame sprites
    glm::vec4 SelectedColor{1.0f}, NormalColor{1.0f};

    tu::Ref<Page> mPage;
    std::vector<std::string> mEvent;
    InventoryItem mItem;
    int ID = 0;
    bool IsOpened = false;
    PageName itemType = PageName::ROPES;
    bool IsSelected = false;

    void SetData(Page& page, const InventoryItem& item, PageName type,
                 const std::vector<std::string>& pageEvent);
    void SetActive(const std::vector<int>& myItems);
    void SetButtonData();
    void SetSelect(bool selected);
    void ItemBuyed(bool setButtonData);
    void ItemOnClick(bool inStore);
    void ActivateAction();
};
