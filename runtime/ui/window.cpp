/*
 * Takes one SDL window through its life and translates SDL's events into calls on listeners.
 * Constructing the object stores only its context and title; Open creates the native window and
 * registers it with the application context, and Close or the destructor undoes both. Title, size,
 * display and fullscreen wishes are kept in fields, so they can be set before Open, which then
 * uses them. Events enter through HandleNativeEvent, pass the raw handlers first and then reach
 * the window or input listeners, while paints are passed on to the presenter. Lists of callbacks
 * are copied before they are walked, since a callback may change them.
 */
#include "runtime/ui/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/ui_log.h"
#include "runtime/ui/virtual_key.h"

namespace tern::ui {

// The context must be the SDL one with its video part already started; otherwise the result is
// null. No native window exists until Open.
std::unique_ptr<Window> Window::Create(WindowedAppContext& context, std::string_view title) {
    auto* sdl_context = dynamic_cast<SDLWindowedAppContext*>(&context);
    if (!sdl_context || !SDL_WasInit(SDL_INIT_VIDEO)) {
        TERN_CORE_LOG(err, "Window: the application context is not an initialised SDL context");
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(*sdl_context, std::string(title)));
}

Window::Window(SDLWindowedAppContext& context, std::string title)
    : context_(context), title_(std::move(title)) {}

// Listeners are not told of a destruction: whoever needs OnClosing has to call Close first. The
// presenter is detached before the native window goes, so a presenter still set here must be
// alive.
Window::~Window() {
    if (presenter_) presenter_->SetWindowFromUIThread(nullptr);
    presenter_ = nullptr;
    if (sdl_window_) {
        context_.UnregisterWindow(this);
        SDL_DestroyWindow(sdl_window_);
        sdl_window_ = nullptr;
    }
}

WindowedAppContext& Window::app_context() const { return context_; }

// The first usable source wins: explicit width and height, then a named resolution, then
// "WIDTHxHEIGHT", then the default.
LogicalSize Window::ResolveConfiguredLogicalSize(int32_t window_width, int32_t window_height,
                                                 std::string_view resolution) {
    // Both sides must be positive; 1600 with a height of 0 is passed over and the text decides.
    if (window_width > 0 && window_height > 0) return {uint32_t(window_width), uint32_t(window_height)};
    std::string text;
    // Lower case lets "4K" match the table and "1600X900" find its "x".
    for (char c : resolution) text += char(std::tolower(static_cast<unsigned char>(c)));
    struct Named {
        const char* name;
        LogicalSize size;
    };
    static constexpr Named kNamed[] = {{"720p", {1280, 720}},
                                       {"1080p", {1920, 1080}},
                                       {"1440p", {2560, 1440}},
                                       {"2160p", {3840, 2160}},
                                       {"4k", {3840, 2160}}};
    for (const auto& named : kNamed) {
        if (text == named.name) return named.size;
    }
    // For "1600x900" the x is at index 4, so the characters before it give 1600 and those after it
    // 900.
    size_t x = text.find('x');
    if (x != std::string::npos) {
        uint32_t w = 0, h = 0;
        const char* begin = text.data();
        auto [wend, wec] = std::from_chars(begin, begin + x, w);
        auto [hend, hec] = std::from_chars(begin + x + 1, begin + text.size(), h);
        // Each number has to use up its whole part, which turns away "1600 x 900" and "1600x900p";
        // a missing number is an error of from_chars. Sides above 16384 are refused too.
        if (wec == std::errc() && hec == std::errc() && wend == begin + x && hend == begin + text.size() &&
            w > 0 && h > 0 && w <= 16384 && h <= 16384) {
            return {w, h};
        }
    }
    return kDefaultLogicalSize;
}

// Measures the usable area, which leaves out space the desktop keeps for itself, such as a
// taskbar. An index that names no display falls back to display 0, and no value means the area
// could not be learned.
std::optional<LogicalSize> Window::LargestOnDisplay(int32_t display) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
    if (display < 0 || display >= SDL_GetNumVideoDisplays()) display = 0;
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) return std::nullopt;
    return LogicalSize{uint32_t(area.w), uint32_t(area.h)};
}

// Each side is cut on its own, so the shape may change: 2560x1440 within 1920x1040 becomes
// 1920x1040, and 2560x900 becomes 1920x900.
LogicalSize Window::FitWithin(LogicalSize wanted, LogicalSize largest) {
    return {std::min(wanted.width, largest.width), std::min(wanted.height, largest.height)};
}

LogicalSize Window::SizeForDisplay() const {
    // The window system refuses a window far larger than its screen (X ends the process), so the size
    // asked for is held to what the display can show.
    std::optional<LogicalSize> largest = LargestOnDisplay(TargetDisplay());
    // The wish itself stays uncut, so a later call for a larger display can return more of it.
    // Without a known area it is used as it is.
    return largest ? FitWithin(desired_logical_size_, *largest) : desired_logical_size_;
}

