// The play state's answers to gameplay codes, team stoppages, points and the
// stoppage gate the team step asks.

#include "generated/default/snapshots/play_state_transitions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/snapshots/play_state_world.h"

namespace test {
namespace {

using namespace title;
using Calls = std::vector<std::string>;

// Runs the transition functions on the play state of PlayStateWorld, whose fakes log the calls
// made out of it. Some log labels differ from the function that was replaced:
// RebuildSlotAssignments stands for ChooseResumeRestart, ResetHolderRecord for AwardSingleAttempt
// and SetRestartFromShot for AwardAttemptsByShotValue.
class PlayStateTransitionsTest : public PlayStateWorld {
  protected:
    // Gives a step a known start: the stoppage queue is emptied and both allowances go back to 6.
    // The flags, pending_stoppage, next_phase and last_code keep their values, so a test that
    // depends on them has to set them itself.
    void SetPhase(int32_t phase, float clock = 100.0f, int32_t period = 0) {
        play_state->phase = phase;
        play_state->clock = clock;
        play_state->period = period;
        for (auto& slot : play_state->stoppage_queue) slot = kNoStoppage;
        play_state->stoppage_allowance[0] = 6;
        play_state->stoppage_allowance[1] = 6;
    }
    // Copies the whole record, so that comparing two copies finds a change in any field.
    std::vector<uint8_t> Bytes() {
        const uint8_t* p = GuestToHost(play_state.address());
        return {p, p + sizeof(PlayState)};
    }
};

TEST_F(PlayStateTransitionsTest, OutsidePhasesThreeAndSevenOnlyStoppageCodesAreTaken) {
    for (int32_t code = 0; code <= 14; ++code) {
        SetPhase(kWaitRestartPhase);
        play_state->clock_running = 1;
        // 99 lies outside the codes tried here, so any code written to last_code shows up.
        play_state->last_code = 99;
        ClearReports();
        // Taken after the set-up and before the call, because a rejected code must leave every
        // byte as it was and raise one report.
        const std::vector<uint8_t> before = Bytes();
        AdvancePlayState(guest(), play_state, code);
        // An accepted stoppage moves to the transition phase and names the restart wait as the
        // phase to follow.
        if (code == 3 || code == 7) {
            EXPECT_EQ(ReportCount(), 0u) << code;
            EXPECT_EQ(int32_t(play_state->phase), kTransitionPhase) << code;
            EXPECT_EQ(int32_t(play_state->next_phase), kWaitRestartPhase) << code;
            EXPECT_EQ(int32_t(play_state->last_code), code);
        } else {
            EXPECT_EQ(ReportCount(), 1u) << code;
            EXPECT_EQ(Bytes(), before) << "code " << code << " changed the record";
        }
    }
}

// One row describes one AdvancePlayState call: the start state and code first, then the expected
// result. Rows are filled by position, so the order of the members matters. An empty calls list
// means that neither award function may run.
struct CodeCase {
    const char* what;
    int32_t phase;
    int32_t code;
    int32_t restart_kind;
    int32_t restart_count;
    uint8_t hold;
    float clock;
    int32_t period;
    // expected
    int32_t phase_after;
    int32_t next_phase;
    int32_t last_code;
    uint8_t hold_after;
    uint8_t clock_running;
    Calls calls;
};

TEST_F(PlayStateTransitionsTest, CodesMoveThePhaseByRestartKindHoldFlagAndClock) {
    // The fakes take part in the result. In the hold row, code 0 first calls the ResetHolderRecord
    // fake, which leaves one attempt in the match; the step then goes on as code 1 and the next
    // phase is 7, not 4. For ticks the clock decides: 80 s keeps it running in period 2 but stops
    // it in period 3, 50 s stops it even in period 0, and at 0 s the phase stays 3.
    const CodeCase cases[] = {
        {"score, plain restart", 3, 1, 0, 0, 0, 100.0f, 0, 6, 4, 1, 0, 0, {}},
        {"score, attempt restart", 3, 2, 4, 2, 0, 100.0f, 0, 6, 7, 2, 0, 0, {}},
        {"score while the holder restarts", 3, 1, 1, 0, 0, 100.0f, 0, 3, 0, 1, 1, 0, {}},
        {"tick with hold: as code 1 after the holder reset",
         3,
         0,
         1,
         0,
         1,
         100.0f,
         0,
         6,
         7,
         1,
         0,
         0,
         {"ResetHolderRecord"}},
        {"tick in the restart sequence with attempts left", 7, 0, 3, 1, 0, 100.0f, 0, 6, 7, 0, 0, 1, {}},
        {"tick with time left, not late", 3, 0, 0, 0, 0, 100.0f, 0, 4, 0, 0, 0, 1, {}},
        {"tick late in an early period", 3, 0, 0, 0, 0, 50.0f, 0, 4, 0, 0, 0, 0, {}},
        {"tick at 80 s is late only from period 3", 3, 0, 0, 0, 0, 80.0f, 2, 4, 0, 0, 0, 1, {}},
        {"tick at 80 s in period 3", 3, 0, 0, 0, 0, 80.0f, 3, 4, 0, 0, 0, 0, {}},
        {"tick at zero clock", 3, 0, 0, 0, 0, 0.0f, 0, 3, 0, 0, 0, 1, {}},
        {"stoppage in the restart sequence", 7, 3, 3, 1, 0, 100.0f, 0, 6, 7, 3, 0, 0, {}},
        {"stoppage in open play", 3, 3, 0, 0, 0, 100.0f, 0, 6, 4, 3, 0, 0, {}},
        {"stop code", 3, 9, 0, 0, 0, 100.0f, 0, 6, 4, 9, 0, 0, {}},
        // The change code hands over to a score code, whose restart wins.
        {"change code with the hold flag", 3, 6, 1, 0, 1, 100.0f, 0, 6, 7, 1, 0, 0, {"SetRestartFromShot"}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The log belongs to the world, so without this the calls of earlier rows would be counted
        // again.
        ClearLog();
        SetPhase(c.phase, c.clock, c.period);
        match->attempt_kind = c.restart_kind;
        match->attempts_left = c.restart_count;
        play_state->hold_flag = c.hold;
        // Starts at 1 so that an expected 0 proves that the step stopped the clock.
        play_state->clock_running = 1;
        play_state->next_phase = 0;
        AdvancePlayState(guest(), play_state, c.code);
        EXPECT_EQ(int32_t(play_state->phase), c.phase_after);
        EXPECT_EQ(int32_t(play_state->next_phase), c.next_phase);
        EXPECT_EQ(int32_t(play_state->last_code), c.last_code);
        EXPECT_EQ(play_state->hold_flag, c.hold_after);
        EXPECT_EQ(play_state->clock_running, c.clock_running);
        EXPECT_TRUE(Logged("RebuildSlotAssignments").empty());
        // The total must equal the length of the list, and below each listed name must appear
        // once, so an unlisted award call fails the row.
        EXPECT_EQ(Logged("ResetHolderRecord").size() + Logged("SetRestartFromShot").size(), c.calls.size());
        for (const std::string& call : c.calls) EXPECT_EQ(Logged(call).size(), 1u) << call;
    }
}

TEST_F(PlayStateTransitionsTest, APendingStoppageWaitsWhileTheClockIsZeroAndIsTakenOnceTimeRuns) {
    SetPhase(kOpenPlayPhase, 0.0f);
    play_state->pending_stoppage = 2;
    AdvancePlayState(guest(), play_state, 8);
    EXPECT_EQ(int32_t(play_state->pending_stoppage), 2);
    EXPECT_TRUE(Logged("RebuildSlotAssignments").empty());

    // The same request with time left: 2 stands for team1, so it is queued as 1, that team's
    // allowance falls from 6 to 5 and the request is cleared.
    SetPhase(kOpenPlayPhase, 30.0f);
    play_state->pending_stoppage = 2;
    AdvancePlayState(guest(), play_state, 8);
    EXPECT_EQ(int32_t(play_state->pending_stoppage), 0);
    EXPECT_EQ(Logged("RebuildSlotAssignments"), Calls{"RebuildSlotAssignments(team1)"});
    EXPECT_EQ(int32_t(play_state->stoppage_queue[0]), 1);
    EXPECT_EQ(int32_t(play_state->stoppage_allowance[1]), 5);
    EXPECT_EQ(int32_t(play_state->last_code), 3);
    EXPECT_EQ(play_state->stoppage_active, 1);
    EXPECT_EQ(play_state->resume_flag, 1) << "the stop code left phase 3 before the stoppage";

    ClearLog();
    SetPhase(kOpenPlayPhase, 30.0f);
    // 3 stands for a stoppage of no team. It is queued as 3, and the restart is chosen with a null
    // team.
    play_state->pending_stoppage = 3;
    AdvancePlayState(guest(), play_state, 8);
    EXPECT_EQ(Logged("RebuildSlotAssignments"), Calls{"RebuildSlotAssignments(none)"});
    EXPECT_EQ(int32_t(play_state->stoppage_queue[0]), 3);
    EXPECT_EQ(int32_t(ui->pending_side_value), 3);
}

TEST_F(PlayStateTransitionsTest, TeamStoppagesQueueEvenWithoutAllowanceButNeverAFourth) {
    SetPhase(kOpenPlayPhase);
    // A used-up allowance stays at 0 rather than going to -1, and the stoppage is queued all the
    // same.
    play_state->stoppage_allowance[0] = 0;
    QueueTeamEvent(guest(), play_state, team0);
    EXPECT_EQ(int32_t(play_state->stoppage_allowance[0]), 0);
    EXPECT_EQ(int32_t(play_state->stoppage_queue[0]), 0);
    EXPECT_EQ(int32_t(ui->pending_side_value), 0);

    // The queue has three places. Team0 took the first, then team1 and the null team fill the
    // others with 1 and 3, and the last call finds no room. Team1's allowance still goes 6, 5, 4.
    QueueTeamEvent(guest(), play_state, team1);
    QueueTeamEvent(guest(), play_state, GuestPtr<Team>(0u));
    QueueTeamEvent(guest(), play_state, team1);
    EXPECT_EQ(int32_t(play_state->stoppage_queue[0]), 0);
    EXPECT_EQ(int32_t(play_state->stoppage_queue[1]), 1);
    EXPECT_EQ(int32_t(play_state->stoppage_queue[2]), 3);
    EXPECT_EQ(int32_t(play_state->stoppage_allowance[1]), 4) << "the fourth still costs allowance";
    EXPECT_EQ(int32_t(play_state->last_code), 0) << "queueing alone changes no phase";
}

TEST_F(PlayStateTransitionsTest, ChangesOfPhaseOutsideTheCodes) {
    // The restart sequence goes on while attempts are left, else play opens.
    SetPhase(kRestartSequencePhase);
    match->attempts_left = 1;
    ApplyPlayStateChange(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), kTransitionPhase);
    EXPECT_EQ(int32_t(play_state->next_phase), kRestartSequencePhase);
    EXPECT_EQ(int32_t(play_state->last_code), 14);
    SetPhase(kRestartSequencePhase);
    match->attempts_left = 0;
    ApplyPlayStateChange(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), kOpenPlayPhase);

