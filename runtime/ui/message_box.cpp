/*
 * Logs a message at the level of its kind, then shows it in a box with the matching icon and
 * caption, unless either of two headless switches is set.
 */
#include "runtime/ui/message_box.h"

#include <atomic>

#include "hostapi/message_box.h"
#include "runtime/cvar/runtime_flags.h"
#include "runtime/logging/logging.h"

namespace tern {

namespace {
std::atomic<bool> g_headless{false};
}

void SetMessageBoxesHeadless(bool headless) { g_headless.store(headless); }

void ShowSimpleMessageBox(MessageBoxKind kind, std::string_view text) {
    // Any kind other than warning or error keeps these defaults.
    uint32_t icon = hostapi::kMbIconInformation;
    const char* caption = "Information";
    auto level = LogLevel::info;
    if (kind == MessageBoxKind::kWarning) {
        icon = hostapi::kMbIconWarning, caption = "Warning", level = LogLevel::warn;
    } else if (kind == MessageBoxKind::kError) {
        icon = hostapi::kMbIconError, caption = "Error", level = LogLevel::err;
    }
    TERN_LOG("core", level, "Message box: {}", text);
    // Flushed first because the box can hold this thread until somebody dismisses it.
    FlushLogging();
    if (!g_headless.load() && !FLAGS_headless_storage_().load())
        hostapi::MessageBoxUtf8(text, caption, icon | hostapi::kMbSetForeground);
}

}  // namespace tern
