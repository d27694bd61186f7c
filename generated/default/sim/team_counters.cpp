// The team's small counters and flags that other routines keep.

#include "generated/default/sim/team_step.h"

namespace title {

// No upper limit is applied, so the count can run past the 5 that IsTeamWord236Below5 tests for.
void IncrementTeamCounter236(Guest&, GuestPtr<Team> team) {
    team->counter236 = int32_t(team->counter236) + 1;
}
TITLE_FUNCTION(0x8209b418, IncrementTeamCounter236);

// The comparison is signed: 4 gives 1, 5 gives 0, and a negative count also gives 1.
uint32_t IsTeamWord236Below5(Guest&, GuestPtr<Team> team) { return int32_t(team->counter236) < 5 ? 1 : 0; }
TITLE_FUNCTION(0x8209b428, IsTeamWord236Below5);

// RunTeamSetPlayStep compares this same word with 1 to decide whether a finished setup is run a
// second time.
int32_t GetTeamCounter248(Guest&, GuestPtr<Team> team) { return team->team_play; }
TITLE_FUNCTION(0x8209b688, GetTeamCounter248);

// BeginTeamSetup clears this byte and RunTeamSetPlayStep flips it between 0 and 1 whenever a setup
// ends.
uint32_t GetTeamByte252(Guest&, GuestPtr<Team> team) { return team->setup_toggle; }
TITLE_FUNCTION(0x8209b690, GetTeamByte252);

int32_t GetTeamCounter260(Guest&, GuestPtr<Team> team) { return team->defence; }
TITLE_FUNCTION(0x8209b6e8, GetTeamCounter260);

// The value is stored as given, with no range check.
void SetTeamCounter260(Guest&, GuestPtr<Team> team, int32_t value) { team->defence = value; }
TITLE_FUNCTION(0x8209b6f0, SetTeamCounter260);

// The cue counters are consecutive four-byte words, so index 0 lies at +264, index 1 at +268 and
// index 2 at +272.
void IncrementWord264(Guest&, GuestPtr<Team> team) {
    team->cue_counters[0] = int32_t(team->cue_counters[0]) + 1;
}
TITLE_FUNCTION(0x8209b6f8, IncrementWord264);

int32_t GetTeamCounter264(Guest&, GuestPtr<Team> team) { return team->cue_counters[0]; }
TITLE_FUNCTION(0x8209b708, GetTeamCounter264);

void IncrementTeamCounter268(Guest&, GuestPtr<Team> team) {
    team->cue_counters[1] = int32_t(team->cue_counters[1]) + 1;
}
TITLE_FUNCTION(0x8209b710, IncrementTeamCounter268);

int32_t GetTeamCounter268(Guest&, GuestPtr<Team> team) { return team->cue_counters[1]; }
TITLE_FUNCTION(0x8209b720, GetTeamCounter268);

// Restarts this count alone; its neighbours at +264 and +272 keep their values.
void ClearTeamCounter268(Guest&, GuestPtr<Team> team) { team->cue_counters[1] = 0; }
TITLE_FUNCTION(0x8209b728, ClearTeamCounter268);

void IncrementTeamCounter272(Guest&, GuestPtr<Team> team) {
    team->cue_counters[2] = int32_t(team->cue_counters[2]) + 1;
}
TITLE_FUNCTION(0x8209b738, IncrementTeamCounter272);

int32_t GetWord272(Guest&, GuestPtr<Team> team) { return team->cue_counters[2]; }
TITLE_FUNCTION(0x8209b748, GetWord272);

void ClearTeamCounter272(Guest&, GuestPtr<Team> team) { team->cue_counters[2] = 0; }
TITLE_FUNCTION(0x8209b750, ClearTeamCounter272);

void ClearTeamFlag276(Guest&, GuestPtr<Team> team) { team->flag276 = 0; }
TITLE_FUNCTION(0x8209b760, ClearTeamFlag276);

void SetTeamFlag276(Guest&, GuestPtr<Team> team) { team->flag276 = 1; }
TITLE_FUNCTION(0x8209b770, SetTeamFlag276);

// Any non-zero byte counts as set and comes back as exactly 1.
uint32_t IsTeamFlag276Set(Guest&, GuestPtr<Team> team) { return team->flag276 != 0 ? 1 : 0; }
TITLE_FUNCTION(0x8209b780, IsTeamFlag276Set);

}  // namespace title
