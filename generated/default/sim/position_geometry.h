#pragma once
// Float routines over court points that passes, movement and the ball share:
// where a player will be, where its controller's path leads, how far a
// candidate lies from a segment, and whether a point lies in a lane area or
// a player off the court.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The player's position advanced by the fixed prediction time, y kept on the
// court; `horizon` is not read.
void PredictPlayerPosition(Guest& g, GuestPtr<be<float>> out, GuestPtr<Player> player, int32_t horizon);
uint32_t PredictControllerPathPosition(Guest& g, GuestPtr<be<float>> out, GuestPtr<Player> player,
                                       int32_t steps);
// Squared court-plane distance of the candidate from the segment; with the
// flag set a candidate behind the start scores the fixed penalty.
float ScoreCandidateOnSegment(Guest& g, uint32_t unused, GuestPtr<be<float>> start, GuestPtr<be<float>> end,
                              GuestPtr<be<float>> candidate, uint32_t flag);
uint32_t IsPointInLaneArea(Guest& g, uint32_t unused, GuestPtr<be<float>> point);
uint32_t IsPlayerOutsideCourt(Guest& g, GuestPtr<Player> player);

}  // namespace title
