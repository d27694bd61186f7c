/*
 * Prepares a match record for play, registers its state with a snapshot store and later frees what
 * it owns. InitMatch first refuses if records it depends on are absent, then allocates teams, play
 * state, store and checkpoint buffers, and only after the last allocation has succeeded fills in
 * teams, players, ball and roster. RegisterMatchState must run before the first save, since that
 * save yields the size of the checkpoint buffers. Failures after the first allocation go through
 * ReleaseMatchBuffers, which also serves as the ordinary release, so a half-built match and a
 * finished one are torn down the same way. `ready` becomes 1 only on the path that passes every
 * check.
 */
#include "generated/default/match/match_setup.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/player.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {
namespace {

using namespace match_data;

// Reads the slot's pointer afresh from a table of 4-byte guest pointers, so index 5 is read 20
// bytes in. The result may be null until SetUpRecordsPresent has passed.
GuestPtr<PlayerSlot> Slot(int index) {
    return GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * index));
}
// Goes through the slot without a null test, so it may be used only once SetUpRecordsPresent has
// accepted every slot.
GuestPtr<Player> SlotPlayer(int index) { return GuestPtr<Player>(Slot(index)->player); }
GuestPtr<MatchSession> Session() { return GuestPtr<MatchSession>(Load32(kTitleAppMatchSession)); }
GuestPtr<RandomGenerator> MatchGenerator() { return GuestPtr<RandomGenerator>(kMatchRandomState); }
float TimerRest() { return LoadF32(kTimerRest); }

std::string GuestName(uint32_t text) { return tern::memory::ReadGuestString(text, 64); }

// `what` is the guest address of a name: the assertion takes the address itself, while the log
// needs it turned into host text first.
void ReportMissing(Guest& g, uint32_t what) {
    AssertMsgValue(g, 0, kMissingRecordMessage, what);
    TERN_LOG_WARN("match", "Match set-up refused: no {}; the match does not start", GuestName(what));
}

// Reports only. The caller still has to undo the set-up with ReleaseMatchBuffers.
void ReportAllocationFailure(Guest& g, uint32_t what) {
    AssertMsgValue(g, 0, kAllocationFailedMessage, what);
    TERN_LOG_WARN("match", "Match set-up failed: no memory for the {}; the match does not start",
                  GuestName(what));
}

// What the set-up works on that the application built before it. Without any
// of it the set-up would write through a null record.
bool SetUpRecordsPresent(Guest& g) {
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<PlayerSlot> slot = Slot(i);
        // The order of the tests matters: the slot must be known before its fields are read, and
        // its player before the controller is read through it.
        const bool complete =
            slot && slot->state != 0 && slot->player != 0 && GuestPtr<Player>(slot->player)->controller != 0;
        if (!complete) {
            AssertMsgValue(g, 0, kIncompleteSlotMessage, i);
            TERN_LOG_WARN("match",
                          "Match set-up refused: player slot {} is incomplete; the match does not start", i);
            return false;
        }
    }
    const GuestPtr<MatchSession> session = Session();
    // The comma makes each of these lines report first and then return false. The session has to
    // be tested before the two lines that read the ball pointers out of it, and only the first
    // missing record is reported.
    if (!session) return ReportMissing(g, kSessionName), false;
    if (session->ball == 0) return ReportMissing(g, kBallName), false;
    if (session->ball_state == 0) return ReportMissing(g, kBallStateName), false;
    if (Load32(kMatchEventSinkPointer) == 0) return ReportMissing(g, kEventSinkName), false;
    if (Load32(kRosterBlockPointer) == 0) return ReportMissing(g, kRosterBlockName), false;
    return true;
}

// Forgets the pointers without freeing anything. It belongs either before the first allocation,
// when the fields hold leftovers, or after the frees; anywhere else the buffers would be lost.
void ClearOwnedPointers(GuestPtr<Match> match) {
    match->snapshot_store = 0;
    match->older_checkpoint = 0;
    match->newer_checkpoint = 0;
    match->rollback_snapshot = 0;
    match->team0 = 0;
    match->team1 = 0;
    match->play_state = 0;
}

// Nothing may go on pointing at a match that is refused or released: the next
// draw of the match generator would write into it.
void DetachMatch(GuestPtr<Match> match) {
    // Both links are cut only if they lead to this match, so releasing an old match leaves the
    // links of a newer one alone.
    if (Load32(kCurrentMatch) == match.address()) Store32(kCurrentMatch, 0);
    GuestPtr<RandomGenerator> generator = MatchGenerator();
    // The mirror holds the address of the seed field inside the record, not that of the record,
    // hence the added offset.
    if (generator->mirror == match.address() + uint32_t(offsetof(Match, random_seed))) generator->mirror = 0;
}

