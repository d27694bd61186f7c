#pragma once
// Possession and its clock: the change of possession, handing the ball to a
// player, the call of a foul with its attempts and restart, the consumption of
// attempts, and the late-game tests of the team logic.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"

namespace title {

// Flips both attacking directions and passes possession to the other team;
// `reset` puts the possession clock back to its full value.
void ChangePossession(Guest& g, GuestPtr<Match> match, uint32_t cue, uint32_t reset);
void ChangePossessionQuiet(Guest& g, GuestPtr<Match> match);
// Gives the ball to `player`, changing possession first when its team lacks it.
void UpdatePlayerTarget(Guest& g, GuestPtr<Match> match, GuestPtr<Player> player, uint32_t cue);
void OnCourtSideChanged(Guest& g, GuestPtr<Match> match);
void CallFoul(Guest& g, GuestPtr<Match> match, GuestPtr<Player> fouler, GuestPtr<Player> fouled,
              uint32_t flag);
void ConsumeAttempt(Guest& g, GuestPtr<Match> match);
// The Team holding possession, or 0.
uint32_t GetPossessingTeam(Guest& g, GuestPtr<Match> match);
// 0 or 1 for the side holding possession, -1 for neither.
int32_t GetPossessionSide(Guest& g, GuestPtr<Match> match);
uint32_t IsLateGamePossession(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team);
uint32_t IsTrailingLateInGame(Guest& g, uint32_t ignored, GuestPtr<Team> team);

// The running match's ball.
GuestPtr<Ball> RunningMatchBall();
// The side that restarts after a stop: 0 when team 0 holds possession, else 1.
int32_t RestartSideInPossession(Guest& g, GuestPtr<Match> match);
// 1 from the fifth period on, and in the fourth once the period time left is
// below the late-game threshold.
bool IsLateInGame(Guest& g, uint32_t play_state);

}  // namespace title
