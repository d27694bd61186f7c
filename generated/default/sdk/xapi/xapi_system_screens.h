#pragma once
// The console's system screens the front end opens for a player: the
// achievements list, the marketplace and a gamer card. Each call is logged
// with its arguments (beside the sign-in screen and the name query,
// xapi_users.h) and answers what the host or a test scripted. A screen this
// stand-in does not have shows its "not available" screen instead: a notice
// over the title that raises the system-screen notification while it is up,
// takes the title's keystrokes and closes on A, B, Start or Back.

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
// Forgets the log and the scripted result, and closes the notice unannounced.
void ResetSystemScreens();

// Opens the "not available" notice with `text` (nothing when one is up).
void ShowUnavailableScreen(std::string text);
// The text of the notice that is up; empty when none is.
std::string ShownSystemScreen();
// A keystroke the title read while the notice is up: the notice takes it (true),
// and a press of A, B, Start or Back closes it. False when no notice is up.
bool SystemScreenTakesKey(uint16_t virtual_key, uint16_t flags);

}  // namespace title::xapi
