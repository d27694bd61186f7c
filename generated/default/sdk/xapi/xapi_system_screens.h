#pragma once
// The console's system screens the front end opens for a player: the
// achievements list, the marketplace and a gamer card. Nothing here draws a
// screen or moves the services' system-screen flag; each call is logged with
// its arguments (beside the sign-in screen and the name query, xapi_users.h)
// and answers what the host or a test scripted.

#include <cstdint>
#include <string>
#include <vector>

namespace title::xapi {

// What the three screens answer: kErrorNotSupported (xapi_users.h) until set.
void SetSystemScreenResult(uint32_t result);

uint32_t XamShowAchievementsUI(uint32_t user, uint32_t flags);
uint32_t XamShowMarketplaceUI(uint32_t user, uint32_t entry_point, uint64_t offer,
                              uint32_t content_categories);
uint32_t XamShowGamerCardUIForXUID(uint32_t user, uint64_t xuid);

// Every logged system call in order, "Name(arg, arg, ...)" with decimal
// arguments, e.g. "XamShowSigninUI(2, 1)".
std::vector<std::string> SystemCallLog();
void LogSystemCall(std::string entry);
// Forgets the log and the scripted result.
void ResetSystemScreens();

}  // namespace title::xapi
