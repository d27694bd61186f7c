#include "generated/default/match/match_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/match/driver_data.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_log.h"
#include "generated/default/match/stop_event_names.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "runtime/logging/logging.h"

namespace title {
namespace {

namespace dcalls = driver_calls;
using namespace driver_data;

constexpr uint32_t kFrameBytes = 16;
constexpr int kDriverLineupLength = 5;
// UiManager words that receive the announced lineup change.
constexpr uint32_t kUiIncomingWords = 288;
constexpr uint32_t kUiOutgoingWords = 308;
// PlayState fields the step reads.
constexpr uint32_t kPlayStatePhase = 0;
constexpr uint32_t kPlayStatePeriod = 16;
constexpr int32_t kDriverLivePlayPhase = 3;
// Stop reasons.
constexpr int32_t kStopShowsOverlay = 1;
constexpr int32_t kStopOverlayShown = 2;
// A session member's bytes: +53 flags it, +52 ends a peer wait.
constexpr uint32_t kMemberEndsWait = 52;
constexpr uint32_t kOnlineManagerSession = 40;

float DriverRest() { return LoadF32(match_data::kTimerRest); }
float DriverStep() { return LoadF32(match_data::kStepLength); }
float PhaseWrap() { return LoadF32(match_data::kFloatOne); }

uint32_t StoreOf(GuestPtr<Match> match) { return match->snapshot_store; }
uint32_t InputLog() { return Load32(kTitleAppInputLog); }

uint32_t DriverSlotPlayer(int i) {
    const uint32_t slot = Load32(kTitleAppSlotPointers + 4 * uint32_t(i));
    return slot == 0 ? 0 : uint32_t(GuestPtr<PlayerSlot>(slot)->player);
}

uint32_t MatchBall() {
    const uint32_t session = Load32(kTitleAppMatchSession);
    return session == 0 ? 0 : uint32_t(GuestPtr<MatchSession>(session)->ball);
}

// The log hands back where its frame is; the step works on its own copy.
void CopyFrame(uint32_t local, uint32_t source) {
    if (source != 0 && source != local) std::memmove(GuestToHost(local), GuestToHost(source), kFrameBytes);
}

// Whether the step just run may advance the step index, adapting how far the
// simulation may run ahead of the confirmed input.
bool PredictionAllows(GuestPtr<Match> match, float frame_time) {
    const int32_t depth = int32_t(match->step_index) - int32_t(match->first_unconfirmed_step);
    match->allowance_raise_timer = match->allowance_raise_timer + frame_time;
    if (match->waiting_for_peer != 0) {
        if (depth > 0) return false;
        match->waiting_for_peer = 0;
        return true;
    }
    const int32_t allowance = match->prediction_allowance;
    if (depth > allowance) {
        match->waiting_for_peer = 1;
        if (match->allowance_raise_timer < LoadF32(kAllowanceRaiseWindow))
            match->prediction_allowance = std::min(allowance + 1, kMaxPredictionAllowance);
        match->allowance_raise_timer = DriverRest();
        match->allowance_lower_timer = DriverRest();
        return false;
    }
    if (depth == allowance) {
        match->allowance_lower_timer = DriverRest();
        return true;
    }
    match->allowance_lower_timer = match->allowance_lower_timer + frame_time;
    if (match->allowance_lower_timer > LoadF32(kAllowanceLowerDelay))
        match->prediction_allowance = std::max(allowance - 1, 1);
    return true;
}

// A flagged member of the current session that asks to end the wait.
bool PeerEndsWait(Guest& g) {
    const uint32_t manager = dcalls::GetOnlineManager(g);
    if (manager == 0) return false;
    const uint32_t session = Load32(manager + kOnlineManagerSession);
    if (session == 0) return false;
    const uint32_t member = dcalls::SessionFindFlaggedMember(g, session);
    return member != 0 && Load8(member + kMemberEndsWait) != 0;
}

// Shows the lineup change and posts its event. `apply_lineups` applies the
// lineups between the side choice and the copies; `hud_may_hide` lets the
// application's hide byte skip the HUD updates.
void AnnounceLineups(Guest& g, GuestPtr<Match> match, bool apply_lineups, bool hud_may_hide) {
    const bool team0_pads = dcalls::IsCountPositive(g, match->team0);
    const bool team1_pads = dcalls::IsCountPositive(g, match->team1);
    // Presentation only: the C run time's generator, never the match's.
    int32_t side = 0;
    if (team0_pads && team1_pads)
        side = crt::Rand() % 2;
    else if (team1_pads)
        side = 1;
    if (apply_lineups) dcalls::MatchPass(g, dcalls::kApplyLineups, match.address());

    int32_t first = -1;
    int32_t second = -1;
    const uint32_t ui = dcalls::GetUiManager(g);
    const bool hide_hud = hud_may_hide && Load8(kHideOverlayByte) != 0;
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t count = s == 0 ? match->lineup_change_count0 : match->lineup_change_count1;
        if (count <= 0) continue;
        const auto& incoming = s == 0 ? match->incoming0 : match->incoming1;
        const auto& outgoing = s == 0 ? match->outgoing0 : match->outgoing1;
        // The UI holds five entries per list.
        for (int32_t i = 0; i < std::min(count, kDriverLineupLength); ++i) {
            Store32(ui + kUiIncomingWords + 4 * uint32_t(i), uint32_t(int32_t(incoming[i])));
            Store32(ui + kUiOutgoingWords + 4 * uint32_t(i), uint32_t(int32_t(outgoing[i])));
        }
        if (side == s) {
            first = int32_t(Load32(ui + kUiIncomingWords));
            second = int32_t(Load32(ui + kUiOutgoingWords));
        }
        if (!hide_hud) dcalls::HudOnMatchUpdate(g, ui, s == 0 ? 1 : 0, count);
    }
    const uint32_t name = DriverRest() > match->attack_direction ? kLineupEventName : kLineupEventNameForward;
    dcalls::PostMatchEvent(g, match.address(), name, 0, first, second);
    dcalls::FireMatchCue08(g);
    match->lineup_change_pending = 0;
}

void RunningStep(Guest& g, GuestPtr<Match> match, uint32_t frame) {
    dcalls::UpdateTeamStep(g, match->team0);
    dcalls::UpdateTeamStep(g, match->team1);
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const uint32_t player = DriverSlotPlayer(i);
        if (player == 0) continue;
        dcalls::UpdatePlayerStep(g, player, frame);
        const int32_t pad = GuestPtr<Player>(player)->pad;
        // A computer player always thinks; a pad player when its input for this step is present.
        if (pad == -1 ||
            (pad >= 0 && uint32_t(pad) < kFrameBytes - 4 && Load8(frame + 4 + uint32_t(pad)) != 0))
            dcalls::ThinkPlayer(g, player);
    }
    const uint32_t ball = MatchBall();
    dcalls::UpdateBall(g, ball);
    dcalls::MatchPass(g, dcalls::kCheckPlayViolations, match.address());
    dcalls::MatchPass(g, dcalls::kStepMomentum, match.address());
    const uint32_t play_state = match->play_state;
    if (int32_t(Load32(play_state + kPlayStatePhase)) == kDriverLivePlayPhase)
        dcalls::MatchPass(g, dcalls::kRecoverBenchEnergy, match.address());
    dcalls::UpdatePlayStateRules(g, play_state);
    if (dcalls::GetBallHolder(g, ball) != 0) {
        const float attack = match->attack_direction;
        const float last = match->last_attack_direction;
        // Unequal, or either not a number.
        if (!(attack == last)) dcalls::MatchPass(g, dcalls::kOnCourtSideChanged, match.address());
        match->last_attack_direction = float(match->attack_direction);
    }
}

