/*
 * Runs the UI loop on SDL. Each turn waits for an event or the next paint deadline, dispatches
 * what is queued, runs pending functions, and paints the windows once the deadline has passed. An
 * event goes to the registered handlers first, then to the window whose id it carries. The handler
 * list is guarded by a mutex but the window list is not, so windows belong to the loop's thread.
 */
#include "runtime/ui/sdl_windowed_app_context.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "runtime/ui/ui_log.h"
#include "runtime/ui/virtual_key.h"
#include "runtime/ui/window.h"

namespace tern::ui {

namespace {
// Caps painting at about 62 rounds a second (1000 / 16).
constexpr uint32_t kPaintIntervalMs = 16;
}

SDLWindowedAppContext::~SDLWindowedAppContext() {
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

bool SDLWindowedAppContext::Initialize() {
    if (initialized_) return true;
    // Otherwise SDL catches SIGINT and SIGTERM itself and turns them into quit events. Set before
    // the init calls, which is when SDL reads it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A game keeps running when its window loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        TERN_CORE_LOG(err, "SDL video initialization failed: {}", SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // Game controllers are optional: the keyboard still works.
        TERN_CORE_LOG(warn, "SDL game controller initialization failed: {}", SDL_GetError());
    }
    uint32_t type = SDL_RegisterEvents(1);
    if (type == uint32_t(-1)) {
        TERN_CORE_LOG(err, "SDL has no user event type left");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        return false;
    }
    // Stored before initialized_ is set, since that flag is what lets
    // NotifyUILoopOfPendingFunctions push an event of this type.
    wake_event_type_ = type;
    initialized_ = true;
    // Functions queued before the loop existed still need a wake-up.
    NotifyUILoopOfPendingFunctions();
    return true;
}

std::string SDLWindowedAppContext::VideoDriver() const {
    const char* driver = initialized_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

bool SDLWindowedAppContext::ShowsWindows() const {
    const std::string driver = VideoDriver();
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
}

int SDLWindowedAppContext::RunMainMessageLoop() {
    while (!HasQuitFromUIThread()) {
        uint64_t now = SDL_GetTicks64();
        // Comparing before subtracting keeps the unsigned difference from wrapping: a paint due at
        // 1016 gives a wait of 6 at 1010, and 0 at 1020.
        uint32_t wait = next_paint_ms_ > now ? uint32_t(next_paint_ms_ - now) : 0;
        PumpOnce(wait);
    }
    return exit_code();
}

void SDLWindowedAppContext::PumpOnce(uint32_t wait_ms) {
    if (initialized_) {
        SDL_Event event;
        // A wait of 0 is raised to 1 ms. After the first event the rest of the queue is drained,
        // so a burst of input is handled before the next paint.
        if (SDL_WaitEventTimeout(&event, int(std::max<uint32_t>(wait_ms, 1)))) {
            HandleEvent(event);
            while (SDL_PollEvent(&event)) HandleEvent(event);
        }
    } else {
        // Without SDL nothing can wake the loop early; poll the queue instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(wait_ms, 1)));
    }
    // Runs on every turn, after an event or a timeout alike, so a wake event only has to end the
    // wait.
    ExecutePendingFunctionsFromUIThread();
    uint64_t now = SDL_GetTicks64();
    if (now >= next_paint_ms_) {
        // Counted from now, not from the missed deadline, so a late turn causes no run of catch-up
        // paints: due at 1016 but reached at 1050, the next is due at 1066.
        next_paint_ms_ = now + kPaintIntervalMs;
        PaintWindows();
    }
}

uint64_t SDLWindowedAppContext::AddEventHandler(EventHandler handler) {
    std::lock_guard lock(handlers_mutex_);
    uint64_t id = next_handler_id_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void SDLWindowedAppContext::RemoveEventHandler(uint64_t id) {
    std::lock_guard lock(handlers_mutex_);
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void SDLWindowedAppContext::RegisterWindow(Window* window) {
    // A window listed twice would be painted twice a round.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void SDLWindowedAppContext::UnregisterWindow(Window* window) { std::erase(windows_, window); }

void SDLWindowedAppContext::NotifyUILoopOfPendingFunctions() {
    if (!initialized_) return;
    SDL_Event event{};
    event.type = wake_event_type_;
    SDL_PushEvent(&event);
}

void SDLWindowedAppContext::HandleEvent(const SDL_Event& event) {
    if (event.type == wake_event_type_) return;
    // SDL hands over the dropped path as memory the receiver must free. The destructor does so on
    // every way out below, so a handler or window that keeps the path must copy it.
    struct DropFileRelease {
        const SDL_Event& event;
        ~DropFileRelease() {
            if (event.type == SDL_DROPFILE) SDL_free(event.drop.file);
        }
    } release_drop_file{event};
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        SetVirtualKeyDown(VirtualKeyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
    }
    // Handlers run from a copy with the mutex released, so one may add or remove handlers without
    // deadlocking. Such a change takes effect from the next event.
    std::vector<EventHandler> handlers;
    {
        std::lock_guard lock(handlers_mutex_);
        for (const auto& entry : handlers_) handlers.push_back(entry.second);
    }
    for (const auto& handler : handlers) handler(event);

    uint32_t window_id = 0;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            window_id = event.window.windowID;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            window_id = event.key.windowID;
            break;
        case SDL_TEXTINPUT:
            window_id = event.text.windowID;
            break;
        case SDL_MOUSEMOTION:
            window_id = event.motion.windowID;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            window_id = event.button.windowID;
            break;
        case SDL_MOUSEWHEEL:
            window_id = event.wheel.windowID;
            break;
        case SDL_DROPFILE:
            window_id = event.drop.windowID;
            break;
        default:
            // Events of other types stop here, having reached the handlers only.
            return;
    }
    // A window may close itself while handling, so look it up again each time.
    auto windows = windows_;
    for (Window* window : windows) {
        if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) continue;
        if (window->native_id() == window_id) {
            window->HandleNativeEvent(event);
            break;
        }
    }
}

void SDLWindowedAppContext::PaintWindows() {
    // Painting may unregister windows, so the loop walks a copy and skips those no longer listed.
    auto windows = windows_;
    for (Window* window : windows) {
        if (std::find(windows_.begin(), windows_.end(), window) != windows_.end())
            window->PaintFromUIThread();
    }
}

}  // namespace tern::ui
