// The per-step rule checks: which stops a step raises for the rule tests'
// answers, the possession clock with its overlays and cues, and the back-half
// timer.

#include "generated/default/match/rule_checks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "generated/default/match/match_data.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/match/possession_data.h"
#include "generated/default/match/rule_calls.h"
#include "generated/default/match/rule_check_data.h"
#include "tests/match/rules_world.h"

namespace {

using namespace title;
namespace rc = title::rule_calls;
using Calls = std::vector<std::string>;

// What the rule tests answer, and the phase a stop leaves the play state in.
struct RuleAnswers {
    bool sideline = false;
    bool end_line = false;
    // Answers are kept by slot, so one row can let several players fail several tests at once and
    // show which one the search reaches first.
    std::set<int> timer68{};     // slots whose test holds
    std::set<int> controller{};  // slots whose test holds
    std::set<int> float76{};     // slots whose test holds
    std::set<int> timer64{};     // slots whose test holds
    // Off by default, because a full search puts three tests to each player and would swamp the
    // expected lists.
    bool log_player_tests = false;
    int phase_after_stop = -1;  // -1 keeps the phase
};
// Kept outside the fixture because the replacements are plain functions patched in by address and
// have no fixture object to read from. The fixture's constructor resets it; otherwise one test's
// answers would carry over into the next.
RuleAnswers g_rc_answers;
// RcAdvancePlayState receives only the play state but has to read the match's restart kind, which
// it does through this pointer.
GuestPtr<Match> g_rc_match;

// Appends to the same log as the RulesWorld replacements, so calls of both sets stand in the order
// in which they happened.
void RcNote(const std::string& call) { test::Rules().calls.push_back(call); }
int RcSlot(GuestPtr<Player> player) { return int32_t(player->slot_index); }
// Logs the query before looking up the answer, so a test that does not hold still leaves a trace
// when logging is on.
uint32_t RcPlayerTest(const char* name, const std::set<int>& holds, GuestPtr<Player> player) {
    if (g_rc_answers.log_player_tests) RcNote(std::string(name) + "(" + std::to_string(RcSlot(player)) + ")");
    return holds.count(RcSlot(player)) ? 1 : 0;
}

// Logged on each call, so a list without this entry shows that the search did not run. The answer
// comes from the row and not from the ball's position.
uint32_t RcSideline(Guest&, uint32_t) {
    RcNote("IsBallOutOverSideline");
    return g_rc_answers.sideline ? 1 : 0;
}
uint32_t RcEndLine(Guest&, uint32_t) {
    RcNote("IsBallOutOverEndLine");
    return g_rc_answers.end_line ? 1 : 0;
}
uint32_t RcTimer68(Guest&, GuestPtr<Player> p) { return RcPlayerTest("T68", g_rc_answers.timer68, p); }
uint32_t RcController(Guest&, GuestPtr<Player> p) { return RcPlayerTest("C53", g_rc_answers.controller, p); }
uint32_t RcFloat76(Guest&, GuestPtr<Player> p) { return RcPlayerTest("F76", g_rc_answers.float76, p); }
uint32_t RcTimer64(Guest&, GuestPtr<Player> p) { return RcPlayerTest("T64", g_rc_answers.timer64, p); }
void RcLiveCue3(Guest&) { RcNote("FireLiveCue3"); }
void RcMatchCue06(Guest&) { RcNote("FireMatchCue06"); }
// The %g format drops trailing zeros, so a float of 1.0 reads as 1 in an entry such as
// Overlay(9,0,0,0,0,1,0).
void RcOverlay(Guest&, int32_t kind, int32_t side, float a, float b, float c, float d, int32_t word) {
    char text[96];
    std::snprintf(text, sizeof(text), "Overlay(%d,%d,%g,%g,%g,%g,%d)", int(kind), int(side), a, b, c, d,
                  int(word));
    RcNote(text);
}
// The stop's play-state code names the violation; codes 0 and 1 share one and
// differ in the restart kind the stop has already set up.
void RcAdvancePlayState(Guest&, GuestPtr<PlayState> state, int32_t play_state_code) {
    // Turns the play-state code back into the violation code: 7 gives 2 and 13 gives 8.
    int code = play_state_code - 5;
    // Relies on the rule writing the restart kind before it advances the play state; in the
    // reverse order the log would name the wrong stop.
    if (play_state_code == 6) code = int32_t(g_rc_match->restart_kind) == 1 ? 1 : 0;
    RcNote("Stop(" + std::to_string(code) + ")");
    // This takes effect in the middle of CheckPlayViolations, so checks that read the phase later
    // in the same step see the new one.
    if (g_rc_answers.phase_after_stop >= 0) state->phase = g_rc_answers.phase_after_stop;
}

// Drives CheckPlayViolations one step at a time against scripted answers. The constructor installs
// patches and constants, a test sets the scene through HoldBall and the match fields, and Check
// runs the step and returns the log entries that matter here.
class RuleChecksTest : public test::RulesWorld {
  protected:
    RuleChecksTest() {
        g_rc_answers = {};
        g_rc_match = match;
        Patch(rc::kIsBallOutOverSideline, &TranslatedEntry<&RcSideline>);
        Patch(rc::kIsBallOutOverEndLine, &TranslatedEntry<&RcEndLine>);
        Patch(rc::kIsPlayerTimer68Over, &TranslatedEntry<&RcTimer68>);
        Patch(rc::kIsHolderControllerByte53Set, &TranslatedEntry<&RcController>);
        Patch(rc::kIsFloat76Above, &TranslatedEntry<&RcFloat76>);
        Patch(rc::kExpirePlayerTimer64, &TranslatedEntry<&RcTimer64>);
        Patch(rc::kFireLiveCue3, &TranslatedEntry<&RcLiveCue3>);
        Patch(rc::kFireMatchCue06, &TranslatedEntry<&RcMatchCue06>);
        Patch(rc::kSpawnPresentationOverlay, &TranslatedEntry<&RcOverlay>);
        // RulesWorld has already patched this address. Its constructor runs first, so this version
        // stays in force and a stop is logged as Stop(n) instead of AdvancePlayState(n).
        Patch(possession_calls::kAdvancePlayState, &TranslatedEntry<&RcAdvancePlayState>);

        // The values these tests are written for: a court of 28 by 15, a step
        // of a quarter second, a 24-second clock that warns below 5 and a
        // back half left within 8 seconds.
        StoreF32(match_data::kTimerRest, 0.0f);
        StoreF32(match_data::kFloatOne, 1.0f);
        StoreF32(match_data::kFlipFactor, -1.0f);
        // A quarter is exact in binary, and so are the clock values in the rows. 10 - 0.25 is
        // therefore exactly 9.75, which lets the tests compare floats with EXPECT_EQ.
        StoreF32(match_data::kStepLength, 0.25f);
        StoreF32(match_data::kEndLineNegative, -14.0f);
        StoreF32(match_data::kEndLinePositive, 14.0f);
        StoreF32(match_data::kSidelineNegative, -7.5f);
        StoreF32(match_data::kSidelinePositive, 7.5f);
        StoreF32(possession_data::kClockFull, 24.0f);
        StoreF32(rule_check_data::kClockWarning, 5.0f);
        StoreF32(rule_check_data::kBackHalfLimit, 8.0f);

        // Side 0 holds possession attacking +x; the ball lies on the centre
        // line, where neither half's rules apply; a stop keeps possession.
        play_state->hold_flag = 1;
        SetBallPosition(0.0f, 0.0f, 0.0f);
        match->possession_clock = 10.0f;
    }

