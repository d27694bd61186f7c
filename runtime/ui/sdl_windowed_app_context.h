#pragma once
// The UI thread's loop on SDL2: window-system events go to the windows they
// belong to and to the registered event handlers, queued functions run, and
// every open window with a presenter is painted about sixty times a second.

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui/windowed_app_context.h"

namespace tern::ui {

class Window;

class SDLWindowedAppContext final : public WindowedAppContext {
  public:
    using EventHandler = std::function<void(const SDL_Event&)>;

    SDLWindowedAppContext() = default;
    ~SDLWindowedAppContext() override;

    // Starts SDL's video, event and game-controller parts; false with a log line when it cannot.
    bool Initialize() override;
    int RunMainMessageLoop() override;

    // The video driver SDL started ("x11", "wayland", ...; empty before Initialize).
    std::string VideoDriver() const;
    // False when that driver shows nothing on a screen ("offscreen", "dummy"): what SDL falls back to
    // without an X or Wayland display.
    bool ShowsWindows() const;

    // Handlers see every event of the window system before the windows do;
    // they may be added and removed from any thread.
    uint64_t AddEventHandler(EventHandler handler);
    void RemoveEventHandler(uint64_t id);

    // Windows register themselves while they have a native window.
    void RegisterWindow(Window* window);
    void UnregisterWindow(Window* window);

    // One pass over what is waiting: events, queued functions, and a paint
    // when one is due. Used by the loop; tests drive it directly.
    void PumpOnce(uint32_t wait_ms);

  private:
    void NotifyUILoopOfPendingFunctions() override;
    void HandleEvent(const SDL_Event& event);
    void PaintWindows();

    bool initialized_ = false;
    uint32_t wake_event_type_ = 0;
    uint64_t next_paint_ms_ = 0;
    std::mutex handlers_mutex_;
    uint64_t next_handler_id_ = 1;
    std::vector<std::pair<uint64_t, EventHandler>> handlers_;
    std::vector<Window*> windows_;
};

}  // namespace tern::ui
