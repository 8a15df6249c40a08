/*
 * Assembles the loader scene: a canvas with backdrop, the loading view, the two inactive screens,
 * and a separate object whose controller switches between them. The context's settings are handed
 * to the screens first and then moved whole into the controller. The returned pointers refer to
 * objects that belong to the scene.
 */
#include "analytics/loader/LoaderScene.h"

#include "analytics/loader/ConsentScreen.h"
#include "analytics/loader/ForceUpdateScreen.h"
#include "analytics/loader/LoaderController.h"
#include "analytics/loader/LoaderLook.h"
#include "analytics/loader/LoaderWidgets.h"
#include "analytics/loader/LoadingIndicator.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace pangolin::loader {

LoaderSceneRefs BuildLoaderScene(tu::Scene& scene, LoaderSceneContext ctx) {
    LoaderSceneRefs refs;
    tu::ui::CreateEventSystem(scene);
    tu::Canvas& canvas = tu::ui::CreateCanvas(scene, "LoaderCanvas");
    refs.canvas = &canvas;
    tu::GameObject& root = canvas.gameObject();
    widgets::Backdrop(scene, root);

    // Logo, dots and caption share this one parent, so the controller hides or shows the whole
    // loading view by switching a single object.
    tu::RectTransform& loading = tu::ui::CreateRect(scene, "Loading", root);
    loading.Stretch();
    tu::Text& logo =
        widgets::Label(scene, "Logo", loading.gameObject(), ctx.gameName, look::kLogo, {1000, 200}, true);
    logo.color = look::Hex(look::kWhite);
    logo.wrap = false;
    widgets::Place(*logo.rectTransform(), {0.5f, 0.5f}, {0, 420}, {1000, 200});
    refs.indicator = &LoadingIndicator::Build(scene, loading.gameObject(), -260);
    tu::Text& caption =
        widgets::Label(scene, "Caption", loading.gameObject(), "Loading", look::kBody, {600, 80});
    caption.color = look::Hex(look::kPaper, 0.8f);
    widgets::Place(*caption.rectTransform(), {0.5f, 0.5f}, {0, -360}, {600, 80});

    refs.consent = &ConsentScreen::Build(scene, root);
    refs.consent->urls = ctx.urls;
    refs.forceUpdate = &ForceUpdateScreen::Build(scene, root);
    refs.forceUpdate->urls = ctx.urls;
    refs.forceUpdate->storeUrl = ctx.storeUrl;

    tu::GameObject& driver = scene.CreateObject("Loader");
    LoaderController& controller = driver.AddComponent<LoaderController>();
    // This move comes last among the uses of ctx: the logo text, opener and store address above
    // are read from it, and the strings would be unspecified afterwards.
    controller.ctx = std::move(ctx);
    controller.loaderScreen = &loading.gameObject();
    controller.consent = refs.consent;
    controller.forceUpdate = refs.forceUpdate;
    refs.controller = &controller;
    return refs;
}

}  // namespace pangolin::loader
