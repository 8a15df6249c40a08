/*
 * Lays several item lists out as grids side by side and slides them together, so that one at a
 * time is in view. SetData keeps the first list on this page and clones a page for each further
 * one, moving the clone's grid beside its own; it then works out where each grid stands for each
 * page. GoPage, reached from the buttons and from the swipe in Update, moves the grids to those
 * positions, so SetData has to run first.
 */
#include "economy/SpecialPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/input/Pointer.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

void SpecialPage::SetData(const SpecialPageItems& items) {
    mCurrentPage = 0;
    isSwiping = false;
    if (items.ItemList.empty()) return;
    Page::SetData(items.ItemList[0]);
    OpenCoinValue = std::numeric_limits<int>::max();
    tu::RectTransform* grid = mGrid ? mGrid->GetComponent<tu::RectTransform>() : nullptr;
    // One step moves a neighbouring grid fully off the screen, whatever the grid's own width.
    mStepAmount = std::max(GridWidth, grid ? grid->sizeDelta.x : 0.0f);
    if (grid) mGridRects.emplace_back(grid);
    GameManager* gm = GameManager::Instance;
    tu::GameObject* templ = gm && gm->Store ? gm->Store->mSpecialPageTemplate.get() : nullptr;
    for (size_t i = 1; i < items.ItemList.size(); ++i) {
        if (!templ) break;
        tu::GameObject& o = scene().Instantiate(*templ, &gameObject(), false);
        SpecialPage* other = o.GetComponent<SpecialPage>();
        if (!other) continue;
        other->Page::SetData(items.ItemList[i]);
        other->OpenCoinValue = std::numeric_limits<int>::max();
        if (other->mGrid && grid) {
            tu::RectTransform* otherGrid = other->mGrid->GetComponent<tu::RectTransform>();
            other->mGrid->SetParent(grid->gameObject().parent(), false);
            if (otherGrid) {
                glm::vec2 p = otherGrid->anchoredPosition();
                // List i starts i steps to the right: with a step of 1000, list 2 is placed 2000
                // beyond its own anchored x.
                otherGrid->SetAnchoredPosition({p.x + mStepAmount * float(i), p.y});
                mGridRects.emplace_back(otherGrid);
            }
        }
        OtherPages.emplace_back(other);
    }
    for (size_t i = 0; i < PageButtons.size(); ++i)
        if (PageButtons[i])
            PageButtons[i]->onClick.AddListener([self = tu::Ref<SpecialPage>(this), i] {
                if (self) self->GoPage(int(i));
            });
    if (!PageButtons.empty() && PageButtons[0])
        if (auto* image = PageButtons[0]->gameObject().GetComponent<tu::Image>())
            image->color = SelectedColor;
    // Buttons without a list are hidden: two lists and four buttons leave buttons 2 and 3 off.
    for (size_t i = items.ItemList.size(); i < PageButtons.size(); ++i)
        if (PageButtons[i]) PageButtons[i]->gameObject().SetActive(false);
    // mPagePositions[g][p] is grid g's place while page p shows. With a step of 1000 and a grid
    // starting at 1000, page 0 gives 1000 and page 1 gives 0. A lost rect still gets a row, which
    // keeps the rows in line with mGridRects for GoPage.
    mPagePositions.clear();
    for (auto& rect : mGridRects) {
        std::vector<glm::vec2> targets;
        glm::vec2 start = rect ? rect->anchoredPosition() : glm::vec2(0.0f);
        for (size_t p = 0; p < mGridRects.size(); ++p)
            targets.push_back({start.x - mStepAmount * float(p), start.y});
        mPagePositions.push_back(std::move(targets));
    }
}

void SpecialPage::GoPage(int page) {
    if (page < 0 || page >= int(mGridRects.size())) return;
    mCurrentPage = page;
    for (size_t i = 0; i < PageButtons.size(); ++i)
        if (PageButtons[i])
            if (auto* image = PageButtons[i]->gameObject().GetComponent<tu::Image>())
                image->color = int(i) == page ? SelectedColor : glm::vec4(1.0f);
    for (size_t g = 0; g < mGridRects.size(); ++g)
        if (mGridRects[g])
            tu::Tweens::AnchorPos(*mGridRects[g], mPagePositions[g][size_t(page)],
                                  PageChangeAnimationDuration);
}

void SpecialPage::SetSelectedItem() {
    Page::SetSelectedItem();
    for (auto& other : OtherPages)
        if (other) other->Page::SetSelectedItem();
}

void SpecialPage::Update() {
    const tu::Pointer& pointer = tu::Pointer::Main();
    if (pointer.wentDown()) {
        isSwiping = true;
        mFirstMouseClickPosition = glm::vec3(pointer.position(), 0.0f);
        return;
    }
    if (isSwiping && pointer.isDown()) {
        float dx = mFirstMouseClickPosition.x - pointer.position().x;
        // A swipe counts past a quarter of the screen width, 270 on a screen 1080 wide; short of
        // that the press stays open. Moving left gives a positive dx and page 1, moving right page
        // 0.
        if (std::fabs(dx) <= float(tu::Screen::Main().width) * 0.25f) return;
        if (dx > 0.0f) {
            if (mCurrentPage != 1) GoPage(1);
        } else if (mCurrentPage != 0) {
            GoPage(0);
        }
        // Ending the swipe here limits one press to one page change.
        isSwiping = false;
        return;
    }
    isSwiping = false;
}
