// The match restart in place, the reset before a new opening, the opening
// possession and the period starts.

#include "generated/default/match/match_restart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/possession_data.h"
#include "generated/default/match/rule_calls.h"
#include "generated/default/match/rule_check_data.h"
#include "tests/match/rules_world.h"

namespace {

using namespace title;
namespace rc = title::rule_calls;
namespace rd = title::rule_check_data;
using Calls = std::vector<std::string>;

void MrNote(const std::string& call) { test::Rules().calls.push_back(call); }
// The arguments go through C varargs, so callers first turn guest big-endian values into plain int
// or float. Text past 159 characters is cut off by snprintf. %g prints 14.0f as "14" and 0.0f as
// "0", which is the form the expected strings use; a negative zero would print as "-0" and fail
// the comparison.
std::string MrFormat(const char* format, auto... args) {
    char text[160];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}

// Logs just the event name and the last two arguments, so the expected strings read
// Event(name,a,b).
void MrDispatch(Guest&, uint32_t, GuestPtr<char> name, uint32_t, int32_t a, int32_t b) {
    MrNote(MrFormat("Event(%s,%d,%d)", name.get(), int(a), int(b)));
}
// The spot is read through its pointer during the call, so the log keeps the coordinates as they
// stood then, even if the restart changes them afterwards. The fields are side, kind, restart-side
// flag, then x, y and z.
void MrPositions(Guest&, GuestPtr<Team> team, int32_t kind, uint32_t is_restart_side,
                 GuestPtr<be<float>> spot) {
    MrNote(MrFormat("ComputeTeamPositions(%d,%d,%u,%g,%g,%g)", int(team->side), int(kind), is_restart_side,
                    float(spot[0]), float(spot[1]), float(spot[2])));
}
void MrResetBall(Guest&, uint32_t) { MrNote("ResetBall"); }
void MrPeriodCounters(Guest&, GuestPtr<Team> team) {
    MrNote(MrFormat("ResetTeamPeriodCounters(%d)", int(team->side)));
}
void MrCue01(Guest&) { MrNote("FireMatchCue01"); }
void MrResetPresentation(Guest&) { MrNote("ResetPresentationOnRestart"); }

class MatchRestartTest : public test::RulesWorld {
  protected:
    MatchRestartTest() {
        Patch(match_event_calls::kDispatchMatchEvent, &TranslatedEntry<&MrDispatch>);
        Patch(match_calls::kComputeTeamPositions, &TranslatedEntry<&MrPositions>);
        Patch(match_calls::kResetBall, &TranslatedEntry<&MrResetBall>);
        Patch(rc::kResetTeamPeriodCounters, &TranslatedEntry<&MrPeriodCounters>);
        Patch(rc::kFireMatchCue01, &TranslatedEntry<&MrCue01>);
        Patch(rc::kResetPresentationOnRestart, &TranslatedEntry<&MrResetPresentation>);

        // The values these tests are written for.
        StoreF32(match_data::kTimerRest, 0.0f);
        StoreF32(match_data::kFloatOne, 1.0f);
        // Turns one direction into the opposite one: a side that attacks toward 1 defends toward
        // -1.
        StoreF32(match_data::kFlipFactor, -1.0f);
        // Distance of an end line from the centre along x; the period starts below expect a spot
        // at 14 or -14.
        StoreF32(match_data::kEndLinePositive, 14.0f);
        StoreF32(match_data::kAllowanceRaiseStart, 0.75f);
        StoreF32(match_data::kFloatZero, 0.0f);
        StoreF32(possession_data::kClockFull, 24.0f);
        // Taken off the sink's delay to give the HUD timer: 3 - 0.5 = 2.5 with the event set up
        // below, and 0 - 0.5 = -0.5 when there is no sink.
        StoreF32(rd::kHudLead, 0.5f);
        StoreF32(rd::kPeriodOverlayTimer, 4.0f);

        // The event sink's current event links a delay of 3 seconds.
        const uint32_t event = Alloc(32);
        StoreF32(event + 20, 3.0f);
        // The delay is reached in two steps: the word at sink +40 points to the event, and the
        // float at event +20 is the delay. Both must be in place before a restart runs.
        Store32(Load32(kMatchEventSinkPointer) + 40, event);
    }

