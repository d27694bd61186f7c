#pragma once
// Match events and timed stoppages: posting named events to the event sink,
// the late shot's two stages, violations and their restarts, a side's stop.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"

namespace title {

void PostMatchEvent(Guest& g, GuestPtr<Match> match, uint32_t name, uint32_t code, int32_t a, int32_t b);
uint32_t QueryMatchEventSink(Guest& g);
uint32_t IsPlayStopped(Guest& g, GuestPtr<Match> match);
void PostHolderMatchEvents(Guest& g, GuestPtr<Match> match, uint32_t score, float flight, int32_t a);
void ResolveLateShot(Guest& g, GuestPtr<Match> match);
// spot: x, y, height.
uint32_t PostViolation(Guest& g, GuestPtr<Match> match, int32_t code, float delay, const float spot[3]);
// The guest entry's form: the spot travels packed in two argument words.
uint32_t PostViolationEntry(Guest& g, GuestPtr<Match> match, int32_t code, float delay, uint64_t spot_xy,
                            uint64_t spot_height);
void RunViolationRestart(Guest& g, GuestPtr<Match> match);
void FinishViolationStop(Guest& g, GuestPtr<Match> match);
void ExpireStopTimer(Guest& g, GuestPtr<Match> match);
void RequestSideStop(Guest& g, GuestPtr<Match> match, GuestPtr<Player> player);

}  // namespace title
