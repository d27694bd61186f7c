#pragma once
// Least forms of the application core's operations that the front end's mode
// set-up and overlay scenes call, until the application object is built: the
// mode word, the UI-mode request that the per-frame function serves, the
// user-slot refresh and the release of the match's front-end records.

#include <cstdint>

#include "generated/default/app/title_app.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kTitleAppModeWord = kTitleApp + 0x9c;       // 0 front end, 1 match, 2 match set by the UI
constexpr uint32_t kTitleAppUiModeRequest = kTitleApp + 0xd3;  // byte: a deferred UI mode set-up waits

// Stores the mode in the application's mode word (the presence refresh is the
// application object's).
void RefreshUserSlotsFromUi(Guest& g, uint32_t app, uint32_t mode);
// The front-end part of releasing a match: the UI manager's pending rosters
// are dropped, its entries released, and the current entry selected again
// when both the versus flag and the entry-pending byte are set.
void ResetAppFrontEnd(Guest& g, uint32_t app);
// The per-frame function, as far as the front end needs it: a waiting UI-mode
// request is cleared and the set-up it deferred runs.
void RunFrame(Guest& g);

}  // namespace title
