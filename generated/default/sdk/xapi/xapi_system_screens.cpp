/*
 * Logs each call that would open a console screen, answers it with one settable code and keeps the
 * text of at most one notice. The three Xam calls go through AnswerOrNotice, which raises the
 * notice only when that code is kErrorNotSupported; SystemScreenTakesKey then consumes keys until
 * one clears it. One mutex guards the log, the code and the notice, and notifications are posted
 * after it is released.
 */
#include "generated/default/sdk/xapi/xapi_system_screens.h"

#include <mutex>

#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/logging/logging.h"

namespace title::xapi {

namespace {

std::mutex g_screens_mutex;
std::vector<std::string> g_log;
uint32_t g_result = kErrorNotSupported;

std::string g_notice;  // the "not available" notice that is up; empty when none

constexpr uint16_t kKeyDown = 1;
constexpr uint16_t kPadA = 0x5800, kPadB = 0x5801, kPadStart = 0x5814, kPadBack = 0x5815;

uint32_t Answer(std::string entry) {
    std::lock_guard lock(g_screens_mutex);
    g_log.push_back(std::move(entry));
    return g_result;
}

// A screen the stand-in does not have: the player is told so.
uint32_t AnswerOrNotice(std::string entry, const char* what) {
    const uint32_t result = Answer(std::move(entry));
    // Answer has released the mutex by now, which matters because ShowUnavailableScreen takes it
    // again and a std::mutex cannot be locked twice by one thread.
    if (result == kErrorNotSupported) ShowUnavailableScreen(std::string(what) + " not available.");
    return result;
}

}  // namespace

void SetSystemScreenResult(uint32_t result) {
    std::lock_guard lock(g_screens_mutex);
    g_result = result;
}

uint32_t XamShowAchievementsUI(uint32_t user, uint32_t flags) {
    return AnswerOrNotice("XamShowAchievementsUI(" + std::to_string(user) + ", " + std::to_string(flags) + ")",
                          "The achievements list is");
}

uint32_t XamShowMarketplaceUI(uint32_t user, uint32_t entry_point, uint64_t offer,
                              uint32_t content_categories) {
    return AnswerOrNotice("XamShowMarketplaceUI(" + std::to_string(user) + ", " + std::to_string(entry_point) +
                              ", " + std::to_string(offer) + ", " + std::to_string(content_categories) + ")",
                          "The marketplace is");
}

uint32_t XamShowGamerCardUIForXUID(uint32_t user, uint64_t xuid) {
    return AnswerOrNotice("XamShowGamerCardUIForXUID(" + std::to_string(user) + ", " + std::to_string(xuid) + ")",
                          "The gamer card is");
}

std::vector<std::string> SystemCallLog() {
    std::lock_guard lock(g_screens_mutex);
    return g_log;
}

void LogSystemCall(std::string entry) {
    std::lock_guard lock(g_screens_mutex);
    g_log.push_back(std::move(entry));
}

void ResetSystemScreens() {
    std::lock_guard lock(g_screens_mutex);
    g_log.clear();
    g_result = kErrorNotSupported;
    g_notice.clear();
}

void ShowUnavailableScreen(std::string text) {
    {
        std::lock_guard lock(g_screens_mutex);
        // Empty text is refused because an empty g_notice means that nothing is up. While a notice
        // is up, a later one is dropped, so its text stays and no second 1 is posted.
        if (!g_notice.empty() || text.empty()) return;
        g_notice = std::move(text);
        TERN_LOG_INFO("xapi", "system screen: {} (A, B, Start or Back closes it)", g_notice);
    }
    PostNotification(kNotificationSystemUi, 1);
}

std::string ShownSystemScreen() {
    std::lock_guard lock(g_screens_mutex);
    return g_notice;
}

bool SystemScreenTakesKey(uint16_t virtual_key, uint16_t flags) {
    {
        std::lock_guard lock(g_screens_mutex);
        if (g_notice.empty()) return false;
        const bool closes = (flags & kKeyDown) != 0 && (virtual_key == kPadA || virtual_key == kPadB ||
                                                        virtual_key == kPadStart || virtual_key == kPadBack);
        // Other keys, and events without the key-down bit, are consumed but leave the notice up:
        // releasing A (0x5800 with bit 1 clear) returns true here.
        if (!closes) return true;
        TERN_LOG_INFO("xapi", "system screen closed");
        g_notice.clear();
    }
    // The closing press is consumed too, so the caller gets true although the notice is already
    // gone.
    PostNotification(kNotificationSystemUi, 0);
    return true;
}

}  // namespace title::xapi
