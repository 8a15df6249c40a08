#pragma once
// A scene with one canvas on a chosen screen, restored to the default screen afterwards.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiFactory.h"

namespace tu::testing {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Set(540, 960, 160); }
    void TearDown() override { Screen::Set(1080, 1920, Screen::kDefaultDpi); }

    // Anchors, pivot, anchored position and size in one call, as scene data gives them.
    static RectTransform& Place(RectTransform& rt, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                                glm::vec2 pos, glm::vec2 sizeDelta) {
        rt.SetAnchors(aMin, aMax);
        rt.pivot = pivot;
        rt.sizeDelta = sizeDelta;
        rt.SetAnchoredPosition(pos);
        return rt;
    }

    Scene scene;
    Canvas& canvas = ui::CreateCanvas(scene);
    GameObject& root = canvas.gameObject();
};

inline void ExpectRect(const UiRect& got, const UiRect& want, const std::string& what, float tol = 0.01f) {
    EXPECT_NEAR(got.min.x, want.min.x, tol) << what;
    EXPECT_NEAR(got.min.y, want.min.y, tol) << what;
    EXPECT_NEAR(got.max.x, want.max.x, tol) << what;
    EXPECT_NEAR(got.max.y, want.max.y, tol) << what;
}

}  // namespace tu::testing
