#pragma once
// The application's moves between the front end (menus, no match objects) and
// the match (every object of a match exists and the match runs).

#include <cstdint>

#include "generated/default/app/title_app.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kPlayerSlotBlockSize = 40;
inline constexpr uint32_t kMatchSessionBlockSize = 28;
inline constexpr uint32_t kMatchBlockSize = 420;
inline constexpr uint32_t kMatchInputLogBlockSize = 76;
inline constexpr uint32_t kPresentationElementSize = 12;
// The clip-figure object gets a 16-byte block (its last word unused).
inline constexpr uint32_t kClipFigureObjectSize = 16;
inline constexpr uint32_t kNoSideSelection = 2;

// Enters the match state: loading display, match options, the match's
// resources and every match object. A direct match whose options file cannot
// be loaded creates nothing and leaves the quiet-lookup byte clear.
void UpdateAppState(Guest& g, TitleAppPtr app);
// Switches the UI to the in-match scenes and starts the match.
void BeginAppMatch(Guest& g, TitleAppPtr app);
// Writes the match statistics, releases every match object and reloads the
// front end; a direct match, or a quit under way, stops after the release.
void ReturnToFrontEnd(Guest& g, TitleAppPtr app);
// Deletes every object that UpdateAppState created and clears its field, so a
// second release frees nothing twice.
// The front-end part of releasing a match: the UI manager's pending rosters
// are dropped, its entries released, and the current entry selected again
// when both the versus flag and the entry-pending byte are set.
void ResetAppFrontEnd(Guest& g, TitleAppPtr app);
void ReleaseAppObjects(Guest& g, TitleAppPtr app);
// The last release of the application's own objects at the title's end.
void ShutdownAppObjects(Guest& g, TitleAppPtr app);

}  // namespace title
