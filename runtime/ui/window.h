#pragma once
// A top-level window of the application on SDL2. Made on the UI thread and
// used only there: listeners hear its life (open, close, focus, size, DPI)
// and input listeners its keys and mouse, in descending order value; the
// presenter paints its contents.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/ui_event.h"

struct SDL_Window;
union SDL_Event;

namespace tern::ui {

class Presenter;
class SDLWindowedAppContext;
class WindowedAppContext;

struct LogicalSize {
    uint32_t width;
    uint32_t height;
    bool operator==(const LogicalSize&) const = default;
};

class Window {
  public:
    enum class OpenState : int {
        kNotOpened = 0,
        // The native window exists and the opened event is being dispatched.
        kOpening = 1,
        kOpen = 2,
        kOpenMinimized = 3,
        // The closing event is being dispatched; the native window still exists.
        kClosing = 4,
        kClosed = 5,
    };

    static constexpr uint32_t kBaseDpi = 96;
    static constexpr LogicalSize kDefaultLogicalSize{1280, 720};

    // Null when the context is not an initialised SDL context.
    static std::unique_ptr<Window> Create(WindowedAppContext& context, std::string_view title);
    // The logical size the display flags ask for: both dimensions when both
    // are positive, else the resolution text ("1920x1080", "720p", "1080p",
    // "1440p", "4k"), else the default size.
    static LogicalSize ResolveConfiguredLogicalSize(int32_t window_width, int32_t window_height,
                                                    std::string_view resolution);
    // The largest window the display (by index; the first when there is no such display) can hold: its
    // usable area. None while SDL's video is not running.
    static std::optional<LogicalSize> LargestOnDisplay(int32_t display);
    // The size cut down, dimension by dimension, to the largest.
    static LogicalSize FitWithin(LogicalSize wanted, LogicalSize largest);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowedAppContext& app_context() const;

    // Creates and shows the native window; true when it is open (or already was).
    bool Open();
    // Closes at once: the closing event, then the native window goes away.
    void Close();
    // Asks for a close as the user's close button does: listeners may refuse.
    void RequestClose();

    const std::string& title() const { return title_; }
    void SetTitle(std::string_view title);

    void AddListener(WindowListener* listener);
    void RemoveListener(WindowListener* listener);
    // Higher order values hear input first; a handled event goes no further.
    void AddInputListener(WindowInputListener* listener, int64_t order);
    void RemoveInputListener(WindowInputListener* listener);
    // Raw window-system events of this window, before they are translated.
    uint64_t AddNativeEventHandler(std::function<void(const SDL_Event&)> handler);
    void RemoveNativeEventHandler(uint64_t id);

    bool IsFullscreen() const { return fullscreen_; }
    void SetFullscreen(bool fullscreen);
    // Applies the full-screen mode again (after a change of monitor or resolution).
    void RefreshFullscreen();
    int32_t monitor() const { return monitor_; }
    // Display index; out of range means the primary display.
    void SetMonitor(int32_t monitor);
    LogicalSize desired_logical_size() const { return desired_logical_size_; }
    void SetDesiredLogicalSize(uint32_t width, uint32_t height);

    Presenter* presenter() const { return presenter_; }
    void SetPresenter(Presenter* presenter);

    // State and focus may be read from any thread (the input-active callbacks do).
    OpenState open_state() const { return open_state_.load(); }
    // Open states are 1 to 4.
    bool IsOpen() const {
        int state = int(open_state_.load());
        return state >= 1 && state <= 4;
    }
    // Open and neither closing nor being set up.
    bool HasActiveState() const {
        OpenState state = open_state_.load();
        return state == OpenState::kOpen || state == OpenState::kOpenMinimized;
    }
    bool HasFocus() const { return has_focus_.load(); }
    // Client area in physical pixels; 0 x 0 while not open.
    uint32_t GetActualPhysicalWidth() const;
    uint32_t GetActualPhysicalHeight() const;
    // Dots per inch of the display the window is on; 0 when the system does not say.
    uint32_t GetDpi() const;
    uint32_t GetBaseDpi() const { return kBaseDpi; }

    SDL_Window* native_handle() const { return sdl_window_; }
    uint32_t native_id() const { return native_id_; }

    // Called by the context on the UI thread.
    void HandleNativeEvent(const SDL_Event& event);
    void PaintFromUIThread();

  private:
    Window(SDLWindowedAppContext& context, std::string title);
    void ApplyFullscreen();
    // The display of the monitor setting; the primary one when it is out of range.
    int TargetDisplay() const;
    // The desired size held to what the target display can show.
    LogicalSize SizeForDisplay() const;
    void DispatchKey(const SDL_Event& event, bool down);
    template <class Event, class Method>
    void DispatchInput(Event& event, Method method);
    template <class Method>
    void DispatchListeners(Method method);

    SDLWindowedAppContext& context_;
    std::string title_;
    SDL_Window* sdl_window_ = nullptr;
    uint32_t native_id_ = 0;
    std::atomic<OpenState> open_state_{OpenState::kNotOpened};
    std::atomic<bool> has_focus_{false};
    bool fullscreen_ = false;
    int32_t monitor_ = 0;
    LogicalSize desired_logical_size_ = kDefaultLogicalSize;
    Presenter* presenter_ = nullptr;
    std::vector<WindowListener*> listeners_;
    std::vector<std::pair<int64_t, WindowInputListener*>> input_listeners_;
    uint64_t next_native_handler_id_ = 1;
    std::vector<std::pair<uint64_t, std::function<void(const SDL_Event&)>>> native_handlers_;
};

}  // namespace tern::ui