    // The restart is taken in phase 4 only, and ends in phase 5 only.
    SetPhase(kWaitRestartPhase, 480.0f);
    BeginRestartPossession(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), kRestartTakenPhase);
    EXPECT_EQ(Logged("FireLevelStateCueIfLive").size(), 1u) << "a restart at full period length";
    EndRestartPossession(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), kOpenPlayPhase);
    ClearReports();
    // Play is open by now, so both calls are refused with one report each and the phase stays put.
    BeginRestartPossession(guest(), play_state);
    EndRestartPossession(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), kOpenPlayPhase);
    EXPECT_EQ(ReportCount(), 2u);

    // Sets the record up as if a period had just ended: clock at 0, the period end code, and a
    // transition that leads to the restart wait.
    InitPlayStateRecord(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), kTransitionPhase);
    EXPECT_EQ(int32_t(play_state->next_phase), kWaitRestartPhase);
    EXPECT_EQ(int32_t(play_state->last_code), kPeriodEndCode);
    EXPECT_EQ(float(play_state->clock), 0.0f);
}

TEST_F(PlayStateTransitionsTest, ResetStartsTheLeadInWithAFullClockAndSixStoppagesEach) {
    // Fills the record with non-zero bytes, so a field the reset skips cannot pass for a zero.
    // Read as a float the pattern is positive, so the negative sequence_timer must have been
    // written too.
    std::memset(GuestToHost(play_state.address()), 0x5a, sizeof(PlayState));
    ResetPlayState(guest(), play_state);
    EXPECT_EQ(int32_t(play_state->phase), 0);
    EXPECT_EQ(int32_t(play_state->period), -1);
    EXPECT_EQ(float(play_state->clock), 480.0f);
    EXPECT_GT(float(play_state->lead_in_timer), 0.0f);
    EXPECT_LT(float(play_state->sequence_timer), 0.0f);
    EXPECT_EQ(int32_t(play_state->points[0]), 0);
    EXPECT_EQ(int32_t(play_state->stoppage_allowance[1]), 6);
    EXPECT_EQ(play_state->lead_in_cue_pending, 1);
    EXPECT_EQ(play_state->clock_running, 0);
    EXPECT_EQ(Logged("SetPresentationTeamValue"),
              (Calls{"SetPresentationTeamValue(0,0)", "SetPresentationTeamValue(1,0)"}));
}

