#pragma once
// Small helpers for the loader's tests: a launcher that records instead of starting a browser, taps
// through the real event system, and the checks that a button is one a finger can use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayer.h"
#include "platform/urls/UrlOpener.h"

namespace pangolin::loader::testing {

struct LaunchRecorder {
    std::vector<std::vector<std::string>> runs;
    tu::UrlOpener::Launcher Launcher() {
        return [this](const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return true;
        };
    }
};

inline glm::vec2 ScreenCentre(tu::Button& b) {
    if (tu::Canvas* c = tu::Canvas::RootOf(b.gameObject())) c->UpdateLayout();
    tu::UiRect r = b.gameObject().GetComponent<tu::RectTransform>()->ScreenRect();
    return (r.min + r.max) * 0.5f;
}

// A press and a release at the button's centre on screen, as the pointer would give them.
inline void Tap(tu::EventSystem& events, tu::Button& b) {
    glm::vec2 p = ScreenCentre(b);
    events.Process({p, true, true, false});
    events.Process({p, false, false, true});
}

// The caption a button shows (its child "Text").
inline std::string OwnText(const tu::Button& b) {
    tu::GameObject* t = b.gameObject().Find("Text");
    tu::Text* text = t ? t->GetComponent<tu::Text>() : nullptr;
    return text ? text->text : "<no caption>";
}

// On the interface layer, at least 120 units tall, on screen, interactable, and the top-most target
// under its own centre (nothing drawn over it steals the tap).
inline void ExpectUsable(const tu::Scene& scene, const std::vector<tu::Button*>& buttons) {
    const tu::Screen& s = tu::Screen::Main();
    for (tu::Button* b : buttons) {
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->gameObject().Path());
        EXPECT_EQ(b->gameObject().layer, tu::kUiLayer);
        EXPECT_TRUE(b->IsInteractable());
        auto* rt = b->gameObject().GetComponent<tu::RectTransform>();
        EXPECT_GE(rt->size().y, 120.0f);
        glm::vec2 centre = ScreenCentre(*b);
        tu::UiRect r = rt->ScreenRect();
        EXPECT_GE(r.min.x, 0.0f);
        EXPECT_GE(r.min.y, 0.0f);
        EXPECT_LE(r.max.x, float(s.width));
        EXPECT_LE(r.max.y, float(s.height));
        tu::Graphic* top = tu::Canvas::RaycastTopmost(scene, centre);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(&top->gameObject(), &b->gameObject()) << "covered by " << top->gameObject().Path();
    }
}

}  // namespace pangolin::loader::testing
