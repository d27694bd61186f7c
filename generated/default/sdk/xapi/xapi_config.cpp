/*
 * Holds region, locale, language and the sign-in state of each controller slot in separate
 * atomics, so threads can read and set them without a lock. Only single values are atomic: a
 * reader beside ResetConsoleConfig may see some values reset and others not yet.
 */
#include "generated/default/sdk/xapi/xapi_config.h"

#include <array>
#include <atomic>

namespace title::xapi {

namespace {
std::atomic<uint32_t> g_region{kDefaultGameRegion};
std::atomic<uint32_t> g_locale{kDefaultLocale};
std::atomic<uint32_t> g_language{kDefaultLanguage};
// Zero-initialised, which equals kNotSignedIn, so nobody is signed in at start.
std::array<std::atomic<uint32_t>, kUserSlots> g_signin{};
}  // namespace

uint32_t GetGameRegion() { return g_region.load(); }
uint32_t GetLocale() { return g_locale.load(); }
uint32_t GetLanguage() { return g_language.load(); }
void SetGameRegion(uint32_t region) { g_region.store(region); }
void SetLocale(uint32_t locale) { g_locale.store(locale); }
void SetLanguage(uint32_t language) { g_language.store(language); }

uint32_t GetSigninState(uint32_t user) { return user < kUserSlots ? g_signin[user].load() : kNotSignedIn; }

void SetSigninState(uint32_t user, uint32_t state) {
    if (user < kUserSlots) g_signin[user].store(state);
}

void ResetConsoleConfig() {
    g_region.store(kDefaultGameRegion);
    g_locale.store(kDefaultLocale);
    g_language.store(kDefaultLanguage);
    for (auto& s : g_signin) s.store(kNotSignedIn);
}

}  // namespace title::xapi
