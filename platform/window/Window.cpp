/*
 * Brings up SDL's video system, a window and an OpenGL ES context, then turns SDL events into
 * pointer phases and callbacks. Open has to succeed before Swap is called. PumpEvents drains the
 * queue and hands mouse and touch input to the one main Pointer, with positions in window units.
 * The size queries feed both the touch scaling and the DPI figure.
 */
#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "platform/input/Pointer.h"
#include "platform/log/Log.h"

namespace tu {

Window::~Window() {
    // The context goes first because it was made for this window, and the video system is shut
    // down last because both calls above it still need SDL running.
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mWindow || mContext) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(const Settings& s) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Cannot start the video system: ", SDL_GetError());
        return false;
    }
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before either call; setting them later would not change an existing window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as touch events only
    mWindow = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                               s.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!mWindow) {
        Log::Error("Cannot open the window: ", SDL_GetError());
        return false;
    }
    // Creating the context also makes it current on this thread. The swap interval and both
    // glGetString calls below work on the current context, so they have to stay after this line.
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) {
        Log::Error("Cannot create an OpenGL ES 3.0 context: ", SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    Log::Info("GL: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

bool Window::PumpEvents() {
    Pointer& pointer = Pointer::Main();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Only the flag changes here: the loop goes on draining, so events queued behind
                // the quit are still handled before false is returned.
                open = false;
                break;
            // A touch also arrives as SDL's mouse copy of it; the finger events below carry it.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer.Queue(Pointer::Phase::Down, {float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer.Queue(Pointer::Phase::Up, {float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // Moves are queued whether or not a button is held, so hover positions reach the
                // pointer too.
                pointer.Queue(Pointer::Phase::Move, {float(e.motion.x), float(e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Only the first finger plays; touch coordinates arrive normalised.
                SDL_Finger* first = SDL_GetTouchFinger(e.tfinger.touchId, 0);
                if (first && first->id != e.tfinger.fingerId && e.type != SDL_FINGERUP) break;
                glm::ivec2 size = windowSize();
                // Scaling by the window size, not the drawable size, puts touches in the same
                // units as the mouse. In a 540 by 960 window, a touch at (0.5, 0.25) becomes (270,
                // 240).
                glm::vec2 p{e.tfinger.x * float(size.x), e.tfinger.y * float(size.y)};
                pointer.Queue(e.type == SDL_FINGERDOWN ? Pointer::Phase::Down
                              : e.type == SDL_FINGERUP ? Pointer::Phase::Up
                                                       : Pointer::Phase::Move,
                              p);
                break;
            }
            case SDL_WINDOWEVENT:
                // Calling an empty std::function throws, so each callback is tested before use and
                // may be left unset.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && onFocusChanged) onFocusChanged(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && onFocusChanged) onFocusChanged(false);
                break;
            case SDL_KEYDOWN:
                // Key repeats are dropped, so holding a key calls onKeyDown once per press.
                if (!e.key.repeat && onKeyDown) onKeyDown(int(e.key.keysym.sym));
                break;
            default:
                break;
        }
    }
    return open;
}

void Window::Swap() {
    SDL_GL_SwapWindow(mWindow);
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    if (mWindow) SDL_GetWindowSize(mWindow, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    if (mWindow) SDL_GL_GetDrawableSize(mWindow, &w, &h);
    return {w, h};
}

float Window::dpi() const {
    float ddpi = 0;
    // SDL reports a failed display lookup as a negative index, which the next line turns into
    // display 0. A failed or non-positive DPI query falls back to 96.
    int display = mWindow ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96.0f;
    // Scales the display's DPI to framebuffer pixels: 96 DPI with a 540-wide window and a
    // 1080-wide drawable gives 192. The max avoids dividing by zero; without a window the drawable
    // width is 0, and so is the result.
    return ddpi * float(drawableSize().x) / float(std::max(1, windowSize().x));
}

}  // namespace tu
