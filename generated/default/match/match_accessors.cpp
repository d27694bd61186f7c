/*
 * Reads and writes single fields of the match, the match options and a few other records straight
 * in guest memory, each function tied to its guest address by the TITLE_FUNCTION line after it.
 * Nothing is cached or range-checked, so a caller gets the value of that moment and must pass a
 * valid record, side and pad. A number in a name, as in GetByte353, is the field's byte offset.
 */
#include "generated/default/match/match_accessors.h"

#include "generated/default/match/match_option_globals.h"

namespace title {

// The two team pointers lie side by side at +60 and +64, so side 1 reads 60 + 4 = 64. A side of 2
// would return the playState pointer at +68.
uint32_t GetMatchTeam(Guest&, GuestPtr<Match> match, int32_t side) {
    return Load32(match.address() + uint32_t(offsetof(Match, team0)) + 4 * uint32_t(side));
}
TITLE_FUNCTION(0x82090218, GetMatchTeam);

float GetFloat52(Guest&, GuestPtr<Match> match) { return match->attack_direction; }
TITLE_FUNCTION(0x820902e8, GetFloat52);

float GetFloat56(Guest&, GuestPtr<Match> match) { return match->defend_direction; }
TITLE_FUNCTION(0x820902f0, GetFloat56);

uint32_t GetTeamMatch(Guest&, GuestPtr<Team> team) { return team->match; }
TITLE_FUNCTION(0x82090510, GetTeamMatch);

float GetFloat168(Guest&, GuestPtr<Match> match) { return match->possession_clock; }
TITLE_FUNCTION(0x82091088, GetFloat168);

int32_t GetPeriodLengthSeconds(Guest&) { return int32_t(Load32(kOptionPeriodMinutes) * 60u); }
TITLE_FUNCTION(0x82092790, GetPeriodLengthSeconds);

int32_t GetOptionWord(Guest&) { return int32_t(Load32(kOptionWord)); }
TITLE_FUNCTION(0x82092b98, GetOptionWord);

float GetOptionFloat(Guest&) { return LoadF32(kOptionFloat); }
TITLE_FUNCTION(0x82092df8, GetOptionFloat);

uint32_t GetOptionByte(Guest&) { return Load8(kOptionByte); }
TITLE_FUNCTION(0x82092e08, GetOptionByte);

uint32_t GetOptionByteB(Guest&) { return Load8(kOptionByteB); }
TITLE_FUNCTION(0x82092e18, GetOptionByteB);

uint32_t GetByte353(Guest&, GuestPtr<Match> match) { return match->step_gate; }
TITLE_FUNCTION(0x82092de8, GetByte353);

void SetWord76(Guest&, uint32_t record, int32_t value) { Store32(record + 76, uint32_t(value)); }
TITLE_FUNCTION(0x82092df0, SetWord76);

uint32_t IsLiveStep(Guest&, GuestPtr<Match> match) { return match->live_step; }
TITLE_FUNCTION(0x82092f48, IsLiveStep);

// Subtracting as unsigned lets the difference wrap, where signed overflow would be undefined: step
// 12 with first unconfirmed step 9 gives 3.
int32_t GetStepDelta(Guest&, GuestPtr<Match> match) {
    return int32_t(uint32_t(int32_t(match->step_index)) - uint32_t(int32_t(match->first_unconfirmed_step)));
}
TITLE_FUNCTION(0x82092f50, GetStepDelta);

int32_t GetPredictionAllowance(Guest&, GuestPtr<Match> match) { return match->prediction_allowance; }
TITLE_FUNCTION(0x82092f60, GetPredictionAllowance);

uint32_t GetByte381(Guest&, GuestPtr<Match> match) { return match->waiting_for_peer; }
TITLE_FUNCTION(0x82092f68, GetByte381);

void SetByte396(Guest&, GuestPtr<Match> match, uint32_t value) {
    match->peer_release_enabled = uint8_t(value);
}
TITLE_FUNCTION(0x82092f70, SetByte396);

uint32_t GetPadButtonFlag(Guest&, GuestPtr<Match> match, int32_t pad) {
    return Load8(match.address() + uint32_t(offsetof(Match, pad_button_flags)) + uint32_t(pad));
}
TITLE_FUNCTION(0x82092f78, GetPadButtonFlag);

// Only the low byte is kept, so 0x100 stores 0. The flags are not registered, so a restore leaves
// them alone.
void SetPadButtonFlag(Guest&, GuestPtr<Match> match, int32_t pad, uint32_t value) {
    Store8(match.address() + uint32_t(offsetof(Match, pad_button_flags)) + uint32_t(pad), uint8_t(value));
}
TITLE_FUNCTION(0x82092f88, SetPadButtonFlag);

}  // namespace title
