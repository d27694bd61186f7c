#pragma once
// The player's current action: an action code 1..20 and the small state
// object whose operation table (in the title image) carries the action's
// behaviour. Every change of action goes through SetPlayerAction; the queries
// ask the state's table.
//
// A player may be without a state (its code outside 1..20, or the state could
// not be allocated): then every dispatch and query answers 0 and calls nothing.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

struct PlayerActionState {
    be<uint32_t> table;   // +0: operation table of its action code
    be<uint32_t> player;  // +4: the owning Player
};
static_assert(sizeof(PlayerActionState) == 8);

// Destroys the old state (unless the code is unchanged and `enter` is set, a
// no-op), stores the code and creates its state; runs its entry when `enter`.
void SetPlayerAction(Guest& g, GuestPtr<Player> player, int32_t code, uint32_t enter);
// Recreates the state from the player's own code without running its entry.
void RebuildPlayerAction(Guest& g, GuestPtr<Player> player);

uint32_t IsActionCode15(Guest& g, GuestPtr<Player> player);
uint32_t IsActionCode17(Guest& g, GuestPtr<Player> player);
uint32_t IsActionCode14Or15(Guest& g, GuestPtr<Player> player);
uint32_t TestActionCodes6To17(Guest& g, GuestPtr<Player> player);
uint32_t QueryActionCodes17To20(Guest& g, GuestPtr<Player> player);
uint32_t QueryActionOfPlayer(Guest& g, GuestPtr<Player> player);
uint32_t QueryActionUnlessBallTarget(Guest& g, GuestPtr<Player> player);
// Slot 4 of the state, with every register but r3 as the caller left it.
uint32_t DispatchRecordCallback(Guest& g, GuestPtr<Player> player);

// The per-step operations the player step runs: slot 2 for a computer-driven
// player, slot 3 with the guest address of the pad's four input bytes.
void StepPlayerAction(Guest& g, GuestPtr<Player> player);
void StepPlayerActionWithPad(Guest& g, GuestPtr<Player> player, uint32_t pad_input);

}  // namespace title