// Side 0 owns the slots from 0 and side 1 those from 5; a pad with any other side value gets no
// player. Pad 1 takes the first slot of its side unless pad 0 already has it. With both pads on
// side 1 they get slots 5 and 6; with pad 0 on side 0 and pad 1 on side 1 they get 0 and 5.
void AssignPads(Guest& g, int32_t pad0_side, int32_t pad1_side) {
    int pad0_slot = -1;
    if (pad0_side == 0) {
        pad0_slot = 0;
    } else if (pad0_side == 1) {
        pad0_slot = 5;
    }
    if (pad0_slot >= 0) AssignPadToPlayer(g, SlotPlayer(pad0_slot), 0);
    if (pad1_side == 0) {
        AssignPadToPlayer(g, SlotPlayer(pad0_slot == 0 ? 1 : 0), 1);
    } else if (pad1_side == 1) {
        AssignPadToPlayer(g, SlotPlayer(pad0_slot == 5 ? 6 : 5), 1);
    }
}

// The directions are those StartOpeningPossession works out for opening side 0, so they agree with
// the `opening_side` stored here. Setting `ready` belongs after every early return of InitMatch.
void SetRestartAndScoreFields(GuestPtr<Match> match) {
    const float rest = TimerRest();
    match->ready = 1;
    match->attack_direction = LoadF32(kFloatOne);
    match->defend_direction = LoadF32(kFlipFactor);
    match->opening_side = 0;
    match->attempt_slot = 0;
    ClearPendingScoreState(match, rest);
}

// Here -1 marks that no slot, pad or stop side is chosen, since 0 is a valid slot and side. Unlike
// RestartMatch, which posts an event and arms the HUD timer, this leaves that timer unarmed.
void SetRemainingFields(GuestPtr<Match> match) {
    const float rest = TimerRest();
    match->momentum = rest;
    match->momentum_hold_timer = rest;
    match->selected_slot = -1;
    match->selected_pad = -1;
    match->selection_active = 0;
    for (int i = 0; i < 5; ++i) {
        match->incoming0[i] = 0;
        match->incoming1[i] = 0;
        match->outgoing0[i] = 0;
        match->outgoing1[i] = 0;
    }
    match->lineup_change_count0 = 0;
    match->lineup_change_count1 = 0;
    match->stop_reason = 0;
    match->stop_side = -1;
    match->stop_value = -1;
    match->possession_change_cued = 0;
    match->since_possession_change = rest;
    match->last_event_code = 0;
    match->step_gate = 0;
    match->overlay_timer_armed = 0;
    match->overlay_timer = rest;
    match->hud_timer_armed = 0;
    match->hud_timer = rest;
    match->stop_timer_resets_pass = 0;
    match->stop_timer = rest;
    match->last_attack_direction = rest;
    match->live_step = 1;
    match->waiting_for_peer = 0;
    for (auto& word : match->words384) word = 0;
    match->peer_release_enabled = 0;
    match->allowance_raise_timer = LoadF32(kAllowanceRaiseStart);
    match->prediction_allowance = 1;
    match->allowance_lower_timer = rest;
    match->pad_button_flags[0] = 0;
    match->pad_button_flags[1] = 0;
    match->back_half_timer = rest;
    match->attempts_left = 0;
    match->possession_clock_shown = 1;
}

}  // namespace

