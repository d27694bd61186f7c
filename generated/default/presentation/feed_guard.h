#pragma once
// The match presentation feed's guard, which every gated entry point applies
// first, and the start-up look-up of the two cue banks in the sound table.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// True when a gated entry point must do nothing: the match mode word is 1, the
// application holds a Match and the step being simulated is a re-run after a
// snapshot restore. Re-run steps so never repeat what the live run produced.
bool FeedGuardSilences(Guest& g);

// Finds the primary and then the secondary cue bank among the sound table's
// entries and keeps their indices (-1 for a bank the table does not hold).
void LookUpCueBanks(Guest& g);

}  // namespace title
