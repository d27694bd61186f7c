#include "generated/default/sdk/xapi/xapi_system_screens.h"

#include <mutex>

#include "generated/default/sdk/xapi/xapi_users.h"

namespace title::xapi {

namespace {

std::mutex g_screens_mutex;
std::vector<std::string> g_log;
uint32_t g_result = kErrorNotSupported;

uint32_t Answer(std::string entry) {
    std::lock_guard lock(g_screens_mutex);
    g_log.push_back(std::move(entry));
    return g_result;
}

}  // namespace

void SetSystemScreenResult(uint32_t result) {
    std::lock_guard lock(g_screens_mutex);
    g_result = result;
}

uint32_t XamShowAchievementsUI(uint32_t user, uint32_t flags) {
    return Answer("XamShowAchievementsUI(" + std::to_string(user) + ", " + std::to_string(flags) + ")");
}

uint32_t XamShowMarketplaceUI(uint32_t user, uint32_t entry_point, uint64_t offer,
                              uint32_t content_categories) {
    return Answer("XamShowMarketplaceUI(" + std::to_string(user) + ", " + std::to_string(entry_point) + ", " +
                  std::to_string(offer) + ", " + std::to_string(content_categories) + ")");
}

uint32_t XamShowGamerCardUIForXUID(uint32_t user, uint64_t xuid) {
    return Answer("XamShowGamerCardUIForXUID(" + std::to_string(user) + ", " + std::to_string(xuid) + ")");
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
}

}  // namespace title::xapi
