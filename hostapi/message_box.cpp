/*
 * Shows a message as an SDL dialog, or as a line on stderr when no dialog can be shown or SDL
 * fails to show it. MessageBoxW converts its texts to UTF-8 and passes them to MessageBoxUtf8,
 * which asks CanShowDialogs on every call. The result is kIdOk either way, so callers cannot tell
 * which happened.
 */
#include "hostapi/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/text/utf.h"

namespace hostapi {

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

const char* KindWord(uint32_t type) {
    // The mask keeps only the icon bits: 0x10010, an error box with kMbSetForeground, still gives
    // 0x10.
    switch (type & 0xF0) {
        case kMbIconError:
            return "error";
        case kMbIconWarning:
            return "warning";
        default:
            return "message";
    }
}

}  // namespace

bool CanShowDialogs() {
    if (EnvSet("CI")) return false;
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        std::string d = driver;
        if (d == "dummy" || d == "offscreen") return false;
    }
    return true;
}

int MessageBoxUtf8(std::string_view text, std::string_view caption, uint32_t type) {
    std::string t(text), c(caption);
    if (CanShowDialogs()) {
        uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == kMbIconError) flags = SDL_MESSAGEBOX_ERROR;
        if ((type & 0xF0) == kMbIconWarning) flags = SDL_MESSAGEBOX_WARNING;
        // A nonzero result means SDL showed no box, so the text falls through to stderr instead of
        // being lost.
        if (SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), nullptr) == 0) return kIdOk;
    }
    std::fprintf(stderr, "[%s] %s: %s\n", KindWord(type), c.c_str(), t.c_str());
    std::fflush(stderr);
    return kIdOk;
}

int MessageBoxW(void*, const char16_t* text, const char16_t* caption, uint32_t type) {
    return MessageBoxUtf8(text ? tern::text::Utf16ToUtf8(text) : std::string(),
                          caption ? tern::text::Utf16ToUtf8(caption) : std::string(), type);
}

}  // namespace hostapi
