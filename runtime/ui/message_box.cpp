#include "runtime/ui/message_box.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <string>

#include "runtime/ui/ui_log.h"

namespace tern {

namespace {
std::atomic<bool> g_headless{false};
}

void SetMessageBoxesHeadless(bool headless) { g_headless.store(headless); }

void ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message) {
    std::string text(message);
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    if (type == SimpleMessageBoxType::kWarning) flags = SDL_MESSAGEBOX_WARNING;
    if (type == SimpleMessageBoxType::kError) flags = SDL_MESSAGEBOX_ERROR;
    bool has_display = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    if (g_headless.load() || !has_display ||
        SDL_ShowSimpleMessageBox(flags, "keltalvane", text.c_str(), nullptr) != 0) {
        TERN_CORE_LOG(info, "Message box: {}", text);
    }
}

}  // namespace tern
