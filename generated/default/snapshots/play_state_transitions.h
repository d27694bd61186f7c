#pragma once
// The event-driven side of the play state: the reset at match set-up, the
// forced end of a period, the codes gameplay reports, the restart possession,
// team stoppages, points and the HUD refresh.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

inline constexpr int32_t kNoStoppage = -1;  // a free stoppage-queue slot
inline constexpr int32_t kOpenPlayPhase = 3;
inline constexpr int32_t kWaitRestartPhase = 4;
inline constexpr int32_t kRestartTakenPhase = 5;
inline constexpr int32_t kTransitionPhase = 6;
inline constexpr int32_t kResetCode = 4;
inline constexpr int32_t kPeriodEndCode = 5;

// Ends the current period at once: the clock falls to zero and the
// transition that follows begins the next period or ends the match.
void InitPlayStateRecord(Guest& g, GuestPtr<PlayState> play_state);
// Codes: 0 tick, 1 and 2 scores of side 0 and 1, 3 team stoppage, 6 to 13
// stops. Outside phases 3 and 7 only codes 3 and 7 are taken.
void AdvancePlayState(Guest& g, GuestPtr<PlayState> play_state, int32_t code);
void ApplyPlayStateChange(Guest& g, GuestPtr<PlayState> play_state);
void BeginRestartPossession(Guest& g, GuestPtr<PlayState> play_state);
void EndRestartPossession(Guest& g, GuestPtr<PlayState> play_state);
// `team` 0 is a stoppage without a team.
void QueueTeamEvent(Guest& g, GuestPtr<PlayState> play_state, GuestPtr<Team> team);
void AddSidePoints(Guest& g, GuestPtr<PlayState> play_state, int32_t side, int32_t points);
void FlushPendingHudUpdate(Guest& g, GuestPtr<PlayState> play_state);
uint32_t MayTeamCallStoppage(Guest& g, GuestPtr<PlayState> play_state, GuestPtr<Team> team);

// The title's quiet setting: while on, the play state makes no HUD reports.
bool IsPlayStateQuiet();
// The running match, whose restart words and teams the play state reads.
GuestPtr<Match> PlayStateMatch();

}  // namespace title