// The same match comes back on every path, so the caller has to look at `ready` to tell a finished
// set-up from a refused one.
GuestPtr<Match> InitMatch(Guest& g, GuestPtr<Match> match, int32_t snapshot_mode) {
    // The record comes uncleared: a refused set-up must leave nothing that the
    // release would free.
    match->ready = 0;
    ClearOwnedPointers(match);
    if (!SetUpRecordsPresent(g)) {
        // This call has not published the match yet, but the record may occupy an address that the
        // globals still hold from before.
        DetachMatch(match);
        return match;
    }

    const int32_t pad0_side = int32_t(Load32(kPad0SideWord));
    const int32_t pad1_side = int32_t(Load32(kPad1SideWord));
    // Counts the pads on each side for InitTeam. Pads on sides 0 and 1 give 1 and 1, both on side
    // 1 give 0 and 2, and a pad on neither side is not counted.
    const int32_t count0 = (pad0_side == 0) + (pad1_side == 0);
    const int32_t count1 = (pad0_side == 1) + (pad1_side == 1);

    match->team0 = match_calls::Allocate(g, kTeamSize);
    match->team1 = match_calls::Allocate(g, kTeamSize);
    match->play_state = match_calls::Allocate(g, kPlayStateSize);
    const uint32_t store = match_calls::Allocate(g, kSnapshotStoreSize);
    // The store has to be constructed even if a team allocation failed, because
    // ReleaseMatchBuffers runs ReleaseSnapshotStore on any nonzero store.
    if (store) ConstructMatchSnapshotStore(g, GuestPtr<MatchSnapshotStore>(store), snapshot_mode);
    match->snapshot_store = store;
    // Holds the guest address of the name to report, with 0 for success. If several allocations
    // failed, only the first in this order is named.
    uint32_t failed = 0;
    if (match->team0 == 0 || match->team1 == 0) {
        failed = kTeamName;
    } else if (match->play_state == 0) {
        failed = kPlayStateName;
    } else if (store == 0) {
        failed = kStoreName;
    }
    if (failed) {
        ReportAllocationFailure(g, failed);
        ReleaseMatchBuffers(g, match);
        return match;
    }

    // Needs the teams and the play state allocated, though not yet initialised; their contents are
    // filled in further down.
    RegisterMatchState(g, match, GuestPtr<MatchSnapshotStore>(store));
    AllocateSnapshotFrames(g, GuestPtr<MatchSnapshotStore>(store));
    // Registration is complete, so the buffers can be sized now; allocating
    // them before anything outside the match is touched lets a failure undo
    // the set-up cleanly.
    const uint32_t snapshot_size = SaveMatchSnapshot(g, GuestPtr<MatchSnapshotStore>(store), 0);
    match->older_checkpoint = match_calls::Allocate(g, snapshot_size);
    match->newer_checkpoint = match_calls::Allocate(g, snapshot_size);
    match->rollback_snapshot = match_calls::Allocate(g, snapshot_size);
    // One missing buffer is enough to fail. The release then frees the others along with the
    // teams, play state and store.
    if (match->older_checkpoint == 0 || match->newer_checkpoint == 0 || match->rollback_snapshot == 0) {
        ReportAllocationFailure(g, kSnapshotBuffersName);
        ReleaseMatchBuffers(g, match);
        return match;
    }

    match->byte24 = 0;
    match->first_checkpoint = 1;
    match->next_self_check_step = 99;
    match->elapsed_time = TimerRest();
    match->step_balance = TimerRest();
    // The match is published only here, past the last early return, so a failed set-up never puts
    // its own address in this global.
    Store32(kCurrentMatch, match.address());

    const uint32_t team0 = match->team0;
    const uint32_t team1 = match->team1;
    match_calls::InitTeam(g, team0, 0, count0, match.address());
    match_calls::InitTeam(g, team1, 1, count1, match.address());
    match_calls::SetOpposingTeam(g, team0, team1);
    match_calls::SetOpposingTeam(g, team1, team0);

    for (int i = 0; i < kPlayerSlotCount; ++i) {
        // Slots 0 to 4 play for team0, the rest for team1, the same split AssignPads relies on.
        InitPlayer(g, SlotPlayer(i), Slot(i), i, GuestPtr<Team>(i < 5 ? team0 : team1));
    }
    for (int entry = 0; entry < kRosterEntryCount; ++entry) {
        match_calls::ResetPlayerMatchRecord(g, match_calls::GetSharedRecord28(g, entry));
    }
    AssignPads(g, pad0_side, pad1_side);
    match_calls::ResetBall(g, Session()->ball);

    match->step_balance = TimerRest();
    match->clock_reset_pending = 1;
    match->resimulating = 0;
    match->predicting = 0;
    match->step_index = 0;
    match->first_unconfirmed_step = 0;
    match->play_stopped = 0;

    match_calls::ResetPlayState(g, match->play_state);
    // Team0 starts with the ball, in keeping with the `opening_side` of 0 set by the next call.
    match_calls::GiveTeamPossession(g, team0);

    SetRestartAndScoreFields(match);

    GuestPtr<RandomGenerator> generator = MatchGenerator();
    // From here the generator writes into this record, so the link must be cut before the match is
    // freed; DetachMatch does that. The seed is the same constant for every set-up.
    generator->mirror = match.address() + uint32_t(offsetof(Match, random_seed));
    SeedRandom(g, generator, 5);

    for (int32_t side = 0; side < 2; ++side) {
        const uint32_t team = side == 0 ? team0 : team1;
        for (int32_t position = 0; position < 10; ++position) {
            // Shared records lie in blocks of ten per side: position 3 of side 1 is entry 13.
            const int32_t entry = 10 * side + position;
            const uint32_t record64 = match_calls::GetSharedRecord64(g, entry);
            const uint32_t record28 = match_calls::GetSharedRecord28(g, entry);
            match_calls::SetTeamRosterEntry(g, team, position, record64, record28);
            // The first five positions start. The lineup stores the position within the team, not
            // the shared entry, so `lineup1[2]` is 2 although its entry is 12.
            if (position < 5) (side == 0 ? match->lineup0 : match->lineup1)[position] = position;
        }
    }

    SetRemainingFields(match);
    return match;
}
TITLE_FUNCTION(0x82092f98, InitMatch);

