#pragma once
// The stop shown when the service says this version is too old: its message and an Update button that
// opens the store page. There is no way on from here; the game scene is never loaded.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class Button;
class GameObject;
class Scene;
class Text;
class UrlOpener;
}  // namespace tu

namespace pangolin::loader {

class ForceUpdateScreen : public tu::Component {
    TU_COMPONENT(ForceUpdateScreen)
public:
    static constexpr const char* kUpdateCaption = "Update";

    tu::UrlOpener* urls = nullptr;  // none: the game's shared opener
    std::string storeUrl;

    // The screen object (inactive) under `parent`.
    static ForceUpdateScreen& Build(tu::Scene& scene, tu::GameObject& parent);

    void Show(const std::string& title, const std::string& text);

    tu::Text* TitleText() const;
    tu::Text* MessageText() const;
    tu::Button* UpdateButton() const;

private:
    void OpenStore();

    tu::Ref<tu::Text> mTitle, mMessage;
    tu::Ref<tu::Button> mUpdate;
};

}  // namespace pangolin::loader
