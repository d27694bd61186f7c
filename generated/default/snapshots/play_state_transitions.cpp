/*
 * Moves the play state between phases in answer to reported events. AdvancePlayState turns an
 * event code into next_phase, a timer and a phase, then, unless it returns early, ends in
 * PendingStoppageTail, which feeds a waiting stoppage back in as code 3. ApplyPlayStateChange
 * refines code 6, while BeginRestartPossession and EndRestartPossession carry the phase from 4 to
 * 5 to 3 and must be called in that order. The match record supplies the attempt kind and the
 * attempts left.
 */
#include "generated/default/snapshots/play_state_transitions.h"

#include <string>

#include "generated/default/app/achievements.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_log.h"
#include "generated/default/match/play_stops.h"
#include "generated/default/match/possession.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/feed_setters.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/snapshots/play_state_data.h"
#include "generated/default/ui/hud_entry_points.h"
#include "generated/default/ui/ui_manager.h"

namespace title {
namespace {

using namespace play_state_data;

constexpr int32_t kLeadInPhase = 0;

constexpr int32_t kTickCode = 0;
constexpr int32_t kStoppageCode = 3;
constexpr int32_t kChangeCode = 6;
constexpr int32_t kLastStopCode = 13;
constexpr int32_t kRestartRepeatCode = 14;
constexpr int32_t kHeldRestartKind = 1;
constexpr int32_t kNoTeamStoppage = 3;
constexpr int32_t kLatePeriod = 3;
constexpr int32_t kStoppageSlots = 3;

bool RestartSequenceKind(int32_t kind) { return kind == 3 || kind == 4 || kind == 5; }

void WarnPlayState(Guest& g, uint32_t text, int32_t a, int32_t b = 0) { AssertMsgValue(g, 0u, text, a, b); }

// Serves the request in pending_stoppage: 1 takes team0, 2 takes team1 and 3 passes a zero team.
// With the clock at or below zero the request is kept for later; other nonzero values are cleared
// without effect.
void PendingStoppageTail(Guest& g, GuestPtr<PlayState> ps) {
    const int32_t pending = ps->pending_stoppage;
    if (!(float(ps->clock) > 0.0f) || pending == 0) return;
    const GuestPtr<Match> match = PlayStateMatch();
    uint32_t team = 0;
    if (pending == 1 || pending == 2) team = pending == 1 ? uint32_t(match->team0) : uint32_t(match->team1);
    if (pending >= 1 && pending <= 3) {
        CallEntryOf<&ChooseResumeRestart>(g, match.address(), team);
        QueueTeamEvent(g, ps, GuestPtr<Team>(team));
        // Code 3 returns from AdvancePlayState before reaching this function again. That matters
        // because pending_stoppage is still set here and would otherwise recurse without end.
        AdvancePlayState(g, ps, kStoppageCode);
    }
    ps->pending_stoppage = 0;
}

}  // namespace

bool IsPlayStateQuiet() {
    return Load8(kTitleAppAddress + uint32_t(offsetof(TitleApp, match_from_file))) != 0;
}

GuestPtr<Match> PlayStateMatch() { return GuestPtr<Match>(Load32(kTitleAppMatch)); }

void ResetPlayState(Guest& g, GuestPtr<PlayState> ps) {
    ps->last_code = kResetCode;
    ps->phase = kLeadInPhase;
    ps->lead_in_timer = LoadF32(kLeadInStart);
    // The length is stored unchanged: BeginRestartPossession and MayTeamCallStoppage recognise a
    // period that has not run yet by exact float equality with this same call.
    const float length = float(CallEntryOf<&GetPeriodLengthSeconds>(g));
    ps->clock = length;
    CallEntryOf<&SetPresentationTeamStat>(g, length);
    ps->points[0] = 0;
    ps->points[1] = 0;
    ps->period = -1;
    CallEntryOf<&SetPresentationTeamValue>(g, 0, 0);
    CallEntryOf<&SetPresentationTeamValue>(g, 1, 0);
    ps->summary.play_stopped = 0;
    ps->clock_running = 0;
    ps->stoppage_allowance[0] = 6;
    ps->stoppage_allowance[1] = 6;
    ps->stoppage_active = 0;
    ps->sequence_timer = LoadF32(kSequenceStart);
    ps->hold_flag = 0;
    ps->refresh_pending = 0;
    ps->lead_in_cue_pending = 1;
}
TITLE_FUNCTION(0x8209f898, ResetPlayState);

void InitPlayStateRecord(Guest&, GuestPtr<PlayState> ps) {
    ps->last_code = kPeriodEndCode;
    ps->next_phase = kWaitRestartPhase;
    ps->phase = kTransitionPhase;
    // A zero clock also makes MayTeamCallStoppage refuse and leaves a pending stoppage waiting.
    ps->clock = 0.0f;
    ps->transition_timer = LoadF32(kPeriodEndTransition);
}
TITLE_FUNCTION(0x8209fc70, InitPlayStateRecord);

void AdvancePlayState(Guest& g, GuestPtr<PlayState> ps, int32_t code) {
    const int32_t phase = ps->phase;
    const bool open = phase == kOpenPlayPhase || phase == kRestartSequencePhase;
    // The phase constant doubles as stop code 7 in this test. A code 7 let in here falls in the 6
    // to 13 range below, so it can restart a transition already under way.
    if (!open && code != kStoppageCode && code != kRestartSequencePhase) {
        WarnPlayState(g, kRejectedCodeWarning, code, phase);
        return;
    }
    const GuestPtr<Match> match = PlayStateMatch();
    // A second pass happens only when a tick releases a held score: the tick clears hold_flag,
    // awards the attempt and runs again as code 1, so there are two passes at most.
    for (;;) {
        ps->last_code = code;
        if (code == 1 || code == 2) {
            ps->clock_running = 0;
            const int32_t kind = match->attempt_kind;
            if (kind == kHeldRestartKind) {
                // A held score leaves the phase alone; a later tick, or code 6 in open play,
                // settles it.
                ps->hold_flag = 1;
            } else {
                ps->next_phase = RestartSequenceKind(kind) ? kRestartSequencePhase : kWaitRestartPhase;
                ps->phase = kTransitionPhase;
                ps->transition_timer = LoadF32(kScoringTransition);
            }
        } else if (code == kStoppageCode) {
            // Read before it is overwritten, as the old phase decides what follows: a stoppage in
            // phase 7 returns to phase 7, one from elsewhere waits for a restart, and resume_flag
            // is 0 only when open play was interrupted.
            const int32_t from = ps->phase;
            ps->resume_flag = from != kOpenPlayPhase ? 1 : 0;
            ps->clock_running = 0;
            ps->next_phase = from == kRestartSequencePhase ? kRestartSequencePhase : kWaitRestartPhase;
            ps->stoppage_active = 1;
            ps->phase = kTransitionPhase;
            ps->transition_timer = LoadF32(kScoringTransition);
            return;
        } else if (code >= kChangeCode && code <= kLastStopCode) {
            ps->clock_running = 0;
            // Defaults go in first because ApplyPlayStateChange may replace next_phase and the
            // timer. The phase is written last: that call branches on the old one, and whatever
            // phase it leaves is overwritten with the transition.
            ps->next_phase = kWaitRestartPhase;
            ps->transition_timer = LoadF32(kStoppageTransition);
            if (code == kChangeCode) ApplyPlayStateChange(g, ps);
            ps->phase = kTransitionPhase;
        } else if (code == kTickCode) {
            if (ps->hold_flag != 0) {
                ps->hold_flag = 0;
                CallEntryOf<&AwardSingleAttempt>(g, match.address());
                code = 1;
                continue;
            }
            // With attempts left the sequence goes round again; the early return keeps a pending
            // stoppage for a later event.
            if (int32_t(ps->phase) == kRestartSequencePhase && int32_t(match->attempts_left) > 0) {
                ps->next_phase = kRestartSequencePhase;
                ps->phase = kTransitionPhase;
                ps->transition_timer = LoadF32(kFirstRestartTransition);
                return;
            }
            const float clock = ps->clock;
            // At clock 0 the phase stays as it is. Otherwise the restart wait begins, and the
            // clock is stopped only when the time left is above zero and within the late
            // threshold, which differs for periods below 3 and from 3 on.
            if (clock != 0.0f) {
                ps->phase = kWaitRestartPhase;
                const float late = LoadF32(int32_t(ps->period) < kLatePeriod ? kLateClockEarly : kLateClock);
                if (clock > 0.0f && clock <= late) ps->clock_running = 0;
            }
        } else {
            WarnPlayState(g, kUnexpectedCodeWarning, code);
        }
        break;
    }
    PendingStoppageTail(g, ps);
}
TITLE_FUNCTION(0x8209f970, AdvancePlayState);

// Acts on the phase it finds. In open play a held score gets its attempts and is reported again as
// code 1; in the restart sequence the attempts left decide between another round and its end.
// Other phases change nothing.
void ApplyPlayStateChange(Guest& g, GuestPtr<PlayState> ps) {
    const int32_t phase = ps->phase;
    if (phase == kOpenPlayPhase) {
        if (ps->hold_flag == 0) return;
        ps->hold_flag = 0;
        CallEntryOf<&AwardAttemptsByShotValue>(g, PlayStateMatch().address());
        AdvancePlayState(g, ps, 1);
    } else if (phase == kRestartSequencePhase) {
        if (int32_t(PlayStateMatch()->attempts_left) > 0) {
            ps->next_phase = kRestartSequencePhase;
            ps->phase = kTransitionPhase;
            ps->last_code = kRestartRepeatCode;
            ps->transition_timer = LoadF32(kSecondRestartTransition);
        } else {
            // Lasts only for a direct caller; AdvancePlayState replaces it with the transition
            // phase, with the restart wait next.
            ps->phase = kOpenPlayPhase;
        }
    }
}
TITLE_FUNCTION(0x8209ee38, ApplyPlayStateChange);

void BeginRestartPossession(Guest& g, GuestPtr<PlayState> ps) {
    if (int32_t(ps->phase) != kWaitRestartPhase) {
        WarnPlayState(g, kBeginRestartWarning, ps->phase);
        return;
    }
    ps->phase = kRestartTakenPhase;
    LogMatchMoment(PlayStateMatch(), "restart");
    // Equal only while the period's clock has not moved, so the cue goes with the opening restart
    // and not with later ones.
    if (float(ps->clock) == float(CallEntryOf<&GetPeriodLengthSeconds>(g)))
        CallEntryOf<&FireLevelStateCueIfLive>(g);
}
TITLE_FUNCTION_SYNTHETIC(BeginRestartPossession);

void EndRestartPossession(Guest& g, GuestPtr<PlayState> ps) {
    if (int32_t(ps->phase) != kRestartTakenPhase) {
        WarnPlayState(g, kEndRestartWarning, ps->phase);
        return;
    }
    ps->phase = kOpenPlayPhase;
    LogMatchMoment(PlayStateMatch(), "the restart is taken, play is live");
}
TITLE_FUNCTION(0x8209ef88, EndRestartPossession);

// Spends one of the team's allowances and puts the kind in the first free slot. Side 1 with
// allowances 6, 6 and a queue starting 0, -1 leaves 6, 5 and 0, 1. With no free slot the kind is
// not stored, though the HUD value and the allowance have already changed.
void QueueTeamEvent(Guest& g, GuestPtr<PlayState> ps, GuestPtr<Team> team) {
    const int32_t kind = team ? int32_t(team->side) : kNoTeamStoppage;
    CallEntryOf<&SetHudPendingValue>(g, CallEntryOf<&GetUiManager>(g).address(), kind);
    if (team) {
        auto& allowance = ps->stoppage_allowance[int32_t(team->side) != 0 ? 1 : 0];
        if (int32_t(allowance) > 0) allowance = int32_t(allowance) - 1;
    }
    for (auto& slot : ps->stoppage_queue) {
        if (int32_t(slot) == kNoStoppage) {
            slot = kind;
            return;
        }
    }
}
TITLE_FUNCTION(0x8209f5c0, QueueTeamEvent);

void AddSidePoints(Guest& g, GuestPtr<PlayState> ps, int32_t side, int32_t points) {
    // Any nonzero side shares slot 1, which keeps the index within the two scores; the HUD and
    // presentation calls still get the caller's value.
    const int32_t s = side != 0 ? 1 : 0;
    ps->points[s] = int32_t(ps->points[s]) + points;
    LogMatchMoment(PlayStateMatch(), "side " + std::to_string(s) + " scores " + std::to_string(points) +
                                         ", score " + std::to_string(int32_t(ps->points[0])) + "-" +
                                         std::to_string(int32_t(ps->points[1])));
    if (!IsPlayStateQuiet()) {
        // The scorer is the ball's last holder; without one there is nobody
        // to credit, so the overlay gets the points alone.
        const GuestPtr<Ball> ball = RunningMatchBall();
        const GuestPtr<Player> scorer(ball ? CallEntryOf<&GetPlayerAt12>(g, ball.address()) : 0u);
        int32_t place = -1, scored = 0, rebounds = 0, assists = 0;
        if (scorer) {
            const int32_t index = scorer->presentation_id;
            // The last decimal digit of the id is the place, so id 13 gives 3; with no scorer it
            // stays -1 and the totals stay 0.
            place = index % 10;
            if (const SharedRecord28Ptr stats{CallEntryOf<&GetSharedRecord28>(g, index)}) {
                scored = stats->points;
                rebounds = stats->rebounds;
                assists = stats->assists;
            }
        }
        CallEntryOf<&HudOnActionEvent>(g, CallEntryOf<&GetUiManager>(g).address(), side, place, points,
                                       scored, rebounds, assists);
    }
    CallEntryOf<&SetPresentationTeamValue>(g, side, int32_t(ps->points[s]));
}
TITLE_FUNCTION(0x8209f518, AddSidePoints);

void FlushPendingHudUpdate(Guest& g, GuestPtr<PlayState> ps) {
    if (ps->refresh_pending == 0 || IsPlayStateQuiet()) return;
    // While quiet the request stays pending. Past that test it is spent even if the step is not
    // live and no HUD update follows.
    ps->refresh_pending = 0;
    if (CallEntryOf<&IsLiveStep>(g, PlayStateMatch().address()) & 0xFF)
        CallEntryOf<&UpdateHudFromGameObject>(g, CallEntryOf<&GetUiManager>(g).address());
}
TITLE_FUNCTION(0x8209efe0, FlushPendingHudUpdate);

// Refuses unless the clock has started and not run out, the ball has a holder who is not moving,
// the team has allowance left and no stoppage is active.
uint32_t MayTeamCallStoppage(Guest& g, GuestPtr<PlayState> ps, GuestPtr<Team> team) {
    const float clock = ps->clock;
    if (clock == 0.0f) return 0;
    if (clock == float(CallEntryOf<&GetPeriodLengthSeconds>(g))) return 0;
    const GuestPtr<Ball> ball = RunningMatchBall();
    if (!ball) return 0;
    const uint32_t holder = CallEntryOf<&GetBallHolder>(g, ball.address());
    if (holder == 0 || (CallEntryOf<&IsControllerMoving>(g, holder) & 0xFF) != 0) return 0;
    if (!team || int32_t(ps->stoppage_allowance[int32_t(team->side) != 0 ? 1 : 0]) <= 0) return 0;
    if (ps->stoppage_active != 0) return 0;
    const GuestPtr<Match> match = PlayStateMatch();
    const int32_t count = match->attempts_left;
    if (int32_t(ps->phase) == kTransitionPhase && count > 0) return 0;
    if ((CallEntryOf<&GetByte52>(g, ball.address()) & 0xFF) != 0) return 0;
    // More than one attempt left grants the request whatever the possession: 2 left returns 1,
    // while 1 left in open play still needs has_possession.
    if (count > 1) return 1;
    const int32_t phase = ps->phase;
    return team->has_possession != 0 || phase == kWaitRestartPhase || phase == kRestartTakenPhase ? 1 : 0;
}
TITLE_FUNCTION(0x8209fca8, MayTeamCallStoppage);

}  // namespace title