// Follows the pointers in the slots, session and match without testing them, so all of these must
// be in place before the call.
void RegisterMatchState(Guest& g, GuestPtr<Match> match, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), match.address(), kMatchLabel, kMatchFieldTable,
                                      kMatchFieldCount, kMatchSize);
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        RegisterPlayerSlot(g, Slot(i), store);
        match_calls::RegisterPlayerRecord(g, Slot(i)->player, store.address());
    }
    const GuestPtr<MatchSession> session = Session();
    match_calls::RegisterSessionState(g, session.address(), store.address());
    match_calls::RegisterBallFields(g, session->ball, store.address());
    match_calls::RegisterTeamRecord(g, match->team0, store.address());
    match_calls::RegisterTeamRecord(g, match->team1, store.address());
    match_calls::RegisterPlayStateFields(g, match->play_state, store.address());
    const uint32_t sink = Load32(kMatchEventSinkPointer);
    Assert(g, sink != 0);
    // Registering a missing sink would clear guest memory at address 0.
    if (sink != 0) match_calls::RegisterRecord56Fields(g, sink, store.address());
    match_calls::RegisterRosterRecord(g, store.address());
}
TITLE_FUNCTION(0x820900b8, RegisterMatchState);

void RegisterSessionRecord(Guest& g, uint32_t record, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), record, kSessionLabel, kSessionFieldTable,
                                      kSessionFieldCount, kMatchSessionRecordSize);
}
TITLE_FUNCTION(0x820c0ec0, RegisterSessionRecord);

// Also handles a set-up that failed partway, where some pointers are still 0 and reach FreeTracked
// as 0.
void ReleaseMatchBuffers(Guest& g, GuestPtr<Match> match) {
    if (const uint32_t store = match->snapshot_store) {
        // The store's own release has to come first, as it works on memory that the next line
        // frees.
        ReleaseSnapshotStore(g, GuestPtr<MatchSnapshotStore>(store));
        FreeTracked(g, store);
    }
    FreeTracked(g, match->older_checkpoint);
    FreeTracked(g, match->newer_checkpoint);
    FreeTracked(g, match->rollback_snapshot);
    // The teams and the play state have empty destructors.
    FreeTracked(g, match->team0);
    FreeTracked(g, match->team1);
    FreeTracked(g, match->play_state);
    // Cleared only after the frees have read them; a second release then finds no store and no old
    // addresses.
    ClearOwnedPointers(match);
    match->ready = 0;
    DetachMatch(match);
}
TITLE_FUNCTION(0x82093808, ReleaseMatchBuffers);

int32_t GetOpeningSide(Guest&, GuestPtr<Match> match) { return match->opening_side; }
TITLE_FUNCTION(0x820900a8, GetOpeningSide);

uint32_t ReadByteAt(Guest&, uint32_t address) { return Load8(address); }
TITLE_FUNCTION(0x820900b0, ReadByteAt);

uint32_t IsRestoreRequested(Guest& g, GuestPtr<Match> match) {
    // A refused or released match has no store and nothing to restore.
    const uint32_t store = match->snapshot_store;
    return store ? IsSnapshotRestorePending(g, GuestPtr<MatchSnapshotStore>(store)) : 0;
}
TITLE_FUNCTION(0x82090210, IsRestoreRequested);

// `rest` fills the spots' coordinates as well as the timers. Pending lineup changes are dropped
// here too, but the change lists and their counts are left to the callers.
void ClearPendingScoreState(GuestPtr<Match> match, float rest) {
    match->lineup_change_pending = 0;
    match->score_pending = 0;
    match->late_shot_pending = 0;
    match->late_shot_resolved = 0;
    for (int i = 0; i < 3; ++i) {
        match->ball_spot_after_score[i] = rest;
        match->reaction_spot[i] = rest;
    }
    match->score_delay_timer = rest;
    match->reaction_timer = rest;
    match->reaction_pending = 0;
    match->stop_timer_resets_pass = 0;
    match->stop_timer = rest;
}

}  // namespace title