TEST_F(PlayStateTransitionsTest, PointsReachTheOverlayWithTheScorersStatisticsUnlessQuiet) {
    PlayerOf(7)->presentation_id = 12;
    // Player 7 belongs to side 1 and counts as the scorer by being the holder. His presentation_id
    // 12 selects the statistics record, and the event carries points 21, rebounds 9 and assists 4,
    // which is not the order SetStats takes them in.
    PlayStateAnswers().holder = PlayerOf(7).address();
    SetStats(12, 21, 4, 9);
    play_state->points[1] = 40;
    AddSidePoints(guest(), play_state, 1, 3);
    EXPECT_EQ(int32_t(play_state->points[1]), 43);
    EXPECT_EQ(Logged("HudOnActionEvent"), Calls{"HudOnActionEvent(1,2,3,21,9,4)"});
    EXPECT_EQ(Logged("SetPresentationTeamValue"), Calls{"SetPresentationTeamValue(1,43)"});

    ClearLog();
    // Quiet drops only the overlay event. The score still goes from 43 to 45 and still reaches the
    // presentation.
    SetQuiet(true);
    AddSidePoints(guest(), play_state, 1, 2);
    EXPECT_TRUE(Logged("HudOnActionEvent").empty());
    EXPECT_EQ(Logged("SetPresentationTeamValue"), Calls{"SetPresentationTeamValue(1,45)"});
}