// Opening an open window succeeds without doing anything, and a window that was closed stays
// closed for good. A failed creation leaves the state alone, so Open can be tried again.
bool Window::Open() {
    if (IsOpen()) return true;
    if (open_state_ == OpenState::kClosed) return false;
    int display = TargetDisplay();
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const LogicalSize size = SizeForDisplay();
    sdl_window_ =
        SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                         SDL_WINDOWPOS_CENTERED_DISPLAY(display), int(size.width), int(size.height), flags);
    if (!sdl_window_) {
        TERN_CORE_LOG(err, "Window: cannot create the native window: {}", SDL_GetError());
        return false;
    }
    // The id and the registration are in place before OnOpened, so listeners meet a window that is
    // already wired up.
    native_id_ = SDL_GetWindowID(sdl_window_);
    context_.RegisterWindow(this);
    // Read from the flags because the window may have the focus already, before any focus event is
    // handled.
    has_focus_ = (SDL_GetWindowFlags(sdl_window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    open_state_ = OpenState::kOpening;
    DispatchListeners(&WindowListener::OnOpened);
    // A listener may have moved the state on during OnOpened; that state stands, and only an
    // untouched kOpening becomes kOpen.
    if (open_state_ == OpenState::kOpening) open_state_ = OpenState::kOpen;
    return IsOpen();
}

// The order matters: listeners hear OnClosing while the native window still exists, then the
// presenter lets go of it, and only then is it unregistered and destroyed.
void Window::Close() {
    if (!IsOpen() || open_state_ == OpenState::kClosing) return;
    // Set before the listeners run, so that a Close or RequestClose from inside OnClosing returns
    // at once.
    open_state_ = OpenState::kClosing;
    DispatchListeners(&WindowListener::OnClosing);
    if (presenter_) presenter_->SetWindowFromUIThread(nullptr);
    context_.UnregisterWindow(this);
    SDL_DestroyWindow(sdl_window_);
    sdl_window_ = nullptr;
    native_id_ = 0;
    has_focus_ = false;
    open_state_ = OpenState::kClosed;
}

// Asks each listener even after one has refused, and a single refusal keeps the window open. Close
// skips this question.
void Window::RequestClose() {
    if (!IsOpen() || open_state_ == OpenState::kClosing) return;
    bool allowed = true;
    auto listeners = listeners_;
    for (WindowListener* listener : listeners) {
        UIEvent event(this);
        if (!listener->OnCloseRequested(event)) allowed = false;
    }
    if (allowed) Close();
}

void Window::SetTitle(std::string_view title) {
    title_ = std::string(title);
    if (sdl_window_) SDL_SetWindowTitle(sdl_window_, title_.c_str());
}

// Null and repeated listeners are ignored, so one listener gets an event once. The pointer is only
// borrowed and must be removed before its object dies.
void Window::AddListener(WindowListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Window::RemoveListener(WindowListener* listener) { std::erase(listeners_, listener); }

void Window::AddInputListener(WindowInputListener* listener, int64_t order) {
    if (!listener) return;
    // Adding a listener again moves it to the new order instead of entering it twice.
    RemoveInputListener(listener);
    // Descending order; among equal orders the earlier listener stays first.
    auto at = std::find_if(input_listeners_.begin(), input_listeners_.end(),
                           [order](const auto& entry) { return entry.first < order; });
    // With orders 64 and 16 present, 32 goes between them and a second 64 goes right after the
    // first. The front of the list gets input first and can keep it from the rest.
    input_listeners_.insert(at, {order, listener});
}

void Window::RemoveInputListener(WindowInputListener* listener) {
    std::erase_if(input_listeners_, [listener](const auto& entry) { return entry.second == listener; });
}

uint64_t Window::AddNativeEventHandler(std::function<void(const SDL_Event&)> handler) {
    // Ids count upward and are not handed out again, so an old id cannot remove a newer handler.
    uint64_t id = next_native_handler_id_++;
    native_handlers_.emplace_back(id, std::move(handler));
    return id;
}

void Window::RemoveNativeEventHandler(uint64_t id) {
    std::erase_if(native_handlers_, [id](const auto& entry) { return entry.first == id; });
}

// Before Open only the wish is stored, but listeners are still told. Setting the current value
// again tells nobody.
void Window::SetFullscreen(bool fullscreen) {
    if (fullscreen_ == fullscreen) return;
    fullscreen_ = fullscreen;
    ApplyFullscreen();
    DispatchListeners(&WindowListener::OnFullscreenChanged);
}

// Applies the stored wish to the native window once more, without telling listeners.
void Window::RefreshFullscreen() { ApplyFullscreen(); }

void Window::ApplyFullscreen() {
    if (!sdl_window_) return;
    if (fullscreen_) {
        int display = TargetDisplay();
        // Desktop fullscreen fills the display the window is on, so a window on another display
        // first leaves fullscreen and is moved over.
        if (SDL_GetWindowDisplayIndex(sdl_window_) != display) {
            SDL_SetWindowFullscreen(sdl_window_, 0);
            SDL_SetWindowPosition(sdl_window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
        SDL_SetWindowFullscreen(sdl_window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(sdl_window_, 0);
        // The size is worked out anew, which also brings in a wish made by SetDesiredLogicalSize
        // during fullscreen.
        const LogicalSize size = SizeForDisplay();
        SDL_SetWindowSize(sdl_window_, int(size.width), int(size.height));
    }
}

// Checked at each use while monitor_ keeps the wish: with monitor_ 1 and a single display this
// gives 0, and 1 again once a second display is there.
int Window::TargetDisplay() const {
    return monitor_ >= 0 && monitor_ < SDL_GetNumVideoDisplays() ? monitor_ : 0;
}

void Window::SetMonitor(int32_t monitor) {
    if (monitor_ == monitor) return;
    monitor_ = monitor;
    if (sdl_window_) {
        int display = TargetDisplay();
        if (fullscreen_) {
            ApplyFullscreen();
        } else {
            SDL_SetWindowPosition(sdl_window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                  SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
    }
    DispatchListeners(&WindowListener::OnMonitorChanged);
}

// A zero side is ignored. In fullscreen the size is only remembered and takes effect on leaving
// it.
void Window::SetDesiredLogicalSize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return;
    desired_logical_size_ = {width, height};
    if (sdl_window_ && !fullscreen_) {
        const LogicalSize size = SizeForDisplay();
        SDL_SetWindowSize(sdl_window_, int(size.width), int(size.height));
    }
}

// The old presenter is detached before the new one is attached, so the two do not hold the window
// at the same time. Null just detaches.
void Window::SetPresenter(Presenter* presenter) {
    if (presenter_ == presenter) return;
    if (presenter_) presenter_->SetWindowFromUIThread(nullptr);
    presenter_ = presenter;
    if (presenter_) presenter_->SetWindowFromUIThread(this);
}

// Counted in pixels, which can exceed the logical size: a window 1280 wide on a display scaled by
// two reports 2560. Without an open window it is 0.
uint32_t Window::GetActualPhysicalWidth() const {
    if (!sdl_window_ || !IsOpen()) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl_window_, &w, &h);
    return uint32_t(std::max(w, 0));
}

uint32_t Window::GetActualPhysicalHeight() const {
    if (!sdl_window_ || !IsOpen()) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl_window_, &w, &h);
    return uint32_t(std::max(h, 0));
}

// Rounded to the nearest whole number, so 95.6 gives 96; 0 means unknown. Before Open, display 0
// is asked.
uint32_t Window::GetDpi() const {
    int display = sdl_window_ ? SDL_GetWindowDisplayIndex(sdl_window_) : 0;
    float ddpi = 0.0f;
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0.0f)) return 0;
    return uint32_t(std::lround(ddpi));
}

// Raw handlers get each event before it is translated and cannot hold it back from the listeners.
void Window::HandleNativeEvent(const SDL_Event& event) {
    auto handlers = native_handlers_;
    for (const auto& [id, handler] : handlers) handler(event);

    switch (event.type) {
        case SDL_WINDOWEVENT:
            // What the window showed may be gone: the next paint paints it all.
            if (presenter_ && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                               event.window.event == SDL_WINDOWEVENT_SHOWN ||
                               event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                               event.window.event == SDL_WINDOWEVENT_RESTORED ||
                               event.window.event == SDL_WINDOWEVENT_MAXIMIZED))
                presenter_->InvalidateShownFrame();
            switch (event.window.event) {
                // The close button only asks; a listener may refuse and the window stays.
                case SDL_WINDOWEVENT_CLOSE:
                    RequestClose();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    has_focus_ = true;
                    DispatchListeners(&WindowListener::OnGotFocus);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    has_focus_ = false;
                    DispatchListeners(&WindowListener::OnLostFocus);
                    break;
                // SDL sends this for size changes made by the program as well as by the user, so
                // OnResize also follows a SetDesiredLogicalSize that changes the size.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    DispatchListeners(&WindowListener::OnResize);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: {
                    // The exchange succeeds only from kOpen, so a window that is opening or
                    // closing keeps its state.
                    OpenState open = OpenState::kOpen;
                    open_state_.compare_exchange_strong(open, OpenState::kOpenMinimized);
                    break;
                }
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: {
                    // Only a minimized window changes state here; maximizing one that is already
                    // open leaves it at kOpen.
                    OpenState minimized = OpenState::kOpenMinimized;
                    open_state_.compare_exchange_strong(minimized, OpenState::kOpen);
                    break;
                }
                // Another display may have another pixel density, so both are reported without
                // comparing old and new values.
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    DispatchListeners(&WindowListener::OnMonitorChanged);
                    DispatchListeners(&WindowListener::OnDpiChanged);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            DispatchKey(event, true);
            break;
        case SDL_KEYUP:
            DispatchKey(event, false);
            break;
        // Typed text is an event separate from the key press, so marking OnKeyDown as handled does
        // not stop OnKeyChar.
        case SDL_TEXTINPUT: {
            KeyCharEvent key_char(this, event.text.text);
            DispatchInput(key_char, &WindowInputListener::OnKeyChar);
            break;
        }
        case SDL_MOUSEMOTION: {
            MouseEvent mouse(this, MouseEvent::Button::kNone, event.motion.x, event.motion.y);
            DispatchInput(mouse, &WindowInputListener::OnMouseMove);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseEvent::Button button = MouseEvent::Button::kNone;
            // Buttons beyond these five are still delivered, as kNone.
            switch (event.button.button) {
                case SDL_BUTTON_LEFT:
                    button = MouseEvent::Button::kLeft;
                    break;
                case SDL_BUTTON_MIDDLE:
                    button = MouseEvent::Button::kMiddle;
                    break;
                case SDL_BUTTON_RIGHT:
                    button = MouseEvent::Button::kRight;
                    break;
                case SDL_BUTTON_X1:
                    button = MouseEvent::Button::kX1;
                    break;
                case SDL_BUTTON_X2:
                    button = MouseEvent::Button::kX2;
                    break;
                default:
                    break;
            }
            MouseEvent mouse(this, button, event.button.x, event.button.y);
            DispatchInput(mouse, event.type == SDL_MOUSEBUTTONDOWN ? &WindowInputListener::OnMouseDown
                                                                   : &WindowInputListener::OnMouseUp);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // The wheel event's x and y are scroll amounts, so the pointer's position is asked
            // from SDL.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            MouseEvent mouse(this, MouseEvent::Button::kNone, x, y, event.wheel.x, event.wheel.y);
            DispatchInput(mouse, &WindowInputListener::OnMouseWheel);
            break;
        }
        case SDL_DROPFILE:
            if (event.drop.file) {
                FileDropEvent drop(this, std::filesystem::path(event.drop.file));
                auto listeners = listeners_;
                for (WindowListener* listener : listeners) listener->OnFileDrop(drop);
            }
            break;
        default:
            break;
    }
}

// Keys without a virtual-key code are dropped. Modifiers come from the event itself, and either
// side counts: A repeating under right Ctrl arrives as code 65 with prev_state and ctrl_pressed
// true. A key-up has prev_state false.
void Window::DispatchKey(const SDL_Event& event, bool down) {
    uint32_t vk = VirtualKeyFromScancode(event.key.keysym.scancode);
    if (vk == kVkNone) return;
    uint16_t mod = event.key.keysym.mod;
    KeyEvent key(this, vk, down && event.key.repeat != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                 (mod & KMOD_ALT) != 0);
    DispatchInput(key, down ? &WindowInputListener::OnKeyDown : &WindowInputListener::OnKeyUp);
}

template <class Event, class Method>
void Window::DispatchInput(Event& event, Method method) {
    // The walk goes over a copy, because a callback may add or remove listeners and so invalidate
    // iterators of the real list. A listener added meanwhile gets its first event next time.
    auto listeners = input_listeners_;
    for (const auto& [order, listener] : listeners) {
        // A listener removed by an earlier callback may be destroyed already, so the copied
        // pointer is used only while the real list still has it.
        bool still_there = std::any_of(input_listeners_.begin(), input_listeners_.end(),
                                       [l = listener](const auto& entry) { return entry.second == l; });
        if (!still_there) continue;
        (listener->*method)(event);
        // The first listener to mark the event handled ends the walk; those of lower order do not
        // see it.
        if (event.handled) break;
    }
}

// Listeners are called in the order they were added, with the same check for removed ones as in
// DispatchInput, but none can stop the walk. A callback must not destroy the Window, whose list is
// read again after it returns.
template <class Method>
void Window::DispatchListeners(Method method) {
    auto listeners = listeners_;
    for (WindowListener* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
        UIEvent event(this);
        (listener->*method)(event);
    }
}

void Window::PaintFromUIThread() {
    // Only kOpen paints, so a minimized window, or one still opening or closing, is skipped.
    if (!presenter_ || !sdl_window_ || open_state_ != OpenState::kOpen) return;
    presenter_->PaintFromUIThread();
}

}  // namespace tern::ui
