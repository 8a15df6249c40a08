#pragma once
// The desktop window around the game: SDL window with GL, the renderer inside the 9:16 letterbox,
// pointer events mapped into the letterbox, focus, the F12 screenshot key. Rendering happens in the
// engine's render phase, so every frame the engine runs is drawn.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class GameApp;
namespace tu {
class Engine;
}

class DesktopFrontEnd {
public:
    struct Settings {
        int width = 540, height = 960;
        std::filesystem::path screenshotDir;   // F12 saves here
        std::filesystem::path firstFrameShot;  // --screenshot: the first rendered frame
        bool vsync = true;
        std::function<void()> onSaveReplay;  // F11
    };

    DesktopFrontEnd();
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    // False (logged) when no window or renderer can be had.
    bool Open(GameApp& app, const Settings& settings);
    // A window on an engine of its own (replay playback): no focus handling.
    bool Open(tu::Engine& engine, const Settings& settings);
    // Handles window events; false once the player closed the window.
    bool PumpEvents();
    void Present();
    // Draws the current state again and saves it (automation's "screenshot"). False when it could not.
    bool SaveScreenshot(const std::filesystem::path& path);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