// Counts a stoppage timer down by one step; true when this step ran it out.
bool TimerRunsOut(be<float>& timer) {
    if (!(timer > DriverRest())) return false;
    timer = timer - DriverStep();
    return !(timer > DriverRest());
}

void StoppedStep(Guest& g, GuestPtr<Match> match, bool live) {
    dcalls::MatchPass(g, dcalls::kCommitRosterEnergy, match.address());
    if (int32_t(match->stop_reason) == kStopOverlayShown) {
        const int32_t stop_side = match->stop_side;
        const uint32_t team = stop_side == 0   ? uint32_t(match->team0)
                              : stop_side == 1 ? uint32_t(match->team1)
                                               : 0u;
        Assert(g, team != 0 ? 1 : 0);
        if (team != 0) dcalls::HandleTeamStop(g, team);
        // The other side's own pending choice must not end this stop: a
        // person's side waits here for that person's substitution.
        const int32_t stop_side_changes = stop_side == 0   ? int32_t(match->lineup_change_count0)
                                          : stop_side == 1 ? int32_t(match->lineup_change_count1)
                                                           : 1;
        if (match->lineup_change_pending != 0 && stop_side_changes > 0) {
            match->stop_reason = 0;
            dcalls::MatchPass(g, dcalls::kApplyLineups, match.address());
            AnnounceLineups(g, match, false, false);
        }
        return;
    }

    const uint32_t sink = Load32(kMatchEventSinkPointer);
    Assert(g, sink != 0 ? 1 : 0);
    if (sink != 0) dcalls::AdvanceEventSink(g, sink, DriverStep());

    const uint32_t play_state = match->play_state;
    if (match->hud_timer_armed != 0) {
        match->hud_timer = match->hud_timer - DriverStep();
        if (!(match->hud_timer > DriverRest())) {
            if (live) dcalls::UpdateHudFromMatchStep(g, dcalls::GetUiManager(g));
            match->hud_timer = DriverRest();
            match->hud_timer_armed = 0;
        }
    }
    if (Load8(kHideOverlayByte) == 0 && match->overlay_timer_armed != 0) {
        match->overlay_timer = match->overlay_timer - DriverStep();
        if (!(match->overlay_timer > DriverRest())) {
            if (live) {
                StackBuffer pair(g, 8);
                Store32(pair.address(), uint32_t(dcalls::GetSideRecord(g, play_state, 0)));
                Store32(pair.address() + 4, uint32_t(dcalls::GetSideRecord(g, play_state, 1)));
                const int32_t period = int32_t(Load32(play_state + kPlayStatePeriod));
                LogMatchMoment(match, "the summary of period " + std::to_string(period) + " opens");
                dcalls::LoadOverlayScene(g, dcalls::GetUiManager(g), pair.address(), period - 1);
            }
            match->overlay_timer = DriverRest();
            match->overlay_timer_armed = 0;
        }
    }
    if (TimerRunsOut(match->reaction_timer))
        dcalls::MatchPass(g, dcalls::kRunViolationRestart, match.address());
    if (TimerRunsOut(match->score_delay_timer))
        dcalls::MatchPass(g, dcalls::kCompleteScoreDelay, match.address());
    if (TimerRunsOut(match->stop_timer)) dcalls::MatchPass(g, dcalls::kExpireStopTimer, match.address());

    Assert(g, sink != 0 ? 1 : 0);
    if (sink == 0 || !dcalls::IsFloat48BelowDefault(g, sink)) return;

    match->play_stopped = 0;
    if (match->reaction_pending != 0) {
        dcalls::MatchPass(g, dcalls::kFinishViolationStop, match.address());
    } else if (match->late_shot_pending != 0) {
        dcalls::MatchPass(g, dcalls::kResolveLateShot, match.address());
    } else if (match->late_shot_resolved != 0) {
        dcalls::InitPlayStateRecord(g, play_state);
        match->late_shot_resolved = 0;
    } else {
        dcalls::UpdateTeamControllers(g, match->team0);
        dcalls::UpdateTeamControllers(g, match->team1);
    }

    if (int32_t(match->stop_reason) == kStopShowsOverlay) {
        dcalls::LoadMatchOverlay(g, dcalls::GetUiManager(g), match->stop_side, match->stop_value);
        match->stop_reason = kStopOverlayShown;
        match->play_stopped = 1;
    } else if (match->last_event_code != 0 && match->lineup_change_pending != 0) {
        AnnounceLineups(g, match, true, true);
    } else {
        dcalls::FlushPendingHudUpdate(g, play_state);
        match->lineup_change_count0 = 0;
        match->lineup_change_count1 = 0;
    }
}

}  // namespace

