/*
 * Sends each debug text to the log first and then to a single replaceable observer; both
 * guest-string calls read at most kMaxDebugText and end in OutputDebugText.
 */
#include "generated/default/sdk/xapi/xapi_debug.h"

#include <mutex>

#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace title::xapi {

namespace {
constexpr size_t kMaxDebugText = 0x10000;

std::mutex g_observer_mutex;
DebugOutputObserver& Observer() {
    static DebugOutputObserver observer;
    return observer;
}
}  // namespace

void OutputDebugText(std::string_view text) {
    static const tern::LogCategoryId category = tern::RegisterLogCategory("title");
    tern::LogText(category, tern::LogLevel::debug, {}, text);
    // The observer is copied under the lock but called after its release, so it may itself emit
    // debug text or install another observer without deadlocking on the mutex.
    DebugOutputObserver observer;
    {
        std::lock_guard lock(g_observer_mutex);
        observer = Observer();
    }
    if (observer) observer(std::string(text));
}

void OutputDebugString(uint32_t text) {
    if (text) OutputDebugText(tern::memory::ReadGuestString(text, kMaxDebugText));
}

void OutputDebugStringWide(uint32_t text) {
    if (text) OutputDebugText(tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(text, kMaxDebugText)));
}

DebugOutputObserver SetDebugOutputObserver(DebugOutputObserver observer) {
    std::lock_guard lock(g_observer_mutex);
    // The swap leaves the previous observer in the parameter, ready to return.
    std::swap(Observer(), observer);
    return observer;
}

}  // namespace title::xapi
