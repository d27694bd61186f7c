/*
 * Posts a match's named events to the event sink and drives the stoppages that go with them.
 * PostMatchEvent is the shared path: the late shot and violation functions pick a name by attack
 * direction and hand it over, which also leaves play_stopped set. A late shot takes two calls,
 * PostHolderMatchEvents to store the outcome and ResolveLateShot to use it. A violation goes from
 * PostViolation, which arms the reaction timer and spot, to FinishViolationStop, which may run the
 * restart that reads the spot. Between calls the state lives in the Match record.
 */
#include "generated/default/match/match_events.h"

#include <bit>

#include "generated/default/core/assert.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_events_data.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/ui/ui_manager.h"

namespace title {
namespace {

using namespace match_events_data;
namespace calls = match_event_calls;

// Looks the ball up through the session pointer on each call instead of keeping it; a session must
// exist, as the pointer is not checked.
uint32_t EventsBall() {
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return session->ball;
}

// The bound is the same image constant that reaction_timer rests at. A direction equal to it
// counts as not below.
bool AttackBelowRest(GuestPtr<Match> match) {
    return float(match->attack_direction) < LoadF32(match_data::kTimerRest);
}

// The first two members are addresses of event names, and delay is the address of a float that has
// to be loaded, not the delay itself.
struct LateShotChoice {
    uint32_t below;
    uint32_t otherwise;
    uint32_t delay;
};
// By score flag, then by the draw's band (lower band first).
constexpr LateShotChoice kLateShotScored[2] = {{0x82000b04, 0x82000abc, 0x82000b00},
                                               {0x82000ae0, 0x82000a9c, 0x82000adc}};
constexpr LateShotChoice kLateShotMissed[2] = {{0x82000a80, 0x82000a60, 0x82000a5c},
                                               {0x82000a38, 0x82000a14, 0x82000a10}};
// Draws run from 0 to 99, so a scored shot takes the first row for 0 to 74, and a missed one for 0
// to 24.
constexpr uint32_t kScoredBandEnd = 75;
constexpr uint32_t kMissedBandEnd = 25;

struct ViolationNames {
    uint32_t cue;  // 0: none
    uint32_t below;
    uint32_t otherwise;  // 0 for both: no event
};
constexpr int32_t kFirstViolationCode = 33;
// Code 40 is index 7 below, the row of zeros. PostViolation tests for it so that no event is
// posted with a zero name.
constexpr int32_t kSilentViolationCode = 40;
// Indexed by code minus 33, so the rows cover codes 33 to 42. Codes 33 and 34 have an event but no
// cue.
constexpr ViolationNames kViolations[10] = {
    {0, 0x82000dac, 0x82000d84},          {0, 0x82000d5c, 0x82000d34},
    {0x82000d24, 0x82000d0c, 0x82000cf4}, {0x82000ce4, 0x82000ccc, 0x82000cb0},
    {0x82000c9c, 0x82000c80, 0x82000c64}, {0x82000c50, 0x82000c34, 0x82000c14},
    {0x82000c00, 0x82000be4, 0x82000bc8}, {0, 0, 0},
    {0x82000bb4, 0x82000b98, 0x82000b78}, {0x82000b64, 0x82000b44, 0x82000b24},
};

}  // namespace

void PostMatchEvent(Guest& g, GuestPtr<Match> match, uint32_t name, uint32_t code, int32_t a, int32_t b) {
    // Keeps the low byte, so a code of 256 would be stored as 0.
    match->last_event_code = uint8_t(code);
    calls::GetNodeTreeTable(g);
    DebugPrintf(g, kEventPrintFormat, name);
    const uint32_t sink = Load32(kMatchEventSinkPointer);
    if (sink == 0) {
        // Without a sink nothing can show the event; play still stops so the
        // rules stay the same with or without a presentation.
        AssertMsgValue(g, 0, kNoEventSinkMessage, name);
    } else {
        // An event from a step run again is still dispatched, with the resimulating flag passed
        // along.
        calls::DispatchMatchEvent(g, sink, name, match->resimulating, a, b);
    }
    match->play_stopped = 1;
}
TITLE_FUNCTION(0x820902f8, PostMatchEvent);

uint32_t QueryMatchEventSink(Guest& g) {
    const uint32_t sink = Load32(kMatchEventSinkPointer);
    if (sink == 0) {
        AssertMsgValue(g, 0, kNoSinkQueryMessage);
        return 0;
    }
    return calls::GetSinkEventWord(g, sink);
}
TITLE_FUNCTION(0x82090388, QueryMatchEventSink);

uint32_t IsPlayStopped(Guest&, GuestPtr<Match> match) {
    // A stop reason of 2 makes play count as running even while play_stopped is set, so reading
    // the field directly can give another answer.
    return int32_t(match->stop_reason) == 2 ? 0 : match->play_stopped;
}
TITLE_FUNCTION(0x82090368, IsPlayStopped);

// First stage of the late shot: the score flag is stored now and read back by ResolveLateShot,
// which picks its event table by it.
void PostHolderMatchEvents(Guest& g, GuestPtr<Match> match, uint32_t score, float flight, int32_t a) {
    match->score_pending = uint8_t(score);
    match->late_shot_pending = 1;
    match->late_shot_resolved = 0;
    StackBuffer spot_buffer(g, 16);
    const uint32_t spot = spot_buffer.address();
    // The spot is where the ball lands after its flight from now. The frame
    // clock is no time base for it: a step run again after a rollback sees
    // another clock and would put the ball elsewhere than the live step did.
    calls::PredictBallPosition(g, spot, EventsBall(), flight);
    // Copies the three coordinates as raw words, so their bits reach the match unchanged.
    for (uint32_t i = 0; i < 3; ++i)
        Store32(match.address() + uint32_t(offsetof(Match, ball_spot_after_score)) + 4 * i,
                Load32(spot + 4 * i));
    const uint32_t name = AttackBelowRest(match) ? kLateShotEventBelow : kLateShotEventOtherwise;
    PostMatchEvent(g, match, name, 0, a, -1);
    calls::FireMatchCueWithGroup(g);
}
TITLE_FUNCTION(0x820905e8, PostHolderMatchEvents);

// Second stage of the late shot. It relies on the score_pending value left by
// PostHolderMatchEvents.
void ResolveLateShot(Guest& g, GuestPtr<Match> match) {
    match->late_shot_pending = 0;
    match->late_shot_resolved = 1;
    calls::ReleaseBall(g, EventsBall());
    calls::ResetTeamPlayers(g, match->team0);
    calls::ResetTeamPlayers(g, match->team1);
    calls::StopGroupedCueAndReset(g);
    // One number is drawn whether the shot scored or not. With r = 50 a scored shot takes row 0
    // (50 < 75) and a missed one row 1 (50 >= 25).
    const uint32_t r = calls::NextRandom(g, kMatchRandomState) % 100;
    const LateShotChoice& choice = match->score_pending ? kLateShotScored[r < kScoredBandEnd ? 0 : 1]
                                                        : kLateShotMissed[r < kMissedBandEnd ? 0 : 1];
    PostMatchEvent(g, match, AttackBelowRest(match) ? choice.below : choice.otherwise, 0, -1, -1);
    match->score_delay_timer = LoadF32(choice.delay);
}
TITLE_FUNCTION(0x820906c0, ResolveLateShot);

uint32_t PostViolation(Guest& g, GuestPtr<Match> match, int32_t code, float delay, const float spot[3]) {
    // The unsigned subtraction lets one test reject both ends: code 32 wraps to 0xFFFFFFFF and
    // code 43 gives 10, both above 9. Such a code returns 0 with the match untouched.
    const uint32_t index = uint32_t(code) - uint32_t(kFirstViolationCode);
    if (index > 9) return 0;
    const ViolationNames& names = kViolations[index];
    if (names.cue != 0) calls::FireGroupedCue(g, names.cue);
    if (code != kSilentViolationCode) {
        const uint32_t holder = calls::GetBallHolder(g, EventsBall());
        // With nobody holding the ball the event carries 0 as its id.
        const int32_t holder_id = holder != 0 ? int32_t(GuestPtr<Player>(holder)->presentation_id) : 0;
        PostMatchEvent(g, match, AttackBelowRest(match) ? names.below : names.otherwise, 0, holder_id, -1);
    }
    // The reaction is armed for the silent code too, so it still stops and restarts like the
    // others.
    match->reaction_timer = delay;
    match->reaction_pending = 1;
    for (int i = 0; i < 3; ++i) match->reaction_spot[i] = spot[i];
    return 1;
}

uint32_t PostViolationEntry(Guest& g, GuestPtr<Match> match, int32_t code, float delay, uint64_t spot_xy,
                            uint64_t spot_height) {
    // x is the high half of the first word, y its low half, and the height the high half of the
    // second; the second's low half is ignored. A first word of 0x3F80000040000000 gives x = 1.0
    // and y = 2.0.
    const float spot[3] = {std::bit_cast<float>(uint32_t(spot_xy >> 32)),
                           std::bit_cast<float>(uint32_t(spot_xy)),
                           std::bit_cast<float>(uint32_t(spot_height >> 32))};
    return PostViolation(g, match, code, delay, spot);
}
TITLE_FUNCTION(0x82090830, PostViolationEntry);

void RunViolationRestart(Guest& g, GuestPtr<Match> match) {
    // Set before the player lookup, so the timer is at rest even when the function returns early.
    match->reaction_timer = LoadF32(match_data::kTimerRest);
    calls::ChooseAndFireMatchCue(g, 4);
    const uint32_t ball = EventsBall();
    calls::ReleaseBallOnCountdown(g, ball, 0);
    const uint32_t player = calls::GetPlayerAt12(g, ball);
    if (player == 0) {
        // No player touched the ball last: nobody to send to the spot.
        AssertMsgValue(g, 0, kNoRestartPlayerMessage);
        return;
    }
    calls::SetPlayerControllerPosition(g, player, match.address() + uint32_t(offsetof(Match, reaction_spot)));
}
TITLE_FUNCTION(0x82090c08, RunViolationRestart);

void FinishViolationStop(Guest& g, GuestPtr<Match> match) {
    match->reaction_pending = 0;
    const float rest = LoadF32(match_data::kTimerRest);
    // RunViolationRestart puts the timer to rest itself, so finishing the same stop twice does not
    // restart it twice.
    if (float(match->reaction_timer) > rest) RunViolationRestart(g, match);
    // Also covers a timer that has fallen below the rest value, for which no restart runs.
    match->reaction_timer = rest;
    calls::StopGroupedCue(g);
}
TITLE_FUNCTION(0x82090c78, FinishViolationStop);

// Chooses between scoring the basket and applying the play state's change. The stop timer and its
// flag are not written here; the caller has to deal with them.
void ExpireStopTimer(Guest& g, GuestPtr<Match> match) {
    if (match->stop_timer_resets_pass) {
        calls::ScoreBasketWithCues(g, EventsBall());
    } else {
        calls::ChooseAndFireMatchCue(g, 0);
        calls::ApplyPlayStateChange(g, match->play_state);
    }
}
TITLE_FUNCTION(0x82090588, ExpireStopTimer);

void RequestSideStop(Guest& g, GuestPtr<Match> match, GuestPtr<Player> player) {
    const GuestPtr<Team> team(player->team);
    if (int32_t(team->pad_count) <= 0) return;
    const int32_t side = team->side;
    // An option word of 1 skips the UI check. Otherwise the UI manager's word for this side, at
    // 356 for side 0 or 360 for side 1, must be 1.
    if (int32_t(Load32(kOptionWord)) != 1) {
        const uint32_t ui = calls::GetUiManager(g);
        if (int32_t(Load32(ui + 356 + 4 * uint32_t(side))) != 1) return;
    }
    match->stop_reason = 1;
    match->stop_side = side;
    // Turns the slot into a place within its own side: slot 7 on side 1 is stored as 2.
    match->stop_value = side == 0 ? int32_t(player->slot_index) : int32_t(player->slot_index) - 5;
}
TITLE_FUNCTION(0x82092d48, RequestSideStop);

}  // namespace title