    // Reports other than the event's debug print.
    size_t AssertionCount() const {
        size_t n = 0;
        for (const Report& report : reports()) n += report.kind != ReportKind::DebugPrintf;
        return n;
    }
    // Gives -1 when neither team has the ball. Team 0 is looked at first, so if both flags were
    // set the answer would be 0.
    int PossessionSide() const { return team0->has_possession ? 0 : team1->has_possession ? 1 : -1; }
};

// Every field the restart writes, with its width and value; every other byte
// of the match is left as it was.
struct Written {
    // Shown when the check of this row fails, so it may carry a note beside the field's name.
    const char* name;
    uint32_t offset;
    uint32_t width;
    uint32_t bits;  // the value's bytes as a 32-bit word, or the byte
};
// Compares floats by their bits, so the match has to be exact: 0.0f and -0.0f count as different
// here, though == would call them equal.
constexpr uint32_t F(float v) { return std::bit_cast<uint32_t>(v); }
// A signed -1 as it reads back from an unsigned 32-bit load.
constexpr uint32_t kMinusOne = 0xffffffffu;
// Serves as both the list of expected values and the mask of bytes the restart may change. If the
// restart starts writing another field, it needs a row here, or the test fails at that byte's
// offset. None of the values equals the 0xA5 fill, so a write that is left out cannot pass unseen.
// The lineup-change lists at 244 to 323 are checked apart from the table.
const Written kRestartFields[] = {
    {"stepBalance", 4, 4, F(0.0f)},
    {"clockResetPending", 12, 1, 1},
    {"resimulating", 13, 1, 0},
    {"predicting", 14, 1, 0},
    {"stepIndex", 16, 4, 0},
    {"firstUnconfirmedStep", 20, 4, 0},
    {"byte +24", 24, 1, 0},
    {"firstCheckpoint", 32, 1, 1},
    {"nextSelfCheckStep", 44, 4, 99},
    {"elapsedTime", 48, 4, F(0.0f)},
    {"playStopped (by the restart event)", 72, 1, 1},
    {"restartKind", 80, 4, 0},
    {"restartSpot x", 84, 4, F(0.0f)},
    {"restartSpot y", 88, 4, F(0.0f)},
    {"restartSpot z", 92, 4, F(0.0f)},
    {"restartSide", 96, 4, kMinusOne},
    {"attemptsLeft", 120, 4, 0},
    {"lineupChangePending", 124, 1, 0},
    {"frontCourtReached", 125, 1, 0},
    {"scorePending", 126, 1, 0},
    {"lateShotPending", 127, 1, 0},
    {"lateShotResolved", 128, 1, 0},
    {"ballSpotAfterScore x", 132, 4, F(0.0f)},
    {"ballSpotAfterScore y", 136, 4, F(0.0f)},
    {"ballSpotAfterScore z", 140, 4, F(0.0f)},
    {"scoreDelayTimer", 144, 4, F(0.0f)},
    {"reactionTimer", 148, 4, F(0.0f)},
    {"reactionPending", 152, 1, 0},
    {"reactionSpot x", 156, 4, F(0.0f)},
    {"reactionSpot y", 160, 4, F(0.0f)},
    {"reactionSpot z", 164, 4, F(0.0f)},
    {"possessionClock", 168, 4, F(24.0f)},
    {"possessionClockRunning", 172, 1, 0},
    {"momentum", 184, 4, F(0.0f)},
    {"momentumHoldTimer", 188, 4, F(0.0f)},
    {"selectedSlot", 192, 4, kMinusOne},
    {"selectedPad", 196, 4, kMinusOne},
    {"selectionActive", 200, 1, 0},
    {"lineupChangeCount0", 324, 4, 0},
    {"lineupChangeCount1", 328, 4, 0},
    {"stopReason", 332, 4, 0},
    {"stopSide", 336, 4, kMinusOne},
    {"stopValue", 340, 4, kMinusOne},
    {"possessionChangeCued", 344, 1, 0},
    {"sincePossessionChange", 348, 4, F(0.0f)},
    {"lastEventCode", 352, 1, 0},
    {"stepGate", 353, 1, 0},
    {"overlayTimerArmed", 354, 1, 0},
    {"overlayTimer", 356, 4, F(0.0f)},
    {"hudTimerArmed", 360, 1, 1},
    {"hudTimer: sink delay less the lead", 364, 4, F(2.5f)},
    {"stopTimerResetsPass", 368, 1, 0},
    {"stopTimer", 372, 4, F(0.0f)},
    {"liveStep", 380, 1, 1},
    {"waitingForPeer", 381, 1, 0},
    {"allowanceRaiseTimer", 400, 4, F(0.75f)},
    {"predictionAllowance", 404, 4, 1},
    {"allowanceLowerTimer", 408, 4, F(0.0f)},
    {"padButtonFlags 0", 412, 1, 0},
    {"padButtonFlags 1", 413, 1, 0},
    {"backHalfTimer", 416, 4, F(0.0f)},
};

// Any width other than 1 is read as a whole 32-bit word, so the table may hold only widths 1 and
// 4.
uint32_t ReadField(uint32_t address, uint32_t width) { return width == 1 ? Load8(address) : Load32(address); }

// Works in both directions: the fields in the table must have their new values, and the bytes
// outside it must equal a copy taken just before the call.
TEST_F(MatchRestartTest, RestartMatchWritesItsFieldsAndLeavesTheRestOfTheMatchAlone) {
    // Every byte but the team, play-state and store links starts as 0xA5.
    const uint32_t m = match.address();
    uint8_t before[kMatchSize];
    for (uint32_t i = 0; i < kMatchSize; ++i) Store8(m + i, 0xA5);
    // The fill has just overwritten these links and directions, so they have to be set after it
    // and before the copy is taken. The restart reaches both teams through the links.
    match->team0 = team0.address();
    match->team1 = team1.address();
    match->play_state = play_state.address();
    match->attack_direction = -1.0f;
    match->defend_direction = 1.0f;
    std::memcpy(before, GuestToHost(m), kMatchSize);
    // The ball is a record of its own, outside the byte comparison. The 7 must survive, which
    // shows that this restart leaves the holder alone; ResetBall is likewise absent from the
    // expected log.
    ball->holder_slot = 7;
    ClearCalls();

    RestartMatch(guest(), match);

    bool written[kMatchSize] = {};
    // Four lists of five 4-byte words make 80 bytes, from 244 up to but not including 324, where
    // the first lineup-change count begins.
    for (uint32_t i = 244; i < 324; ++i) written[i] = true;  // the four lineup-change lists
    for (uint32_t i = 244; i < 324; ++i) EXPECT_EQ(Load8(m + i), 0) << "lineup-change byte +" << i;
    for (const Written& field : kRestartFields) {
        EXPECT_EQ(ReadField(m + field.offset, field.width), field.bits) << field.name;
        // Marks each byte of the field, so a 4-byte row at 48 excuses bytes 48 to 51 from the
        // comparison below.
        for (uint32_t i = 0; i < field.width; ++i) written[field.offset + i] = true;
    }
    for (uint32_t i = 0; i < kMatchSize; ++i) {
        if (!written[i]) {
            EXPECT_EQ(Load8(m + i), before[i]) << "byte +" << i;
        }
    }
    EXPECT_EQ(float(match->attack_direction), -1.0f);
    EXPECT_EQ(int32_t(ball->holder_slot), 7);
    // The event goes out before the teams are placed, and the presentation is reset last. Both
    // teams get a restart-side flag of 0, as fits a restart side of -1, which is neither team.
    EXPECT_EQ(Logged(), (Calls{"Event(match_restart,-1,-1)", "ComputeTeamPositions(0,0,0,0,0,0)",
                               "ComputeTeamPositions(1,0,0,0,0,0)", "ResetPresentationOnRestart"}));
    EXPECT_EQ(AssertionCount(), 0u);
}

// Without an event sink the restart reports it and takes the delay the sink
// gives without a current event, instead of reading through a null sink.
TEST_F(MatchRestartTest, RestartMatchWithoutAnEventSinkReportsAndGoesOn) {
    Store32(kMatchEventSinkPointer, 0);
    RestartMatch(guest(), match);
    // No sink means a delay of 0, and taking off the lead of 0.5 leaves -0.5. The fields checked
    // after this one show that the rest of the restart still ran.
    EXPECT_EQ(float(match->hud_timer), -0.5f);
    EXPECT_EQ(match->hud_timer_armed, 1);
    EXPECT_EQ(match->play_stopped, 1);
    EXPECT_EQ(int32_t(match->prediction_allowance), 1);
    size_t sink_asserts = 0;
    // Counts asserts alone, so other kinds of report do not disturb the expected single one.
    for (const Report& report : reports()) sink_asserts += report.kind == ReportKind::Assert;
    EXPECT_EQ(sink_asserts, 1u);
}

// Starts from values that differ from the expected ones, so each reset has to be done by the call
// and cannot be left over from the fixture.
TEST_F(MatchRestartTest, ResetPlayersForRestartPlacesBothTeamsAtCentreThenResetsBallAndTeams) {
    match->restart_kind = 2;
    match->restart_side = 1;
    match->play_stopped = 0;
    match->possession_clock = 5.0f;
    ClearCalls();
    ResetPlayersForRestart(guest(), match);
    EXPECT_EQ(Logged(),
              (Calls{"Event(match_restart,-1,-1)", "ComputeTeamPositions(0,0,0,0,0,0)",
                     "ComputeTeamPositions(1,0,0,0,0,0)", "ResetBall", "ReleaseBall", "ResetTeamPlayers(0)",
                     "ResetTeamPlayers(1)", "SetTeamWord16To8(0)", "SetTeamWord16To8(1)"}));
    EXPECT_EQ(int32_t(match->restart_kind), 0);
    EXPECT_EQ(int32_t(match->restart_side), -1);
    EXPECT_EQ(RestartSpot(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(match->play_stopped, 1);
    EXPECT_EQ(match->hud_timer_armed, 1);
    EXPECT_EQ(float(match->hud_timer), 2.5f);
    // The possession clock keeps its 5 seconds here, whereas RestartMatch sets it back to the full
    // 24.
    EXPECT_EQ(float(match->possession_clock), 5.0f);
}

// An opening side other than 0 or 1 is side 1, for the team as for the event.
TEST_F(MatchRestartTest, TheOpeningGivesTheOpeningSideTheBallAndItsDirection) {
    struct Row {
        int32_t opening_side;
        const char* event;
        int side;
        float attack;
    };
    // Side 0 opens toward 1 and side 1 toward -1. The rows with 2 and -1 must give exactly what
    // the row with 1 gives.
    const Row rows[] = {
        {0, "Event(opening_side0,2,-1)", 0, 1.0f},
        {1, "Event(opening_side1,12,-1)", 1, -1.0f},
        {2, "Event(opening_side1,12,-1)", 1, -1.0f},
        {-1, "Event(opening_side1,12,-1)", 1, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.opening_side);
        match->opening_side = row.opening_side;
        SetPossession(-1);
        // The previous row leaves this at 1, so without clearing it the check after the call would
        // prove nothing from the second row on.
        match->play_stopped = 0;
        // Sampled again for each row, because the opening must leave this play-state byte at
        // whatever value it had.
        const uint8_t play_state_before = Load8(play_state.address() + 24);
        ClearCalls();
        StartOpeningPossession(guest(), match);
        EXPECT_EQ(Logged(), (Calls{row.event, "FireMatchCue01",
                                   "GiveTeamPossession(" + std::to_string(row.side) + ")"}));
        EXPECT_EQ(PossessionSide(), row.side);
        EXPECT_EQ(float(match->attack_direction), row.attack);
        EXPECT_EQ(float(match->defend_direction), -row.attack);
        EXPECT_EQ(match->play_stopped, 1);
        EXPECT_EQ(Load8(play_state.address() + 24), play_state_before);
    }
}

TEST_F(MatchRestartTest, EachPeriodGoesToItsSideTowardItsBasketFromTheEndLineBehindIt) {
    struct Row {
        int32_t opening_side;
        int32_t period;
        int side;
        float attack;
    };
    // Periods 1 and 2 go to the side that did not open, periods 3 and 4 to the side that did. Side
    // 0 attacks toward 1 in period 1 and toward -1 from period 2 on, with side 1 always opposite.
    // An opening side of 5 acts like 1, so its period 2 goes to side 0.
    const Row rows[] = {
        {0, 1, 1, -1.0f}, {0, 2, 1, 1.0f},  {0, 3, 0, -1.0f}, {0, 4, 0, -1.0f},
        {1, 1, 0, 1.0f},  {1, 2, 0, -1.0f}, {1, 3, 1, 1.0f},  {5, 2, 0, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "opening " << row.opening_side << " period " << row.period);
        match->opening_side = row.opening_side;
        // Begins with the other side in possession, so the call has to hand the ball over for the
        // check to pass.
        SetPossession(1 - row.side);
        // The previous row leaves these three fields set, so they are cleared to make each row
        // prove its own writes.
        match->possession_clock_shown = 0;
        match->overlay_timer_armed = 0;
        match->overlay_timer = 0.0f;
        ClearCalls();
        StartPeriod(guest(), match, row.period);
        // The end line behind the receiving side is the one it attacks away from.
        const float end_x = -row.attack * 14.0f;
        const std::string s = std::to_string(row.side);
        // For opening side 0 and period 2, side 1 attacks toward 1, so end_x is -14 and the last
        // two entries are ComputeTeamPositions(0,1,0,-14,0,0) and
        // ComputeTeamPositions(1,1,1,-14,0,0). Possession is given before the teams are placed,
        // and just the receiving side has its restart flag set.
        EXPECT_EQ(Logged(), (Calls{"ReleaseBall", "ResetTeamPlayers(0)", "ResetTeamPlayers(1)",
                                   "GiveTeamPossession(" + s + ")", "ResetTeamPeriodCounters(0)",
                                   "ResetTeamPeriodCounters(1)",
                                   MrFormat("ComputeTeamPositions(0,1,%d,%g,0,0)", row.side == 0, end_x),
                                   MrFormat("ComputeTeamPositions(1,1,%d,%g,0,0)", row.side == 1, end_x)}));
        EXPECT_EQ(PossessionSide(), row.side);
        EXPECT_EQ(float(match->attack_direction), row.attack);
        EXPECT_EQ(float(match->defend_direction), -row.attack);
        EXPECT_EQ(CandidateSpot(), (std::vector<float>{end_x, 0.0f, 0.0f}));
        EXPECT_EQ(RestartSpot(), (std::vector<float>{end_x, 0.0f, 0.0f}));
        // The same kind 1 that the teams were placed with; the restart at centre uses kind 0.
        EXPECT_EQ(int32_t(match->restart_kind), 1);
        EXPECT_EQ(int32_t(match->restart_side), row.side);
        EXPECT_EQ(match->possession_clock_shown, 1);
        EXPECT_EQ(match->overlay_timer_armed, 1);
        EXPECT_EQ(float(match->overlay_timer), 4.0f);
    }
}

}  // namespace
