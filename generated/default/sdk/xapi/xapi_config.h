#pragma once
// The console's configuration queries (game region, locale, language) and the
// sign-in state of the four controller slots. The values are settable: the runtime configures them from its
// settings, tests from their cases.

#include <cstdint>

namespace title::xapi {

constexpr uint32_t kUserSlots = 4;

// Game-region code, console locale code and console language code.
constexpr uint32_t kDefaultGameRegion = 0x00FF;
constexpr uint32_t kDefaultLocale = 0;
constexpr uint32_t kDefaultLanguage = 1;  // English
uint32_t GetGameRegion();
uint32_t GetLocale();
uint32_t GetLanguage();
void SetGameRegion(uint32_t region);
void SetLocale(uint32_t locale);
void SetLanguage(uint32_t language);

// Sign-in state of a controller slot: 0 not signed in, 1 signed in locally,
// 2 signed in to the online service. Nobody is signed in by default; a slot
// outside 0 to 3 is never signed in.
constexpr uint32_t kNotSignedIn = 0;
constexpr uint32_t kSignedInLocally = 1;
constexpr uint32_t kSignedInOnline = 2;
uint32_t GetSigninState(uint32_t user);
void SetSigninState(uint32_t user, uint32_t state);

// Puts region, locale, language and sign-in back to their defaults.
void ResetConsoleConfig();

}  // namespace title::xapi
