#pragma once
// The small accessors through which the simulation, the play-state rules, the
// presentation and the session exchange read and write the match and the
// match option globals. Pads are 0 or 1 and sides 0 or 1; callers keep to that.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/title_function.h"

namespace title {

uint32_t GetMatchTeam(Guest& g, GuestPtr<Match> match, int32_t side);
// The attacking direction of the side in possession, and that of the other side.
float GetFloat52(Guest& g, GuestPtr<Match> match);
float GetFloat56(Guest& g, GuestPtr<Match> match);
uint32_t GetTeamMatch(Guest& g, GuestPtr<Team> team);
float GetFloat168(Guest& g, GuestPtr<Match> match);  // the possession clock
// The period length in seconds, in wrap-around 32-bit arithmetic.
int32_t GetPeriodLengthSeconds(Guest& g);
int32_t GetOptionWord(Guest& g);
float GetOptionFloat(Guest& g);
uint32_t GetOptionByte(Guest& g);
uint32_t GetOptionByteB(Guest& g);
uint32_t GetByte353(Guest& g, GuestPtr<Match> match);  // the step gate
// Word +76 of any record (the controller's pad copy among others).
void SetWord76(Guest& g, uint32_t record, int32_t value);
uint32_t IsLiveStep(Guest& g, GuestPtr<Match> match);
// Steps run ahead of the confirmed input: 0 while not predicting.
int32_t GetStepDelta(Guest& g, GuestPtr<Match> match);
int32_t GetPredictionAllowance(Guest& g, GuestPtr<Match> match);
uint32_t GetByte381(Guest& g, GuestPtr<Match> match);  // waiting for the peer
void SetByte396(Guest& g, GuestPtr<Match> match, uint32_t value);
uint32_t GetPadButtonFlag(Guest& g, GuestPtr<Match> match, int32_t pad);
void SetPadButtonFlag(Guest& g, GuestPtr<Match> match, int32_t pad, uint32_t value);

}  // namespace title