void RestoreRandomAndActions(Guest& g, GuestPtr<Match> match, uint32_t buffer) {
    // A buffer no save wrote holds no match: copying it over the live records
    // would clear `ready` among the rest and stop the match for good.
    if (buffer != 0 && !HoldsSavedSnapshot(GuestPtr<MatchSnapshotStore>(StoreOf(match)), buffer)) {
        TERN_LOG_WARN("match",
                      "Snapshot buffer {:08x} was never saved: not restored, the match goes on as it is",
                      buffer);
        return;
    }
    dcalls::RestoreMatchSnapshot(g, StoreOf(match), buffer);
    // The raw state word: a saved 0 stays 0, so the re-run steps draw what the live ones drew.
    RestoreRandomState(g, GuestPtr<RandomGenerator>(kMatchRandomState), match->random_seed);
    for (int i = 0; i < kPlayerSlotCount; ++i)
        if (const uint32_t player = DriverSlotPlayer(i)) dcalls::RebuildPlayerAction(g, player);
}
TITLE_FUNCTION(0x820901a0, RestoreRandomAndActions);

void CheckpointMatchState(Guest& g, GuestPtr<Match> match) {
    const uint32_t store = StoreOf(match);
    if (!dcalls::IsSnapshotStoreActive(g, store) || dcalls::IsSnapshotRestorePending(g, store)) return;
    // Restoring right after saving makes the live run go on from exactly the
    // bytes a later restore reproduces.
    if (match->first_checkpoint != 0) {
        dcalls::SaveMatchSnapshot(g, store, match->older_checkpoint);
        dcalls::SaveMatchSnapshot(g, store, match->newer_checkpoint);
        RestoreRandomAndActions(g, match, match->older_checkpoint);
        match->first_checkpoint = 0;
        return;
    }
    const uint32_t size = dcalls::SaveMatchSnapshot(g, store, 0);
    const uint32_t older = match->older_checkpoint;
    const uint32_t newer = match->newer_checkpoint;
    if (older != 0 && newer != 0) {
        std::memcpy(GuestToHost(older), GuestToHost(newer), size);
        NoteSnapshotCopied(GuestPtr<MatchSnapshotStore>(store), older, newer);
    }
    dcalls::SaveMatchSnapshot(g, store, newer);
    RestoreRandomAndActions(g, match, newer);
}
TITLE_FUNCTION(0x820938c0, CheckpointMatchState);

