#pragma once
// Drives the loader scene: on its start it sets the frame rate and starts the client through a
// PangolinLoader, whose decisions switch the screens. The loader lives and dies with this scene, so
// the client never calls into screens that are gone.
#include <memory>
#include <string>

#include "analytics/PangolinLoader.h"
#include "analytics/loader/LoaderScene.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace tu {
class GameObject;
}

namespace pangolin::loader {

class LoaderController : public tu::Component {
    TU_COMPONENT(LoaderController)
public:
    static constexpr int kTargetFrameRate = 60;

    LoaderSceneContext ctx;
    tu::Ref<tu::GameObject> loaderScreen;
    tu::Ref<ConsentScreen> consent;
    tu::Ref<ForceUpdateScreen> forceUpdate;

    LoaderController() = default;
    // Instantiated copies start their own loader; they share only the settings.
    LoaderController(const LoaderController& o)
        : Component(o),
          ctx(o.ctx),
          loaderScreen(o.loaderScreen),
          consent(o.consent),
          forceUpdate(o.forceUpdate) {}
    ~LoaderController() override;

    // Null until the scene has started.
    PangolinLoader* loader() const { return mLoader.get(); }
    bool gameRequested() const { return mGameDue || mGameLoaded; }

protected:
    void OnStart() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ShowConsent(const OpenResponse& answer);
    void ShowForceUpdate(const std::string& title, const std::string& text);
    void Accept();
    void ShowOnly(tu::GameObject* screen);
    void ReleaseLoader();

    std::unique_ptr<PangolinLoader> mLoader;
    bool mGameDue = false;
    bool mGameLoaded = false;
};

}  // namespace pangolin::loader
