#pragma once
// The application's first scene: the loader screen while the analytics client opens its session, then
// the consent screen when the service asks for it, the force-update stop when this version is too old,
// or straight on to the game.
//
//   engine.LoadScene([&](tu::Scene& s) {
//       pangolin::loader::BuildLoaderScene(s, {.core = &core,
//           .loadGame = [&] { engine.LoadScene([&](tu::Scene& g) { BuildGameScene(g, options); }); },
//           .setTargetFrameRate = [&](int fps) { pacing.target = fps; }});
//   });
//
// The client itself (and its per-frame http.Deliver(); core.Update()) belongs to the app: it outlives
// this scene. loadGame is called once, from the loader's late update, never from inside a button's or
// the client's callback, so the app may swap scenes there.
#include <functional>
#include <string>

namespace tu {
class Canvas;
class Scene;
class UrlOpener;
}  // namespace tu

namespace pangolin {
class PangolinCore;
}

namespace pangolin::loader {

class ConsentScreen;
class ForceUpdateScreen;
class LoaderController;
class LoadingIndicator;

struct LoaderSceneContext {
    PangolinCore* core = nullptr;                     // none: logged, and the game starts on its defaults
    std::function<void()> loadGame;                   // hands over to the game scene
    std::function<void(int fps)> setTargetFrameRate;  // the app paces its own loop
    tu::UrlOpener* urls = nullptr;                    // none: the game's shared opener
    std::string storeUrl = "market://details?id=com.taviro.twistup3d";
    std::string gameName = "TwistUp 3D";
};

struct LoaderSceneRefs {
    LoaderController* controller = nullptr;
    tu::Canvas* canvas = nullptr;
    LoadingIndicator* indicator = nullptr;
    ConsentScreen* consent = nullptr;
    ForceUpdateScreen* forceUpdate = nullptr;
};

// Fills `scene` with the loader's canvas, event system and screens. The client is started when the
// scene first updates.
LoaderSceneRefs BuildLoaderScene(tu::Scene& scene, LoaderSceneContext ctx);

}  // namespace pangolin::loader