void SimulateMatchStep(Guest& g, GuestPtr<Match> match, uint32_t frame, uint32_t predicted) {
    const bool live = uint8_t(predicted) == 0;
    match->live_step = live ? 1 : 0;
    if (live) {
        const int32_t step = match->step_index;
        if (step == 0) CheckpointMatchState(g, match);
        if (step % kSelfCheckPeriod == kSelfCheckPeriod - 1) CheckpointMatchState(g, match);
    }
    // The pad steps rewrite their input as they go (a stick that pushes past a
    // court bound, a call taken away in a stopped period); the caller's frame
    // must stay as it was taken, since it is what the store records and what a
    // replay hands back.
    StackBuffer working(g, kFrameBytes);
    std::memcpy(GuestToHost(working.address()), GuestToHost(frame), kFrameBytes);
    if (match->play_stopped == 0)
        RunningStep(g, match, working.address());
    else
        StoppedStep(g, match, live);
    dcalls::RunTeamPlayerPass(g, match->play_state);
}
TITLE_FUNCTION(0x82094d10, SimulateMatchStep);

void CatchUpMatchSteps(Guest& g, GuestPtr<Match> match, float frame_time) {
    const uint32_t store = StoreOf(match);
    match->step_balance = match->step_balance - frame_time;
    StackBuffer neutral(g, kFrameBytes);
    while (match->step_balance < DriverRest()) {
        uint32_t frame = dcalls::NextRecordedInputFrame(g, store);
        if (frame == 0) frame = neutral.address();
        SimulateMatchStep(g, match, frame, 1);
        dcalls::VerifyReplayFrame(g, store);
        match->step_phase = match->step_phase + DriverStep();
        match->step_index = match->step_index + 1;
        match->step_balance = match->step_balance + DriverStep();
        if (match->step_phase > PhaseWrap()) match->step_phase = match->step_phase - PhaseWrap();
    }
    if (!dcalls::IsSnapshotRestorePending(g, store))
        RestoreRandomAndActions(g, match, match->newer_checkpoint);
}
TITLE_FUNCTION(0x82095438, CatchUpMatchSteps);

