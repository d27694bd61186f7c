#pragma once
// The per-step team update and its tests: phase reactions, the forced advance
// late in the game, the controller pass, score tests and the team counters.

#include <cstdint>

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

void UpdateTeamStep(Guest& g, GuestPtr<Team> team);
// Puts every controller on its formation point; the chosen member takes the ball.
void UpdateTeamControllers(Guest& g, GuestPtr<Team> team);
// 1 when the team trails by at least the late-game margin.
uint32_t TestTeamTrailingMargin(Guest& g, GuestPtr<Team> team);
void StartTeamPossessionPhase(Guest& g, GuestPtr<Team> team);
void AssignTeamRestartActions(Guest& g, GuestPtr<Team> team);
void SelectTeamPlay(Guest& g, GuestPtr<Team> team, int32_t play);
uint32_t IsTeamAhead(Guest& g, GuestPtr<Team> team);
uint32_t CanTeamCatchUp(Guest& g, GuestPtr<Team> team, int32_t points);
// 1 when the clock is running out (above 0, below `time`) and the side in
// possession can catch up with `points`; the points travel in r5.
uint32_t IsCatchUpChance(Guest& g, GuestPtr<Ball> ball, uint32_t unused, int32_t points, float time);
void DrawTeamPlayerRandoms(Guest& g, GuestPtr<Team> team);

void IncrementTeamCounter236(Guest& g, GuestPtr<Team> team);
uint32_t IsTeamWord236Below5(Guest& g, GuestPtr<Team> team);
int32_t GetTeamCounter248(Guest& g, GuestPtr<Team> team);
uint32_t GetTeamByte252(Guest& g, GuestPtr<Team> team);
int32_t GetTeamCounter260(Guest& g, GuestPtr<Team> team);
void SetTeamCounter260(Guest& g, GuestPtr<Team> team, int32_t value);
void IncrementWord264(Guest& g, GuestPtr<Team> team);
int32_t GetTeamCounter264(Guest& g, GuestPtr<Team> team);
void IncrementTeamCounter268(Guest& g, GuestPtr<Team> team);
int32_t GetTeamCounter268(Guest& g, GuestPtr<Team> team);
void ClearTeamCounter268(Guest& g, GuestPtr<Team> team);
void IncrementTeamCounter272(Guest& g, GuestPtr<Team> team);
int32_t GetWord272(Guest& g, GuestPtr<Team> team);
void ClearTeamCounter272(Guest& g, GuestPtr<Team> team);
void ClearTeamFlag276(Guest& g, GuestPtr<Team> team);
void SetTeamFlag276(Guest& g, GuestPtr<Team> team);
uint32_t IsTeamFlag276Set(Guest& g, GuestPtr<Team> team);

}  // namespace title