TEST_F(PlayStateTransitionsTest, TheHudRefreshWaitsForALiveStepAndIsSkippedWhenQuiet) {
    play_state->refresh_pending = 1;
    // While quiet, the flush leaves the request pending for a later call.
    SetQuiet(true);
    FlushPendingHudUpdate(guest(), play_state);
    EXPECT_EQ(play_state->refresh_pending, 1);
    SetQuiet(false);
    // Once not quiet, a step that is not live uses up the request without refreshing the HUD, so
    // the flag has to be set again before the live call.
    PlayStateAnswers().live = 0;
    FlushPendingHudUpdate(guest(), play_state);
    EXPECT_EQ(play_state->refresh_pending, 0);
    EXPECT_TRUE(Logged("UpdateHudFromGameObject").empty());
    play_state->refresh_pending = 1;
    PlayStateAnswers().live = 1;
    FlushPendingHudUpdate(guest(), play_state);
    EXPECT_EQ(Logged("UpdateHudFromGameObject").size(), 1u);
}

TEST_F(PlayStateTransitionsTest, ATeamMayCallAStoppageOnlyWithTheBallStillAndAllowanceLeft) {
    struct Case {
        const char* what;
        float clock;
        bool held;
        uint32_t moving;
        int32_t allowance;
        uint8_t active;
        int32_t phase;
        int32_t count;
        uint32_t ball_flag;
        uint8_t possession;
        uint32_t expected;
    };
    // Rows from "clock at zero" on keep possession at 1, so the refusal comes from the condition
    // they name. Without possession the phase decides: 3 refuses, 4 allows, and 7 allows with two
    // attempts left.
    const Case cases[] = {
        {"in possession", 100.0f, true, 0, 2, 0, 3, 0, 0, 1, 1},
        {"without possession in open play", 100.0f, true, 0, 2, 0, 3, 0, 0, 0, 0},
        {"without possession waiting for a restart", 100.0f, true, 0, 2, 0, 4, 0, 0, 0, 1},
        {"two attempts left", 100.0f, true, 0, 2, 0, 7, 2, 0, 0, 1},
        {"clock at zero", 0.0f, true, 0, 2, 0, 3, 0, 0, 1, 0},
        {"period not begun", 480.0f, true, 0, 2, 0, 3, 0, 0, 1, 0},
        {"nobody holds the ball", 100.0f, false, 0, 2, 0, 3, 0, 0, 1, 0},
        {"holder moving", 100.0f, true, 1, 2, 0, 3, 0, 0, 1, 0},
        {"no allowance", 100.0f, true, 0, 0, 0, 3, 0, 0, 1, 0},
        {"a stoppage runs", 100.0f, true, 0, 2, 1, 3, 0, 0, 1, 0},
        {"transition with attempts", 100.0f, true, 0, 2, 0, 6, 1, 0, 1, 0},
        {"ball flag set", 100.0f, true, 0, 2, 0, 3, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Must come before the allowance is written below, since SetPhase puts both allowances
        // back to 6.
        SetPhase(c.phase, c.clock);
        // Address 0 is how the holder fake says that nobody has the ball.
        PlayStateAnswers().holder = c.held ? PlayerOf(0).address() : 0;
        PlayStateAnswers().holder_moving = c.moving;
        PlayStateAnswers().ball_flag = c.ball_flag;
        play_state->stoppage_allowance[1] = c.allowance;
        play_state->stoppage_active = c.active;
        // This count lives in the match, which SetPhase does not touch, so each row sets it.
        match->attempts_left = c.count;
        team1->has_possession = c.possession;
        EXPECT_EQ(MayTeamCallStoppage(guest(), play_state, team1), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace test
