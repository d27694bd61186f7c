/*
 * Advances the play state by one fixed step. UpdatePlayStateRules runs the lead-in countdown, the
 * lead-in phases, the clock, the transition and the imposed stoppages in that order, then
 * refreshes the summary. A running countdown, the start of an extra period's lead-in and a
 * finished match each end the step early, without that refresh. Events are carried between steps
 * by phase, next_phase, last_code and transition_timer: one part sets them, and RunTransition
 * later lands in the next phase and, at zero clock, finishes the match or begins another period.
 */
#include "generated/default/snapshots/play_state_rules.h"

#include <algorithm>
#include <string>

#include "generated/default/app/achievements.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_events.h"
#include "generated/default/match/match_log.h"
#include "generated/default/match/match_restart.h"
#include "generated/default/match/possession.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/cue_triggers.h"
#include "generated/default/presentation/feed_setters.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_overlays.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/team_player_count.h"
#include "generated/default/snapshots/play_state_data.h"
#include "generated/default/snapshots/play_state_summary.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "generated/default/ui/hud_entry_points.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/logging/logging.h"

namespace title {
namespace {

using namespace play_state_data;

// An extra period enters at phase 9, which leads back to 0; from there the phases run 0, 1, 2 and
// then open play.
constexpr int32_t kLeadIn0 = 0;
constexpr int32_t kLeadIn1 = 1;
constexpr int32_t kLeadIn2 = 2;
constexpr int32_t kExtraLeadIn = 9;
constexpr int32_t kLastReportedCode = 13;
// Periods count from zero, so 3 is the fourth. It has to agree with the value behind
// kLastRegularPeriod, which IsMatchOver loads.
constexpr int32_t kFinalRegularPeriod = 3;
constexpr int32_t kFirstExtraPeriod = 4;
constexpr int32_t kLateAllowance = 2;
constexpr int32_t kPeriodAllowance = 3;
constexpr int32_t kNoTeamKind = 3;
constexpr int32_t kMarginAward = 1;
constexpr int32_t kDoubleAward = 8;
constexpr int32_t kAwardMargin = 9;
constexpr int32_t kStandoutLevel = 10;
constexpr int32_t kSidePlayers = 10;

float RuleStepLength() { return LoadF32(match_data::kStepLength); }
uint32_t UiManagerAddress(Guest& g) { return CallEntryOf<&GetUiManager>(g).address(); }
// Only the low byte of the result carries the answer, so the other bits are masked off before the
// test.
bool RulesLiveStep(Guest& g, GuestPtr<Match> match) {
    return (CallEntryOf<&IsLiveStep>(g, match.address()) & 0xFF) != 0;
}
GuestPtr<Ball> RulesBall() { return RunningMatchBall(); }
// 0 stands both for no ball and for a ball nobody holds.
uint32_t RulesBallHolder(Guest& g) {
    const GuestPtr<Ball> ball = RulesBall();
    return ball ? CallEntryOf<&GetBallHolder>(g, ball.address()) : 0u;
}

// True just in the step that takes the clock from at or above the threshold to below it: with
// 90.0, a move from 90.0 to 89.9 counts and one from 89.9 to 89.8 does not. A standing clock, or
// one set upwards for a new period, crosses nothing.
bool ClockCrossed(float old_clock, float clock, uint32_t threshold) {
    const float t = LoadF32(threshold);
    return old_clock >= t && clock < t;
}

// BeginNextPeriod frees the three slots, so the count starts at 0 in each period.
int32_t QueuedStoppages(GuestPtr<PlayState> ps) {
    int32_t n = 0;
    for (const auto& slot : ps->stoppage_queue)
        if (int32_t(slot) != kNoStoppage) ++n;
    return n;
}

// The pending value is the side plus one: a stoppage queued for side 0 yields 2, meaning side 1,
// and any other kind yields 1, meaning side 0.
int32_t OtherSidePending(int32_t kind) { return kind == 0 ? 2 : 1; }

// Part A: true while the lead-in still runs (the step ends there).
bool RunLeadIn(Guest& g, GuestPtr<PlayState> ps, GuestPtr<Match> match) {
    // The step that takes the timer to zero or below still returns true, so the lead-in phases
    // resume one step later.
    if (!(float(ps->lead_in_timer) > 0.0f)) return false;
    // A stop holds back the cue and the clip figure, but the countdown below goes on.
    const bool stopped = (CallEntryOf<&IsPlayStopped>(g, match.address()) & 0xFF) != 0;
    // Clearing the flag makes the cue fire once per lead-in. With a start of 3.0 and a threshold
    // of 2.0 it comes after about one second.
    if (!stopped && float(ps->lead_in_timer) <= LoadF32(kLeadInCueThreshold) &&
        ps->lead_in_cue_pending != 0) {
        CallEntryOf<&FireFixedMatchCue>(g);
        ps->lead_in_cue_pending = 0;
    }
    if (!stopped && ps->lead_in_cue_pending == 0) {
        const uint32_t clip_figure =
            Load32(kTitleAppAddress + uint32_t(offsetof(TitleApp, clip_figure_element)));
        if (clip_figure != 0) CallEntryOf<&SetClipFigureActive>(g, clip_figure, 1);
    }
    ps->lead_in_timer = float(ps->lead_in_timer) - RuleStepLength();
    // Kept below zero during the countdown, so that phase 0 passes its test in the first step
    // after it.
    ps->sequence_timer = LoadF32(kSequenceStart);
    return true;
}

// Part B: false when the step ends here (the extra period's lead-in begins).
bool RunLeadInPhases(Guest& g, GuestPtr<PlayState> ps, GuestPtr<Match> match) {
    // At most one phase change is made per step, and phases outside the lead-in pass through
    // untouched.
    switch (int32_t(ps->phase)) {
        case kLeadIn0:
            if (float(ps->sequence_timer) < 0.0f) {
                ps->sequence_timer = LoadF32(kSequencePhase1);
                ps->phase = kLeadIn1;
            }
            break;
        case kLeadIn1:
            ps->sequence_timer = float(ps->sequence_timer) - RuleStepLength();
            if (float(ps->sequence_timer) <= 0.0f) {
                CallEntryOf<&StartOpeningPossession>(g, match.address());
                ps->phase = kLeadIn2;
                CallEntryOf<&FireLevelStateCue>(g);
            }
            break;
        case kLeadIn2:
            // Takes the period from -1 to 0 at the opening. An extra period was already counted
            // when phase 9 was set, so it must not be counted again here.
            if (int32_t(ps->period) <= 0) BeginNextPeriod(g, ps);
            // Written after the call, because BeginNextPeriod can set the phase itself.
            ps->phase = kOpenPlayPhase;
            if (RulesLiveStep(g, match)) {
                const GuestPtr<UiManager> ui(UiManagerAddress(g));
                // The match-started flag: the in-match user scene may open now.
                if (ui) OverlaySceneByte(ui).store(1);
            }
            break;
        // Arms the countdown and its cue again. Returning false keeps the clock and transition
        // parts from running in this step; RunLeadIn takes over in the next.
        case kExtraLeadIn:
            ps->lead_in_cue_pending = 1;
            ps->lead_in_timer = LoadF32(kLeadInStart);
            ps->phase = kLeadIn0;
            ps->last_code = kResetCode;
            ps->sequence_timer = LoadF32(kSequenceStart);
            CallEntryOf<&ResetPlayersForRestart>(g, match.address());
            return false;
        default:
            break;
    }
    return true;
}

// Part C.
void RunClock(Guest& g, GuestPtr<PlayState> ps, float old_clock) {
    // A stopped clock starts once a player holds the ball, the callback returns 0 and the phase is
    // none of those listed. The starting step takes no time off.
    if (ps->clock_running == 0) {
        const uint32_t holder = RulesBallHolder(g);
        const int32_t phase = ps->phase;
        if (holder != 0 && CallEntryOf<&DispatchRecordCallback>(g, holder) == 0 &&
            phase != kWaitRestartPhase && phase != kTransitionPhase && phase != kRestartSequencePhase &&
            phase != kLeadIn0 && phase != kLeadIn1) {
            ps->clock_running = 1;
            ps->stoppage_active = 0;
        }
        return;
    }
    float clock = float(ps->clock) - RuleStepLength();
    ps->clock = clock;
    // The test on the old clock limits the cue to the one step that reaches zero, since a clock
    // held at 0.0 fails it afterwards.
    if (old_clock > 0.0f && clock <= 0.0f) CallEntryOf<&FireCueAndSpawnOverlay>(g);
    CallEntryOf<&SetPresentationTeamStat>(g, clock);
    if (!(clock < 0.0f)) return;
    // Other code tests for exactly 0.0, so the overshoot is removed. The clock keeps running at
    // zero: each later step dips below and is reset again, which repeats the ball test below until
    // it passes.
    ps->clock = 0.0f;
    const int32_t p0 = ps->points[0], p1 = ps->points[1];
    if (int32_t(ps->period) >= kFinalRegularPeriod && p0 != p1) {
        const GuestPtr<Match> match = PlayStateMatch();
        CallEntryOf<&CountTeamPlayersMatching>(g, p0 > p1 ? uint32_t(match->team0) : uint32_t(match->team1));
    }
    // A transition already under way, such as one after a score, keeps its own timer and code.
    // RunTransition finds the zero clock when it lands.
    if (int32_t(ps->phase) == kTransitionPhase) return;
    const GuestPtr<Ball> ball = RulesBall();
    const bool low = ball && (CallEntryOf<&IsLooseBallLow>(g, ball.address()) & 0xFF) != 0;
    // While the ball is neither held nor low nothing is set, and the period stays open for a later
    // step.
    if (RulesBallHolder(g) != 0 || low) {
        ps->transition_timer = LoadF32(kClockOutTransition);
        ps->last_code = kPeriodEndCode;
        ps->next_phase = kWaitRestartPhase;
        ps->phase = kTransitionPhase;
    }
}

void ReportLastCode(Guest& g, GuestPtr<PlayState> ps, GuestPtr<Match> match) {
    const int32_t code = ps->last_code;
    // The reset and period-end codes are left out along with anything outside 1 to 13, so they
    // make no HUD call, event or cue here.
    if (code < 1 || code > kLastReportedCode || code == kResetCode || code == kPeriodEndCode) return;
    // Quiet mode silences the HUD only; the event and the cue below still go out.
    if (!IsPlayStateQuiet()) {
        const uint32_t ui = UiManagerAddress(g);
        if (code == 1 || code == 2) {
            CallEntryOf<&HudSetOverlayValue>(g, ui, code - 1);
            CallEntryOf<&HudOnActionUpdate>(g, ui);
        } else if (code == 3) {
            // A stoppage without a team shows no side's allowance.
            const int32_t kind = CallEntryOf<&GetHudPendingValue>(g, ui);
            const int32_t left = kind == 0 || kind == 1 ? int32_t(ps->stoppage_allowance[kind]) : 0;
            CallEntryOf<&HudShowPendingSidePanel>(g, ui, left);
        }
    }
    // The sign picks the text of the pair: code 6 uses slot 12 for zero or above and slot 13 below
    // zero.
    const bool down = CallEntryOf<&GetFloat52>(g, match.address()) < 0.0f;
    CallEntryOf<&PostMatchEvent>(g, match.address(), EventText(code, down), 1u, -1, -1);
    CallEntryOf<&FireMatchCueFromTable>(g, code);
}

// Part D: false when the match ended in this step.
bool RunTransition(Guest& g, GuestPtr<PlayState> ps, GuestPtr<Match> match) {
    if (int32_t(ps->phase) != kTransitionPhase) return true;
    ps->transition_timer = float(ps->transition_timer) - RuleStepLength();
    if (!(float(ps->transition_timer) < 0.0f)) return true;
    // Set before the clock is looked at, because BeginNextPeriod may replace it with the restart
    // wait or the extra lead-in.
    ps->phase = int32_t(ps->next_phase);
    if (float(ps->clock) == 0.0f) {
        // At zero clock in period 3, 80-78 finishes the match and 80-80 falls through to period 4.
        if (int32_t(ps->period) >= kFinalRegularPeriod && int32_t(ps->points[0]) != int32_t(ps->points[1])) {
            FinishMatch(g, ps);
            return false;
        }
        BeginNextPeriod(g, ps);
    }
    // Also runs after a new period has begun, so a score made as time ran out is still reported.
    ReportLastCode(g, ps, match);
    return true;
}

// Part E.
void ImposeStoppages(GuestPtr<PlayState> ps, float old_clock) {
    const float clock = ps->clock;
    const int32_t period = ps->period;
    // Lowers only what is above the limit: 3 left becomes 2, and 1 stays 1.
    if (period >= kFinalRegularPeriod && ClockCrossed(old_clock, clock, kLateClock)) {
        for (auto& allowance : ps->stoppage_allowance)
            if (int32_t(allowance) > kLateAllowance) allowance = kLateAllowance;
    }
    const int32_t queued = QueuedStoppages(ps);
    // Each threshold acts only with its own count of queued stoppages and is crossed once, so a
    // mismatch is not made up later. In period 0, crossing 300 with none queued sets side 0's
    // value 1; crossing 150 with side 0 queued sets 2. Periods from 4 on match neither branch.
    if (period == 0 || period == 2) {
        if (ClockCrossed(old_clock, clock, kImposeFirst) && queued == 0) ps->pending_stoppage = 1;
        if (ClockCrossed(old_clock, clock, kImposeSecond) && queued == 1)
            ps->pending_stoppage = OtherSidePending(ps->stoppage_queue[0]);
    } else if (period == 1 || period == 3) {
        if (ClockCrossed(old_clock, clock, kImposeThird) && queued == 0) ps->pending_stoppage = kNoTeamKind;
        if (ClockCrossed(old_clock, clock, kImposeFirst) && queued == 1) ps->pending_stoppage = 1;
        if (ClockCrossed(old_clock, clock, kImposeSecond) && queued == 2)
            ps->pending_stoppage = OtherSidePending(ps->stoppage_queue[1]);
    }
}

}  // namespace

void UpdatePlayStateRules(Guest& g, GuestPtr<PlayState> ps) {
    const GuestPtr<Match> match = PlayStateMatch();
    // Saved before any part moves the clock; the crossing tests need the value from the start of
    // the step.
    const float old_clock = ps->clock;
    if (RunLeadIn(g, ps, match)) return;
    if (!RunLeadInPhases(g, ps, match)) return;
    RunClock(g, ps, old_clock);
    if (!RunTransition(g, ps, match)) return;
    ImposeStoppages(ps, old_clock);
    CallEntryOf<&UpdatePlayStateSummary>(g, ps.address());
}
TITLE_FUNCTION(0x8209ff10, UpdatePlayStateRules);

void BeginNextPeriod(Guest& g, GuestPtr<PlayState> ps) {
    const GuestPtr<Match> match = PlayStateMatch();
    // The opening, at period -1, skips the announcement and StartPeriod, as phase 1 has already
    // started its possession.
    if (int32_t(ps->period) >= 0) {
        const GuestPtr<OnlineManager> online(CallEntryOf<&GetOnlineManager>(g));
        // A missing manager and a zero session both count as offline.
        const bool offline = !online || uint32_t(online->session) == 0;
        CallEntryOf<&PostMatchEvent>(g, match.address(), kPeriodStartTexts + (offline ? 0 : kEventTextStride),
                                     0u, -1, -1);
        CallEntryOf<&FireMatchCue09>(g);
        ps->refresh_pending = 1;
        // The stored period is raised only further down, hence the + 1.
        CallEntryOf<&StartPeriod>(g, match.address(), int32_t(ps->period) + 1);
        ps->phase = kWaitRestartPhase;
    }
    const int32_t period = int32_t(ps->period) + 1;
    ps->period = period;
    float clock = float(CallEntryOf<&GetPeriodLengthSeconds>(g));
    // The cap only shortens: a length of 720 becomes 300, while 180 stays 180.
    if (period >= kFirstExtraPeriod) clock = std::min(clock, LoadF32(kExtraPeriodLength));
    ps->clock = clock;
    CallEntryOf<&SetPresentationTeamStat>(g, clock);
    CallEntryOf<&SetPresentationCounter>(g, period);
    CallEntryOf<&OnCourtSideChanged>(g, match.address());
    ps->clock_running = 0;
    // Period 3 trims allowances above 3 and leaves smaller ones. An extra period sets both sides
    // to 3, whatever was left.
    if (period == kFinalRegularPeriod) {
        for (auto& allowance : ps->stoppage_allowance)
            if (int32_t(allowance) > kPeriodAllowance) allowance = kPeriodAllowance;
    } else if (period >= kFirstExtraPeriod) {
        ps->stoppage_allowance[0] = kPeriodAllowance;
        ps->stoppage_allowance[1] = kPeriodAllowance;
    }
    ps->pending_stoppage = 0;
    for (auto& slot : ps->stoppage_queue) slot = kNoStoppage;
    // Must come after the restart phase set above, which it overrides, so the next step begins a
    // fresh lead-in.
    if (period >= kFirstExtraPeriod) ps->phase = kExtraLeadIn;
    LogMatchMoment(match, "period " + std::to_string(period + 1) + " begins, score " +
                              std::to_string(int32_t(ps->points[0])) + "-" +
                              std::to_string(int32_t(ps->points[1])));
}
TITLE_FUNCTION_SYNTHETIC(BeginNextPeriod);

void FinishMatch(Guest& g, GuestPtr<PlayState> ps) {
    if (IsPlayStateQuiet()) return;
    if (const GuestPtr<Match> match = PlayStateMatch(); match && match->resimulating == 0)
        TERN_LOG_INFO("match", "match over at step {}: score {}-{}", int32_t(match->step_index),
                      int32_t(ps->points[0]), int32_t(ps->points[1]));
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t own = ps->points[s], other = ps->points[1 - s];
        // The comparison is strict, so the award needs a lead of 10 or more.
        if (own - other > kAwardMargin) CallEntryOf<&AwardSideAchievement>(g, s, kMarginAward);
        // Whole-number division asks for at least double: 80-40 gives 2 and passes, 79-40 gives 1
        // and fails. Testing for zero first avoids a division by zero, and 0-0 earns nothing.
        if (own != 0 && (other == 0 || own / other > 1))
            CallEntryOf<&AwardSideAchievement>(g, s, kDoubleAward);
    }
    const uint32_t ui = UiManagerAddress(g);
    const int32_t k = PickStandoutPlayer(g, ps);
    if (k != kNoStandout) {
        const SharedRecord28Ptr stats(CallEntryOf<&GetSharedRecord28>(g, k));
        if (stats)
            CallEntryOf<&SetHudFourValues>(g, ui, uint32_t(k), uint32_t(int32_t(stats->points)),
                                           uint32_t(int32_t(stats->rebounds)),
                                           uint32_t(int32_t(stats->assists)));
    }
    if (RulesLiveStep(g, PlayStateMatch()))
        CallEntryOf<&HudShowMatchResult>(g, ui, int32_t(ps->points[0]), int32_t(ps->points[1]),
                                         int32_t(ps->period), 1, 0);
}
TITLE_FUNCTION_SYNTHETIC(FinishMatch);