namespace {

// The self-check starts after the confirmed step that took the window's
// checkpoint, never after a guessed one: a guess at that index has no
// checkpoint and its window lacks the confirmed frames still to come. The
// replay ends on the newer checkpoint (the state before `step`), so the driver
// goes on from there as if nothing had been run ahead.
bool StartSelfCheck(Guest& g, GuestPtr<Match> match, int32_t step) {
    const uint32_t store = StoreOf(match);
    if (dcalls::IsSnapshotRestorePending(g, store) || step != int32_t(match->next_self_check_step) ||
        !dcalls::RequestSnapshotRestore(g, store))
        return false;
    match->next_self_check_step = match->next_self_check_step + kSelfCheckPeriod;
    match->predicting = 0;
    match->first_unconfirmed_step = step;
    RestoreRandomAndActions(g, match, match->older_checkpoint);
    return true;
}

// A frame time that is not a number would poison the step clock for good (no
// step ever again), and an endless one, or one so long that a step no longer
// moves the balance, would never end the frame. Such a frame is refused whole:
// the next valid frame time goes on from the clock as it was.
bool FrameTimeCanBeStepped(GuestPtr<Match> match, float frame_time) {
    const float balance =
        match->clock_reset_pending != 0 ? -LoadF32(kClockOffset) : float(match->step_balance) - frame_time;
    if (std::isfinite(frame_time) && std::isfinite(balance) &&
        (!(balance < DriverRest()) || balance + DriverStep() != balance))
        return true;
    static bool reported = false;
    if (!reported) {
        reported = true;
        TERN_LOG_WARN("match", "Frame time {} cannot be stepped: the frame is skipped (reported once)",
                      frame_time);
    }
    return false;
}

}  // namespace

