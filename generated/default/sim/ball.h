#pragma once
// The ball record's operations: reset, release, hand to a player, place, the
// lookups of the players it names, and its snapshot registration.

#include <cstdint>

#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

// No holder, no last player, no shot: the ball as a match starts it. The
// velocity, the last roll and the state-record addresses are kept.
void ResetBall(Guest& g, GuestPtr<Ball> ball);
// Takes the ball from its holder (whose ball flag is cleared and the velocity
// zeroed); a free ball keeps its velocity. The last holder stays.
void ReleaseBall(Guest& g, GuestPtr<Ball> ball);
// Makes the player the holder and last holder and marks that it has the ball.
void GiveBallToPlayer(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> player);
// Writes a placed ball state at the three floats at `point` (mode 6, at rest).
void PlaceBallAt(Guest& g, GuestPtr<Ball> ball, GuestPtr<be<float>> point);
// Copies the ball's current state (its position record, else its state record)
// into the state image at `image`, so the fields a writer leaves unset keep
// their values and no stack bytes reach the registered record.
void CopyCurrentBallState(GuestPtr<Ball> ball, uint32_t image);
void CopyLinkFromRecord(Guest& g, GuestPtr<Ball> ball, GuestPtr<MatchSession> session);
void RegisterBallFields(Guest& g, GuestPtr<Ball> ball, GuestPtr<MatchSnapshotStore> store);

// The Player the index names, or 0 (none, or an index outside 0..9).
uint32_t GetBallHolder(Guest& g, GuestPtr<Ball> ball);
uint32_t GetPlayerAt12(Guest& g, GuestPtr<Ball> ball);
uint32_t GetPlayerAt32(Guest& g, GuestPtr<Ball> ball);

uint32_t Deref(Guest& g, GuestPtr<be<uint32_t>> address);
int32_t GetWord40(Guest& g, GuestPtr<Ball> ball);
uint32_t GetByte37(Guest& g, GuestPtr<Ball> ball);
uint32_t GetByte52(Guest& g, GuestPtr<Ball> ball);

}  // namespace title
