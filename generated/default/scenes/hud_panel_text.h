#pragma once
// What the overlay's fill operations share: the two sides' team records and
// team table entries, a team's players, and the formatted texts, pictures and
// animations they put on the panels. A missing manager, record, entry or
// player gives 0, and a text that needs it is left as it is.

#include <cstdint>

#include "generated/default/app/roster_team.h"
#include "generated/default/scenes/hud_texts.h"
#include "generated/default/title_function.h"

namespace title {

// The UI manager's team record of the side (0: side 0, else side 1).
GuestPtr<RosterTeam> HudSideTeamRecord(Guest& g, uint32_t side);
// The global team table entry that the side's record names.
GuestPtr<RosterTeam> HudSideTeamEntry(Guest& g, uint32_t side);
// The team's player at a slot; 0 outside the ten (99 is no player).
GuestPtr<RosterPlayer> HudTeamPlayer(GuestPtr<RosterTeam> team, int32_t slot);

// The localized text of a key of ours; the empty text when there is none.
uint32_t HudLocalizedText(Guest& g, uint32_t key);

// The team's short name through `format` (capacity in characters), set with UiSetText.
void SetHudTeamText(Guest& g, uint32_t element, GuestPtr<RosterTeam> team, HudText format, int32_t capacity);
// One integer through the number format, set with UiSetControlText on each element.
void SetHudNumberText(Guest& g, int32_t value, int32_t capacity, uint32_t element_a, uint32_t element_b = 0);
// The player's first and last name through the player name format.
void SetHudPlayerName(Guest& g, uint32_t element, GuestPtr<RosterPlayer> player);
void SetHudPlayerPicture(Guest& g, uint32_t element, GuestPtr<RosterPlayer> player);

void PlayHudAnimation(Guest& g, uint32_t element, HudText name, uint8_t recurse);

}  // namespace title
