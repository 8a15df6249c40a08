#include "analytics/loader/LoaderController.h"

#include <vector>

#include "analytics/PangolinCore.h"
#include "analytics/loader/ConsentScreen.h"
#include "analytics/loader/ForceUpdateScreen.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace pangolin::loader {

void LoaderController::OnStart() {
    if (ctx.setTargetFrameRate) ctx.setTargetFrameRate(kTargetFrameRate);
    if (!ctx.loadGame) tu::Log::Error("[Pangolin SDK] The loader scene has no way to load the game scene");
    if (!ctx.core) {
        // Without the client there is no configuration to wait for; the game runs on its defaults.
        tu::Log::Error(
            "[Pangolin SDK] The loader scene was built without the analytics client; starting the game");
        mGameDue = true;
        return;
    }
    mLoader = std::make_unique<PangolinLoader>(
        *ctx.core,
        PangolinLoader::Callbacks{
            [this](const OpenResponse& answer) { ShowConsent(answer); },
            [this](const std::string& title, const std::string& text) { ShowForceUpdate(title, text); },
            // Only noted here: the callback may come from inside the client's update or a
            // button's click, and a scene swap must not pull the ground from under either.
            [this] { mGameDue = true; },
        });
    mLoader->Start();
}

void LoaderController::LateUpdate() {
    if (!mGameDue || mGameLoaded) return;
    mGameDue = false;
    mGameLoaded = true;
    if (ctx.loadGame) ctx.loadGame();
}

void LoaderController::OnDestroy() {
    ReleaseLoader();
}

LoaderController::~LoaderController() {
    ReleaseLoader();
}

void LoaderController::ReleaseLoader() {
    if (!mLoader) return;
    if (PangolinCore::Instance() != ctx.core) {
        // The client went first (an app tearing down in the wrong order). The loader's destructor would
        // write into it, so the small loader object is kept, never destroyed, until the process ends.
        tu::Log::Warning("[Pangolin SDK] The analytics client ended before the loader scene");
        static auto* orphans = new std::vector<std::unique_ptr<PangolinLoader>>();
        orphans->push_back(std::move(mLoader));
        return;
    }
    mLoader.reset();
}

void LoaderController::ShowConsent(const OpenResponse& answer) {
    if (!consent) {
        tu::Log::Error(
            "[Pangolin SDK] The loader scene has no consent screen; starting the game without recording "
            "consent");
        mGameDue = true;
        return;
    }
    ShowOnly(&consent->gameObject());
    consent->onPlay = [this] { Accept(); };
    consent->Show(ConsentContent::From(answer));
}

void LoaderController::ShowForceUpdate(const std::string& title, const std::string& text) {
    if (!forceUpdate) {
        tu::Log::Error("[Pangolin SDK] The loader scene has no force-update screen; staying on the loader");
        return;
    }
    ShowOnly(&forceUpdate->gameObject());
    forceUpdate->Show(title, text);
}

void LoaderController::Accept() {
    if (!mLoader) return;
    mLoader->AcceptConsent();
    // The loading dots cover the frame or two until the game scene replaces this one.
    if (mLoader->GetState() == PangolinLoader::State::Game) ShowOnly(loaderScreen.get());
}

void LoaderController::ShowOnly(tu::GameObject* screen) {
    tu::GameObject* all[] = {loaderScreen.get(), consent ? &consent->gameObject() : nullptr,
                             forceUpdate ? &forceUpdate->gameObject() : nullptr};
    for (tu::GameObject* s : all)
        if (s && s != screen) s->SetActive(false);
    if (screen) screen->SetActive(true);
}

}  // namespace pangolin::loader