int32_t PickStandoutPlayer(Guest& g, GuestPtr<PlayState> ps) {
    // A level score picks side 1. Side 0 owns players 0 to 9 and side 1 owns 10 to 19.
    const int32_t side = int32_t(ps->points[1]) >= int32_t(ps->points[0]) ? 1 : 0;
    int32_t counts[kSidePlayers];
    int32_t points[kSidePlayers];
    for (int32_t i = 0; i < kSidePlayers; ++i) {
        const SharedRecord28Ptr stats(CallEntryOf<&GetSharedRecord28>(g, side * kSidePlayers + i));
        points[i] = stats ? int32_t(stats->points) : 0;
        counts[i] = 0;
        // A player without a record keeps 0 points, which rules him out below.
        if (!stats) continue;
        for (const int32_t value :
             {int32_t(stats->points), int32_t(stats->assists), int32_t(stats->rebounds)})
            if (value >= kStandoutLevel) ++counts[i];
    }
    // Groups are tried from three double-figure statistics down to none, and points decide within
    // a group. 12 points with 10 rebounds therefore beats 30 points alone; equal points go to the
    // lower index.
    for (int32_t c = 3; c >= 0; --c) {
        int32_t best = -1;
        for (int32_t i = 0; i < kSidePlayers; ++i)
            if (counts[i] == c && points[i] > 0 && (best < 0 || points[i] > points[best])) best = i;
        if (best >= 0) return side * kSidePlayers + best;
    }
    AssertMsgValue(g, 0u, kNoStandoutWarning, side);
    return kNoStandout;
}
TITLE_FUNCTION_SYNTHETIC(PickStandoutPlayer);

}  // namespace title
