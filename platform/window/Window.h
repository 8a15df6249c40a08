#pragma once
// The desktop window: SDL2 with an OpenGL ES 3.0 context (through libepoxy), portrait, resizable,
// high-DPI aware. Mouse and first-finger touch feed the primary pointer.
#include <functional>
#include <glm/vec2.hpp>
#include <string>

struct SDL_Window;

namespace tu {

class Window {
public:
    struct Settings {
        int width = 540;
        int height = 960;
        std::string title = "TwistUp 3D";
        bool vsync = true;
    };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False (with a log line) when no window or GL context can be had.
    bool Open(const Settings& settings);
    // Handles pending events. False once the player asked to close the window.
    bool PumpEvents();
    void Swap();

    glm::ivec2 windowSize() const;    // logical pixels (pointer coordinates)
    glm::ivec2 drawableSize() const;  // framebuffer pixels
    float dpi() const;

    std::function<void(bool focused)> onFocusChanged;
    std::function<void(int sdlKeycode)> onKeyDown;

private:
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
};

}  // namespace tu
