#pragma once
// The ball operations the match set-up needs.

#include <cstdint>

#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

// No holder, no last player, no shot: the ball as a match starts it.
void ResetBall(Guest& g, GuestPtr<Ball> ball);
void RegisterBallFields(Guest& g, GuestPtr<Ball> ball, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
