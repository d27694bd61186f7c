#pragma once
// Setting a match up, registering its state with the snapshot store, and
// releasing what it owns; the small match accessors.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

// Sets up a freshly allocated Match. A match whose slots, session, ball, event
// sink or roster block are missing, or one of whose allocations fails, is
// reported and refused: it keeps `ready` 0 and owns nothing.
GuestPtr<Match> InitMatch(Guest& g, GuestPtr<Match> match, int32_t snapshot_mode);
void RegisterMatchState(Guest& g, GuestPtr<Match> match, GuestPtr<MatchSnapshotStore> store);
void RegisterSessionRecord(Guest& g, uint32_t record, GuestPtr<MatchSnapshotStore> store);
// Frees what the match owns and clears its pointers; CurrentMatch and the
// random generator's mirror stop pointing at the match. The caller frees the
// Match itself right after.
void ReleaseMatchBuffers(Guest& g, GuestPtr<Match> match);
// Nothing pending from a score, a late shot, a reaction or a stop; their
// spots and timers at rest. Set-up and restart both start from this.
void ClearPendingScoreState(GuestPtr<Match> match, float rest);

int32_t GetOpeningSide(Guest& g, GuestPtr<Match> match);
uint32_t ReadByteAt(Guest& g, uint32_t address);
uint32_t IsRestoreRequested(Guest& g, GuestPtr<Match> match);

}  // namespace title