void StepMatchSimulation(Guest& g, GuestPtr<Match> match, float frame_time) {
    // A match the set-up refused owns no store or buffers: it is never stepped.
    if (match.address() == 0 || match->ready == 0) return;
    if (!FrameTimeCanBeStepped(match, frame_time)) return;
    match->elapsed_time = match->elapsed_time + frame_time;
    if (match->clock_reset_pending != 0) {
        match->step_phase = float(match->elapsed_time);
        match->clock_reset_pending = 0;
        match->step_balance = frame_time - LoadF32(kClockOffset);
    }
    const uint32_t store = StoreOf(match);
    if (dcalls::IsSnapshotRestorePending(g, store)) {
        match->resimulating = 1;
        CatchUpMatchSteps(g, match, frame_time);
        return;
    }
    match->step_balance = match->step_balance - frame_time;
    if (!(match->step_balance < DriverRest())) return;

    const uint32_t log = InputLog();
    StackBuffer local(g, kFrameBytes);
    const uint32_t frame = local.address();
    do {
        if (dcalls::IsSnapshotRestorePending(g, store)) {
            CatchUpMatchSteps(g, match, frame_time);
            return;
        }
        match->resimulating = 0;

        bool confirmed = false;
        if (match->predicting == 0) {
            const int32_t step = match->step_index;
            if (dcalls::IsInputFrameReady(g, log, step)) {
                CopyFrame(frame, dcalls::TakeInputFrame(g, frame, log, step));
                match->first_unconfirmed_step = step;
                confirmed = true;
            } else {
                // The rollback point: the state before the first step run on a guess.
                match->predicting = 1;
                match->first_unconfirmed_step = step;
                dcalls::SaveMatchSnapshot(g, store, match->rollback_snapshot);
            }
        } else {
            // Every re-run step runs at its own index, as it did or will on
            // time: the checkpoints, the recorded frames and the self-check
            // then see the same step the on-time run sees.
            const int32_t current = match->step_index;
            int32_t s = match->first_unconfirmed_step;
            int32_t rerun = 0;
            while (s < current && dcalls::IsInputFrameReady(g, log, s)) {
                if (rerun == 0) RestoreRandomAndActions(g, match, match->rollback_snapshot);
                match->resimulating = 1;
                match->step_index = s;
                CopyFrame(frame, dcalls::TakeInputFrame(g, frame, log, s));
                SimulateMatchStep(g, match, frame, 0);
                dcalls::RecordStateFrame(g, store, frame);
                if (StartSelfCheck(g, match, s)) return;
                ++s;
                match->first_unconfirmed_step = match->first_unconfirmed_step + 1;
                ++rerun;
            }
            if (rerun > 0) {
                match->step_index = s;
                dcalls::SaveMatchSnapshot(g, store, match->rollback_snapshot);
            }
            const int32_t step = current;
            if (s >= step && dcalls::IsInputFrameReady(g, log, step)) {
                match->step_index = step;
                CopyFrame(frame, dcalls::TakeInputFrame(g, frame, log, step));
                match->predicting = 0;
                confirmed = true;
            } else if (rerun > 0) {
                // The steps already run ahead go again, on the corrected state.
                for (; s < step; ++s) {
                    match->step_index = s;
                    CopyFrame(frame, dcalls::PeekInputFrame(g, frame, log, s));
                    SimulateMatchStep(g, match, frame, 1);
                }
            }
            match->step_index = step;
        }
        if (!confirmed) CopyFrame(frame, dcalls::PeekInputFrame(g, frame, log, match->step_index));

        SimulateMatchStep(g, match, frame, confirmed ? 0 : 1);
        if (confirmed && !dcalls::IsSnapshotRestorePending(g, store))
            dcalls::RecordStateFrame(g, store, frame);

        if (confirmed && StartSelfCheck(g, match, match->step_index)) return;

        bool advance = PredictionAllows(match, frame_time);
        if (match->waiting_for_peer != 0 && match->peer_release_enabled != 0 && PeerEndsWait(g)) {
            match->waiting_for_peer = 0;
            advance = true;
            DebugPrintf(g, kPeerReleasedText);
        }
        if (advance) match->step_index = match->step_index + 1;

        DebugPrintf(g, kStepFormat, int32_t(match->step_index), int32_t(match->first_unconfirmed_step));
        if (match->waiting_for_peer != 0) DebugPrintf(g, kWaitingText);

        if (int32_t(Load32(kTitleAppMatchMode)) == kFrozenPhaseMode &&
            int32_t(match->step_index) >= kFrozenPhaseStep) {
            match->step_gate = 0;
        } else {
            match->step_gate = 1;
            match->step_phase = match->step_phase + DriverStep();
            if (match->step_phase > PhaseWrap()) match->step_phase = match->step_phase - PhaseWrap();
        }
        match->step_balance = match->step_balance + DriverStep();
    } while (match->step_balance < DriverRest());
}
TITLE_FUNCTION(0x82095760, StepMatchSimulation);

}  // namespace title
