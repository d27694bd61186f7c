#pragma once
// The owner fields the action-state methods keep between steps. A state
// object holds only its table and its owner, so everything a method
// remembers lives in the Player (inside its registered snapshot fields, so a
// re-run step starts from what the on-time step left).

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"

namespace title::action_fields {

inline GuestPtr<Player> OwnerOf(GuestPtr<PlayerActionState> state) { return GuestPtr<Player>(state->player); }

// The ball holder's time to its next lane choice.
inline be<float>& MoveTimerOf(GuestPtr<Player> p) { return p->float152[0]; }
// The ball-side follow's lagging y target.
inline be<float>& MoveTargetOf(GuestPtr<Player> p) { return p->float152[1]; }
// Set while no opponent presses the ball holder.
inline uint8_t& OpenFlagOf(GuestPtr<Player> p) { return p->byte140; }
// The timed action's countdown.
inline be<float>& ActionTimerOf(GuestPtr<Player> p) { return p->float172[0]; }
// How long the holder has stood with the ball (the player timers keep it).
inline float HoldMeasureOf(GuestPtr<Player> p) { return p->float172[1]; }

}  // namespace title::action_fields
