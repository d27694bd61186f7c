#pragma once
// Play stops and the restart that follows them: the stops the ball posts, the
// attempt awards, the stop for a rule violation, the sideline restart and the
// choice of restart when play resumes.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/team_record.h"

namespace title {

void StopPlayAndAwardSide(Guest& g, GuestPtr<Match> match);
void StopPlayAndAwardSideThenAdvance(Guest& g, GuestPtr<Match> match);
// Gives `side` the ball in the attempt formation of the player in the attempt slot.
void RestartByTeamPosition(Guest& g, GuestPtr<Match> match, int32_t side);
void AwardSingleAttempt(Guest& g, GuestPtr<Match> match);
void AwardAttemptsByShotValue(Guest& g, GuestPtr<Match> match);
void RestartFromSideline(Guest& g, GuestPtr<Match> match);
void StopPlayForViolation(Guest& g, GuestPtr<Match> match, int32_t code);
// `team` 0 keeps the last restart's kind and spot.
void ChooseResumeRestart(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team);

// The side of the ball's last player; with no last player (the ball was reset
// or released) it reports and gives the side in possession.
int32_t LastPlayerSide(Guest& g, GuestPtr<Match> match);

}  // namespace title