    // A slot of -1 means a free ball; there is then no player to place, and indexing the players
    // with -1 would read outside the array. The ball's own position does not follow the holder and
    // is set separately.
    void HoldBall(int slot, float x, float y) {
        ball->holder_slot = slot;
        ball->last_slot = slot;
        if (slot >= 0) SetPlayerPosition(slot, x, y);
    }

    // The stops, searches, overlays, cues and clock displays of one call.
    Calls Check() {
        // Clearing first limits the result to this one step.
        ClearCalls();
        CheckPlayViolations(guest(), match);
        Calls out;
        for (const std::string& call : Logged()) {
            for (const char* kept : {"Stop(", "IsBall", "Overlay(", "FireLiveCue3", "FireMatchCue06",
                                     "UpdatePresentationFromMatch(", "T68(", "C53(", "F76(", "T64("}) {
                // A match at position 0 means that the entry starts with the prefix. Entries that
                // match none, such as GivePossessionToOpponent, are dropped, so a change of
                // possession shows up only through its clock display.
                if (call.rfind(kept, 0) == 0) {
                    out.push_back(call);
                    break;
                }
            }
        }
        return out;
    }
};

// The clock as the presentation is shown it; a change of possession shows a
// full clock with the shown flag set, since the period has time for it.
std::string Shown(float seconds, int shown = 0) {
    char text[64];
    std::snprintf(text, sizeof(text), "UpdatePresentationFromMatch(%d,%g)", shown, seconds);
    return text;
}
// Appears just before Stop(2), Stop(4), Stop(5) and Stop(6), which pass the ball on and reset the
// clock. Stop(0) and Stop(8) come without it.
const std::string kFullClockShown = Shown(24.0f, 1);

// The two out-of-bounds queries in the order the search makes them. A sideline answer of yes ends
// the search before the second.
const std::string kSearch[] = {"IsBallOutOverSideline", "IsBallOutOverEndLine"};

// The lists fix the order within one step: the search for a stop, the clock's start and
// count-down, its display, and after that the expiry, code 2 and back-court stops. Moving a check
// changes which state the later ones see.
TEST_F(RuleChecksTest, AScenarioRaisesItsStopsAndCallsInOrder) {
    struct Row {
        const char* name;
        int32_t phase;
        // At exactly 0, the rest value, there is no search and the possession clock is stopped
        // without counting down.
        float period_left;
        int holder;  // slot, -1 for none
        // Only x varies; y is 1 in each row. The bound is strict: a holder at 14.0 does not start
        // the clock, one at 13.5 does.
        float holder_x;
        uint8_t running;
        float clock;
        // Set apart from holder_x because the clock's start looks at the holder while the half
        // checks look at the ball.
        float ball_x;
        // Time already spent in the back half. Adding one step of 0.25 to 7.875 gives 8.125, just
        // past the limit of 8, while 3.0 becomes 3.25.
        float back_half;
        uint8_t front_court;
        RuleAnswers answers;
        Calls calls;
        uint8_t running_after;
        float clock_after;
        float back_half_after;
    };
    // In the expiry row 0.125 - 0.25 gives -0.125, which is displayed as it is before the clamp to
    // 0 and the second display. In the first phase 5 row slots 2 and 7 both hold, so code 2 is
    // raised twice and possession goes over and back; the sideline and slot 1 answers raise
    // nothing there. Outside live play an expired clock refills to 24 with a holder, but a free
    // ball's -2 only rises to 0.
    const Row rows[] = {
        {"period time exactly at rest: no search, clock stopped",
         3,
         0.0f,
         1,
         2.0f,
         1,
         10.0f,
         0.0f,
         0.0f,
         0,
         {},
         {Shown(10.0f)},
         0,
         10.0f,
         0.0f},
        {"holder on the high x bound does not start the clock",
         3,
         600.0f,
         1,
         14.0f,
         0,
         10.0f,
         0.0f,
         0.0f,
         0,
         {},
         {kSearch[0], kSearch[1], Shown(10.0f)},
         0,
         10.0f,
         0.0f},
        {"holder strictly inside starts it and it counts down this step",
         3,
         600.0f,
         1,
         13.5f,
         0,
         10.0f,
         0.0f,
         0.0f,
         0,
         {},
         {kSearch[0], kSearch[1], Shown(9.75f)},
         1,
         9.75f,
         0.0f},
        {"a clock running out spawns both overlays, clamps and stops with code 8",
         3,
         600.0f,
         1,
         2.0f,
         1,
         0.125f,
         0.0f,
         0.0f,
         0,
         {},
         {kSearch[0], kSearch[1], Shown(-0.125f), "Overlay(9,0,0,0,0,1,0)", "Overlay(9,1,0,0,0,1,0)",
          "FireMatchCue06", Shown(0.0f, 1), "Stop(8)"},
         0,
         0.0f,
         0.0f},
        {"phase 5 searches nothing and raises only code 2, once per player",
         5,
         600.0f,
         1,
         2.0f,
         1,
         10.0f,
         -3.0f,
         7.875f,
         1,
         {.sideline = true, .timer68 = {1}, .timer64 = {2, 7}},
         {Shown(10.0f), kFullClockShown, "Stop(2)", kFullClockShown, "Stop(2)"},
         0,
         24.0f,
         0.0f},
        // The stop gives the ball to side 1, for whom the ball lies in its back court.
        {"phase 5 turned to 3 by a stop lets the back-court check raise code 5",
         5,
         600.0f,
         1,
         3.0f,
         0,
         10.0f,
         3.0f,
         0.0f,
         1,
         {.timer64 = {4}, .phase_after_stop = 3},
         {Shown(10.0f), kFullClockShown, "Stop(2)", kFullClockShown, "Stop(5)"},
         0,
         24.0f,
         0.0f},
        {"ball exactly on the centre line resets the back-half timer",
         3,
         600.0f,
         -1,
         0.0f,
         0,
         10.0f,
         0.0f,
         3.0f,
         0,
         {},
         {kSearch[0], kSearch[1], Shown(10.0f)},
         0,
         10.0f,
         0.0f},
        {"ball in the back half advances the back-half timer",
         3,
         600.0f,
         -1,
         0.0f,
         0,
         10.0f,
         -3.0f,
         3.0f,
         0,
         {},
         {kSearch[0], kSearch[1], Shown(10.0f)},
         0,
         10.0f,
         3.25f},
        {"a back-half timer passing the limit stops with code 4 and is kept",
         3,
         600.0f,
         -1,
         0.0f,
         0,
         10.0f,
         -3.0f,
         7.875f,
         0,
         {},
         {kSearch[0], kSearch[1], Shown(10.0f), kFullClockShown, "Stop(4)"},
         0,
         24.0f,
         8.125f},
        {"an early stop does not skip the clock and back-half checks",
         3,
         600.0f,
         1,
         -3.0f,
         0,
         10.0f,
         -3.0f,
         7.875f,
         1,
         {.sideline = true},
         {kSearch[0], "Stop(0)", Shown(9.75f), kFullClockShown, "Stop(4)"},
         0,
         24.0f,
         8.125f},
        {"an early stop that ends live play turns the later phase checks off",
         3,
         600.0f,
         1,
         -3.0f,
         0,
         10.0f,
         -3.0f,
         7.875f,
         1,
         {.sideline = true, .phase_after_stop = 6},
         {kSearch[0], "Stop(0)", Shown(9.75f)},
         1,
         9.75f,
         0.0f},
        {"outside live play the clock stops and a held, expired clock is refilled",
         1,
         600.0f,
         1,
         2.0f,
         1,
         0.0f,
         0.0f,
         0.0f,
         0,
         {},
         {Shown(24.0f)},
         0,
         24.0f,
         0.0f},
        {"a free ball's clock below rest is raised to rest",
         1,
         600.0f,
         -1,
         0.0f,
         0,
         -2.0f,
         0.0f,
         0.0f,
         0,
         {},
         {Shown(0.0f)},
         0,
         0.0f,
         0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_rc_answers = row.answers;
        play_state->phase = row.phase;
        play_state->clock = row.period_left;
        // A stopped period clock gives no warning cue, so the expected lists need no FireLiveCue3
        // on its account.
        play_state->clock_running = 0;
        HoldBall(row.holder, row.holder_x, 1.0f);
        SetBallPosition(row.ball_x, 0.0f, 0.0f);
        match->possession_clock_running = row.running;
        match->possession_clock = row.clock;
        match->back_half_timer = row.back_half;
        match->front_court_reached = row.front_court;
        match->possession_clock_shown = 0;
        // The rows share one fixture, and a stop in the row before may have left side 1 in
        // possession with the attack turned round. Possession and both directions are therefore
        // restored together.
        SetPossession(0);
        match->attack_direction = 1.0f;
        match->defend_direction = -1.0f;
        // Check runs the step, so the three state comparisons have to stay below this line.
        EXPECT_EQ(Check(), row.calls);
        EXPECT_EQ(match->possession_clock_running, row.running_after);
        EXPECT_EQ(float(match->possession_clock), row.clock_after);
        // The timer stays at 8.125 after Stop(4), but goes back to 0 when the ball is on the
        // centre line or the phase is no longer 3.
        EXPECT_EQ(float(match->back_half_timer), row.back_half_after);
    }
}

// Within the code search the players go in slot order, each with its three
// tests in the order 3, 6, 7; the first that holds ends the search.
TEST_F(RuleChecksTest, TheCodeSearchStopsAtTheFirstTestThatHolds) {
    struct Row {
        const char* name;
        RuleAnswers answers;
        Calls stops;
    };
    // Slot order outranks test order. With slot 6 failing the test for code 3 and slot 2 the one
    // for code 6, slot 2 is reached first and the stop is 6. Only within one slot, as with slot 4,
    // does code 3 win.
    const Row rows[] = {
        {"nothing holds", {}, {}},
        {"sideline first", {.sideline = true, .end_line = true, .timer68 = {0}}, {"Stop(0)"}},
        {"end line", {.end_line = true, .controller = {0}}, {"Stop(1)"}},
        {"the earlier slot wins", {.timer68 = {6}, .controller = {2}}, {"Stop(6)"}},
        {"within a player code 3 comes first",
         {.timer68 = {4}, .controller = {4}, .float76 = {4}},
         {"Stop(3)"}},
        {"then code 6", {.controller = {9}, .float76 = {9}}, {"Stop(6)"}},
        {"then code 7", {.float76 = {5}}, {"Stop(7)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_rc_answers = row.answers;
        // Possession is not restored between rows. That does not matter here, since the ball stays
        // on the centre line and only the stops are compared.
        play_state->phase = 3;
        Calls stops;
        for (const std::string& call : Check())
            if (call.rfind("Stop(", 0) == 0) stops.push_back(call);
        EXPECT_EQ(stops, row.stops);
    }

    g_rc_answers = {.controller = {1}, .log_player_tests = true};
    play_state->phase = 3;
    // Slot 0 passes its three tests and slot 1 fails its second, so F76(1) and later slots are
    // absent. The full clock appears twice: first from the change of possession before the stop,
    // then from the step's regular display, which follows the search.
    EXPECT_EQ(Check(), (Calls{kSearch[0], kSearch[1], "T68(0)", "C53(0)", "F76(0)", "T68(1)", "C53(1)",
                              kFullClockShown, "Stop(6)", kFullClockShown}));
}

// The band is open at both ends, above 0 and below 5. The possession clock is judged after its
// count-down: 4 becomes 3.75 and warns, while 0.25 becomes 0 and does not.
TEST_F(RuleChecksTest, TheWarningCueFiresOnceForThePeriodClockOrTheRunningPossessionClock) {
    struct Row {
        const char* name;
        uint8_t period_running;  // the play state's byte +4
        float period_left;
        uint8_t running;
        float clock;  // before this step's count-down
        bool warns;
    };
    const Row rows[] = {
        {"period clock inside the band", 1, 3.0f, 0, 10.0f, true},
        {"period clock at the threshold", 1, 5.0f, 0, 10.0f, false},
        {"period clock stopped", 0, 3.0f, 0, 10.0f, false},
        {"running possession clock inside the band", 0, 600.0f, 1, 4.0f, true},
        {"both inside the band: one cue", 1, 3.0f, 1, 4.0f, true},
        {"stopped possession clock inside the band", 0, 600.0f, 0, 4.0f, false},
        {"running possession clock reaching rest", 0, 600.0f, 1, 0.25f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A holder on the end line leaves the clock as the row has it.
        play_state->phase = 3;
        play_state->clock_running = row.period_running;
        play_state->clock = row.period_left;
        // A holder inside the court would start the stopped clock, and the row that expects no cue
        // would then warn at 3.75. The out-of-bounds replacements still answer no, so standing at
        // 14 raises no stop.
        HoldBall(1, 14.0f, 0.0f);
        match->possession_clock_running = row.running;
        match->possession_clock = row.clock;
        size_t cues = 0;
        // Adds one for each matching entry, so a cue fired twice gives 2 and fails.
        for (const std::string& call : Check()) cues += call == "FireLiveCue3";
        EXPECT_EQ(cues, row.warns ? 1u : 0u);
    }
}

TEST_F(RuleChecksTest, TheTimeSinceACuedChangeOfPossessionGrowsByOneStep) {
    match->since_possession_change = 1.0f;
    match->possession_change_cued = 0;
    Check();
    EXPECT_EQ(float(match->since_possession_change), 1.0f);
    match->possession_change_cued = 1;
    Check();
    EXPECT_EQ(float(match->since_possession_change), 1.25f);
}

// The replacement derives Stop(1) from the restart kind, so the first check passes only if the
// kind was already 1 when the play state advanced.
TEST_F(RuleChecksTest, TheBallUpdatesStopRaisesCode1) {
    ClearCalls();
    StopPlayWithCode1(guest(), match);
    EXPECT_EQ(Logged("Stop("), Calls{"Stop(1)"});
    EXPECT_EQ(int32_t(match->restart_kind), 1);
}

}  // namespace
