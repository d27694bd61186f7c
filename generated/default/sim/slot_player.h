#pragma once
// Players named by slot index (0 to 9, -1 for none) and the match session's
// ball: the lookups every player, team and ball operation shares.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The Player of slot `slot_index`; 0 for an index outside 0..9 or a slot
// without a Player, so an index from data never reads past the slot table.
inline uint32_t PlayerOfSlot(int32_t slot_index) {
    if (slot_index < 0 || slot_index >= kPlayerSlotCount) return 0;
    const GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot_index)));
    return slot ? uint32_t(slot->player) : 0;
}

// The Ball the match session holds; 0 without a session or ball.
inline uint32_t SessionBall() {
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return session ? uint32_t(session->ball) : 0;
}

// The Player a controller belongs to, found through its slot index (+72). The
// word +96 is filled only once the computer step has run, so routines reached
// from the pad path look the player up here instead; 0 for no player.
inline uint32_t ControllerOwner(GuestPtr<PlayerController> controller) {
    return PlayerOfSlot(controller->slot_index);
}

// The running Match; 0 when none runs.
inline uint32_t RunningMatch() { return Load32(kTitleAppMatch); }

}  // namespace title
