// The match set-up: pads handed out from the side words, every record
// registered in its place, the initial field values, the random generator
// bound to the match, and a set-up or release that leaves nothing behind
// whatever fails.

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "tests/match/match_world.h"

namespace {

using namespace title;
using test::MatchLog;

// Runs the real set-up and release against the small world that MatchWorld builds, and adds
// helpers to reach what a match owns.
class MatchSetupTest : public test::MatchWorld {
  protected:
    // Lives at a fixed guest address and not inside a match, so it outlasts the matches bound to
    // it. That is why a release has to take its mirror pointer away.
    GuestPtr<RandomGenerator> generator{kMatchRandomState};
    // The guest address that the generator's mirror holds while it is bound to this match.
    uint32_t SeedAddress(GuestPtr<Match> match) {
        return match.address() + uint32_t(offsetof(Match, random_seed));
    }
    GuestPtr<MatchSnapshotStore> Store(GuestPtr<Match> match) {
        return GuestPtr<MatchSnapshotStore>(match->snapshot_store);
    }
    // The order matters: the release finds the buffers through links kept in the match record, so
    // the record has to be freed last. The release itself does not free the record.
    void ReleaseAndFree(GuestPtr<Match> match) {
        ReleaseMatchBuffers(guest(), match);
        FreeTracked(guest(), match.address());
    }
};

// One pair of pad side words with the expected result: the slot each pad drives and the number of
// pads counted for each team.
struct MatchPadCase {
    int32_t pad0_side;
    int32_t pad1_side;
    int pad0_slot;  // -1: pad 0 drives nobody
    int pad1_slot;
    int32_t count0;
    int32_t count1;
};

TEST_F(MatchSetupTest, PadSideWordsDecideWhichSlotsThePadsDrive) {
    // Slots 0 to 4 belong to side 0 and 5 to 9 to side 1, and a pad takes the first slot of its
    // side that is still free. With sides 1 and 0, pad 0 gets slot 5 and pad 1 gets slot 0; with
    // both on side 1 they get 5 and 6. A side word other than 0 or 1, such as -1 or 7, gives the
    // pad no slot and adds to neither count.
    const MatchPadCase cases[] = {
        {0, 0, 0, 1, 2, 0},   {1, 0, 5, 0, 1, 1},   {1, 1, 5, 6, 0, 2},  {-1, -1, -1, -1, 0, 0},
        {-1, 0, -1, 0, 1, 0}, {-1, 1, -1, 5, 0, 1}, {0, 7, 0, -1, 1, 0}, {0, 1, 0, 5, 1, 1},
    };
    // The slots are built once and shared by all the cases, so each set-up also has to clear the
    // pad numbers the case before it left in the players and controllers.
    BuildSlots();
    for (const MatchPadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad sides " << c.pad0_side << ", " << c.pad1_side);
        SetPadSides(c.pad0_side, c.pad1_side);
        GuestPtr<Match> match = InitMatch(guest(), NewMatchRecord(), 0);
        ASSERT_EQ(match->ready, 1);
        for (int i = 0; i < kPlayerSlotCount; ++i) {
            // A pad slot of -1 matches no index, so that pad's number is expected nowhere.
            const int32_t expected = i == c.pad0_slot ? 0 : i == c.pad1_slot ? 1 : -1;
            EXPECT_EQ(int32_t(SlotPlayer(i)->pad), expected) << "slot " << i;
            EXPECT_EQ(int32_t(SlotController(i)->pad), expected) << "slot " << i;
        }
        EXPECT_EQ(int32_t(TeamOf(match, 0)->pad_count), c.count0);
        EXPECT_EQ(int32_t(TeamOf(match, 1)->pad_count), c.count1);
        ReleaseAndFree(match);
    }
}

TEST_F(MatchSetupTest, RegistersEveryRecordInOrderAndSizesTheBuffersFromTheStore) {
    // Has to come before InitMatch. The recorder passes each registration on to the real function,
    // so the store's total size is still worked out from real records.
    RecordRegistrations();
    BuildSlots();
    MatchLog().allocation_sizes.clear();
    GuestPtr<Match> match = InitMatch(guest(), NewMatchRecord(), 0);
    ASSERT_EQ(match->ready, 1);
    // The field tables cover their records: registration reported no gap.
    EXPECT_EQ(ReportCount(), 0u);

    // Pairs each record's address with its declared size, in the order of registration. The three
    // records of a slot follow one another before the next slot begins.
    std::vector<test::RecordedRegistration> expected = {{match.address(), 420}};
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        expected.push_back({uint32_t(Slot(i)->state), 60});
        expected.push_back({SlotPlayer(i).address(), 192});
        expected.push_back({SlotController(i).address(), 388});
    }
    expected.push_back({ball_state, 64});
    expected.push_back({ball, 80});
    expected.push_back({uint32_t(match->team0), 280});
    expected.push_back({uint32_t(match->team1), 280});
    expected.push_back({uint32_t(match->play_state), 236});
    expected.push_back({sink, 56});
    expected.push_back({roster_block, 1852});
    const auto& got = MatchLog().registrations;
    // One match, three records for each of ten slots, and seven shared records make 38. This must
    // stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(got.size(), 38u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].record, expected[i].record) << "registration " << i;
        EXPECT_EQ(got[i].declared_size, expected[i].declared_size) << "registration " << i;
    }

    // The last three allocations are the checkpoint and rollback buffers.
    const uint32_t total = Store(match)->total_size;
    const auto& sizes = MatchLog().allocation_sizes;
    // Guards the subtractions below: the sizes are unsigned, so with fewer than three entries the
    // index would wrap to a huge number.
    ASSERT_GE(sizes.size(), 3u);
    // Each of the three buffers holds one whole snapshot, so each is as large as the store's
    // total.
    EXPECT_EQ(sizes[sizes.size() - 3], total);
    EXPECT_EQ(sizes[sizes.size() - 2], total);
    EXPECT_EQ(sizes[sizes.size() - 1], total);
    EXPECT_NE(match->older_checkpoint, 0u);
    EXPECT_NE(match->newer_checkpoint, 0u);
    EXPECT_NE(match->rollback_snapshot, 0u);
    ReleaseAndFree(match);
}

// The match record is filled with 0xA5 before the set-up, so a field the set-up leaves out shows
// up as garbage and not as a lucky zero.
TEST_F(MatchSetupTest, FieldsTakeTheirInitialValues) {
    GuestPtr<Match> match = SetUpMatch();
    // The expected values are loaded from the same guest constants as the program uses, so this
    // test follows them if they change.
    const float rest = LoadF32(match_data::kTimerRest);
    const float one = LoadF32(match_data::kFloatOne);
    const float flip = LoadF32(match_data::kFlipFactor);
    ASSERT_EQ(match->ready, 1);
    EXPECT_EQ(float(match->step_balance), rest);
    EXPECT_EQ(match->clock_reset_pending, 1);
    EXPECT_EQ(match->resimulating, 0);
    EXPECT_EQ(match->predicting, 0);
    EXPECT_EQ(int32_t(match->step_index), 0);
    EXPECT_EQ(int32_t(match->first_unconfirmed_step), 0);
    EXPECT_EQ(match->byte24, 0);
    EXPECT_EQ(match->first_checkpoint, 1);
    EXPECT_EQ(int32_t(match->next_self_check_step), 99);
    EXPECT_EQ(float(match->elapsed_time), rest);
    EXPECT_EQ(float(match->attack_direction), one);
    EXPECT_EQ(float(match->defend_direction), flip);
    // A fresh match has play running and the HUD timer unarmed. A restart sets both, so the two
    // sets of starting values are not interchangeable.
    EXPECT_EQ(match->play_stopped, 0);
    EXPECT_EQ(int32_t(match->opening_side), 0);
    EXPECT_EQ(int32_t(match->attempt_slot), 0);
    EXPECT_EQ(int32_t(match->attempts_left), 0);
    EXPECT_EQ(match->lineup_change_pending, 0);
    EXPECT_EQ(match->score_pending, 0);
    EXPECT_EQ(match->late_shot_pending, 0);
    EXPECT_EQ(match->late_shot_resolved, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(float(match->ball_spot_after_score[i]), rest);
        EXPECT_EQ(float(match->reaction_spot[i]), rest);
    }
    EXPECT_EQ(float(match->score_delay_timer), rest);
    EXPECT_EQ(float(match->reaction_timer), rest);
    EXPECT_EQ(match->reaction_pending, 0);
    EXPECT_EQ(match->possession_clock_shown, 1);
    EXPECT_EQ(float(match->momentum), rest);
    EXPECT_EQ(float(match->momentum_hold_timer), rest);
    EXPECT_EQ(int32_t(match->selected_slot), -1);
    EXPECT_EQ(int32_t(match->selected_pad), -1);
    EXPECT_EQ(match->selection_active, 0);
    for (int i = 0; i < 5; ++i) {
        // Both lineups count from 0 to 4 within their own team; side 1 does not start at 5 as its
        // slots do.
        EXPECT_EQ(int32_t(match->lineup0[i]), i);
        EXPECT_EQ(int32_t(match->lineup1[i]), i);
        EXPECT_EQ(int32_t(match->incoming0[i]), 0);
        EXPECT_EQ(int32_t(match->incoming1[i]), 0);
        EXPECT_EQ(int32_t(match->outgoing0[i]), 0);
        EXPECT_EQ(int32_t(match->outgoing1[i]), 0);
    }
    EXPECT_EQ(int32_t(match->lineup_change_count0), 0);
    EXPECT_EQ(int32_t(match->lineup_change_count1), 0);
    EXPECT_EQ(int32_t(match->stop_reason), 0);
    // Side 0 is a real side, so "no side" has to be -1.
    EXPECT_EQ(int32_t(match->stop_side), -1);
    EXPECT_EQ(int32_t(match->stop_value), -1);
    EXPECT_EQ(match->possession_change_cued, 0);
    EXPECT_EQ(float(match->since_possession_change), rest);
    EXPECT_EQ(match->last_event_code, 0);
    EXPECT_EQ(match->step_gate, 0);
    EXPECT_EQ(match->overlay_timer_armed, 0);
    EXPECT_EQ(float(match->overlay_timer), rest);
    EXPECT_EQ(match->hud_timer_armed, 0);
    EXPECT_EQ(float(match->hud_timer), rest);
    EXPECT_EQ(match->stop_timer_resets_pass, 0);
    EXPECT_EQ(float(match->stop_timer), rest);
    EXPECT_EQ(float(match->last_attack_direction), rest);
    EXPECT_EQ(match->live_step, 1);
    EXPECT_EQ(match->waiting_for_peer, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(int32_t(match->words384[i]), 0);
    EXPECT_EQ(match->peer_release_enabled, 0);
    EXPECT_EQ(float(match->allowance_raise_timer), LoadF32(match_data::kAllowanceRaiseStart));
    EXPECT_EQ(int32_t(match->prediction_allowance), 1);
    EXPECT_EQ(float(match->allowance_lower_timer), rest);
    EXPECT_EQ(match->pad_button_flags[0], 0);
    EXPECT_EQ(match->pad_button_flags[1], 0);
    EXPECT_EQ(float(match->back_half_timer), rest);

    EXPECT_EQ(Load32(kCurrentMatch), match.address());
    // Agrees with the opening side of 0 checked above: side 0 starts with the ball.
    EXPECT_EQ(TeamOf(match, 0)->has_possession, 1);
    EXPECT_EQ(TeamOf(match, 1)->has_possession, 0);
    EXPECT_EQ(uint32_t(TeamOf(match, 0)->opponent), uint32_t(match->team1));
    EXPECT_EQ(int32_t(GuestPtr<Ball>(ball)->holder_slot), -1);
    EXPECT_EQ(MatchLog().roster_resets, kRosterEntryCount);
    // Every roster entry is bound to its side's team.
    EXPECT_EQ(uint32_t(TeamOf(match, 1)->roster_records64[9]), roster_block + 64 * 19);
    // The 28-byte records begin after twenty 64-byte ones, and 20 * 64 = 1280. Side 1's entry 9 is
    // entry 19 of the whole block, ten past side 0's.
    EXPECT_EQ(uint32_t(TeamOf(match, 0)->roster_records28[0]), roster_block + 1280);
}

// The generator keeps its state in its own record and copies it to the match through the mirror
// address. Since the seed is a field of the match, a snapshot can carry it.
TEST_F(MatchSetupTest, TheGeneratorMirrorsTheMatchSeed) {
    GuestPtr<Match> match = SetUpMatch();
    EXPECT_EQ(uint32_t(match->random_seed), 5u);
    EXPECT_EQ(uint32_t(generator->state), 5u);
    EXPECT_EQ(uint32_t(generator->mirror), SeedAddress(match));
    // A draw returns the new state, so the result, the generator's state and the match's seed must
    // all be 54 afterwards.
    EXPECT_EQ(NextRandom(guest(), generator), 54u);
    EXPECT_EQ(uint32_t(generator->state), 54u);
    EXPECT_EQ(uint32_t(match->random_seed), 54u);
}

// Saves a fresh match, changes seven fields and restores. The step index, the seed and the stop
// reason must go back, while the other four must keep their new values because a restore has to
// leave them out.
TEST_F(MatchSetupTest, ARestoreRewindsTheRulesButNotTheDriverBookkeeping) {
    GuestPtr<Match> match = SetUpMatch();
    GuestPtr<MatchSnapshotStore> store = Store(match);
    SaveMatchSnapshot(guest(), store, match->rollback_snapshot);
    match->step_index = 40;
    match->random_seed = 777;
    match->stop_reason = 2;
    match->step_balance = 0.5f;
    match->first_unconfirmed_step = 38;
    match->prediction_allowance = 3;
    match->pad_button_flags[1] = 1;
    RestoreMatchSnapshot(guest(), store, match->rollback_snapshot);
    EXPECT_EQ(int32_t(match->step_index), 0);
    EXPECT_EQ(uint32_t(match->random_seed), 5u);
    EXPECT_EQ(int32_t(match->stop_reason), 0);
    // From here to the pad button flag, the values are the ones written after the save, not the
    // ones in the snapshot.
    EXPECT_EQ(float(match->step_balance), 0.5f);
    EXPECT_EQ(int32_t(match->first_unconfirmed_step), 38);
    EXPECT_EQ(int32_t(match->prediction_allowance), 3);
    EXPECT_EQ(match->pad_button_flags[1], 1);
    // The owned records stay where they are.
    EXPECT_NE(match->team0, 0u);
    EXPECT_NE(match->play_state, 0u);
}

TEST_F(MatchSetupTest, ReleaseLeavesNoBlockAndNothingPointingAtTheMatch) {
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "snapshot mode " << mode);
        BuildSlots();
        GuestPtr<Match> match = NewMatchRecord();
        // Measured once the slots and the match record exist, so the difference is just what
        // InitMatch allocates. Coming back to this number means the release freed all of that and
        // left the record to its caller.
        const uint32_t before = heap().bytes_in_use();
        InitMatch(guest(), match, mode);
        ASSERT_EQ(match->ready, 1);
        ReleaseMatchBuffers(guest(), match);
        EXPECT_EQ(heap().bytes_in_use(), before);
        EXPECT_EQ(match->snapshot_store, 0u);
        EXPECT_EQ(match->older_checkpoint, 0u);
        EXPECT_EQ(match->newer_checkpoint, 0u);
        EXPECT_EQ(match->rollback_snapshot, 0u);
        EXPECT_EQ(match->team0, 0u);
        EXPECT_EQ(match->team1, 0u);
        EXPECT_EQ(match->play_state, 0u);
        EXPECT_EQ(match->ready, 0);
        // Both the global match pointer and the generator's mirror must be gone before the record
        // is freed, or a later draw would write its seed into freed memory.
        EXPECT_EQ(Load32(kCurrentMatch), 0u);
        EXPECT_EQ(uint32_t(generator->mirror), 0u);
        FreeTracked(guest(), match.address());
        // A draw after the free touches only the generator.
        NextRandom(guest(), generator);
        EXPECT_EQ(IsRestoreRequested(guest(), match), 0u);
    }
}

// The second set-up takes over the global pointer and the generator while the first match still
// exists. Releasing the first may clear them only if they still point at it, and here they do not.
TEST_F(MatchSetupTest, ReleaseLeavesAnotherMatchAttached) {
    GuestPtr<Match> first = SetUpMatch();
    GuestPtr<Match> second = InitMatch(guest(), NewMatchRecord(), 0);
    ReleaseAndFree(first);
    EXPECT_EQ(Load32(kCurrentMatch), second.address());
    EXPECT_EQ(uint32_t(generator->mirror), SeedAddress(second));
}

// A set-up whose n-th allocation fails, for every n: no crash, a report, a
// match that does not start and owns nothing, and nothing left pointing at it.
TEST_F(MatchSetupTest, ASetUpWhoseAllocationFailsIsRefusedCleanly) {
    // A run without failures counts the allocations. It builds the slots first, just as each
    // failing run does, so number n means the same allocation in both.
    BuildSlots();
    InitMatch(guest(), NewMatchRecord(), 0);
    const size_t allocations = MatchLog().allocation_sizes.size();
    ASSERT_GT(allocations, 30u);

    for (uint32_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
        // Clears what the counting run left attached, so the checks after InitMatch are about this
        // run alone.
        Store32(kCurrentMatch, 0);
        generator->mirror = 0;
        MatchLog().allocation_sizes.clear();
        MatchLog().fail_allocation = n;
        ClearReports();
        // BuildSlots ends by clearing the reports, so the report expected below has to come from
        // InitMatch, even when the failed allocation belonged to a slot.
        BuildSlots();
        GuestPtr<Match> match = NewMatchRecord();
        const uint32_t before = heap().bytes_in_use();
        InitMatch(guest(), match, 0);
        EXPECT_EQ(match->ready, 0);
        EXPECT_GT(ReportCount(), 0u);
        EXPECT_NE(Load32(kCurrentMatch), match.address());
        EXPECT_NE(uint32_t(generator->mirror), SeedAddress(match));
        EXPECT_EQ(IsRestoreRequested(guest(), match), 0u);
        // A refused match is still handed to the release, which must cope with one that was only
        // partly built and bring the heap back to its earlier level.
        ReleaseMatchBuffers(guest(), match);
        EXPECT_EQ(heap().bytes_in_use(), before);
        FreeTracked(guest(), match.address());
    }
    // Zero turns the failures off. The set-up that follows must succeed, which shows that the
    // refused ones left nothing behind to block it.
    MatchLog().fail_allocation = 0;
    BuildSlots();
    EXPECT_EQ(InitMatch(guest(), NewMatchRecord(), 0)->ready, 1);
}

TEST_F(MatchSetupTest, ASetUpWithoutItsRecordsIsRefusedBeforeItAllocates) {
    // Names a guest word that holds a pointer the set-up needs; the test takes it away by writing
    // 0 there.
    struct Missing {
        const char* what;
        uint32_t address;
    };
    BuildSlots();
    // The entry for slot 3 is 12 bytes into the pointer table, at 4 bytes per pointer. The other
    // addresses are found by following the live records, so the slots must be built first.
    const Missing cases[] = {
        {"slot 3", kTitleAppSlotPointers + 12},
        {"slot 8's player", Slot(8).address() + uint32_t(offsetof(PlayerSlot, player))},
        {"slot 2's controller", SlotPlayer(2).address() + uint32_t(offsetof(Player, controller))},
        {"slot 0's state", Slot(0).address() + uint32_t(offsetof(PlayerSlot, state))},
        {"match session", kTitleAppMatchSession},
        {"ball", session + uint32_t(offsetof(MatchSession, ball))},
        {"ball state", session + uint32_t(offsetof(MatchSession, ball_state))},
        {"event sink", kMatchEventSinkPointer},
        {"roster block", kRosterBlockPointer},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer is put back at the end of the loop, so each case lacks one record and no
        // more.
        const uint32_t kept = Load32(c.address);
        Store32(c.address, 0);
        ClearReports();
        MatchLog().allocation_sizes.clear();
        GuestPtr<Match> match = InitMatch(guest(), NewMatchRecord(), 0);
        EXPECT_EQ(match->ready, 0);
        // Exactly one report, so the set-up stops at the first missing record and does not go on
        // to complain about others.
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_TRUE(MatchLog().allocation_sizes.empty());
        // The record came filled with 0xA5, so a zero here means the refusal itself cleared the
        // link. The release below is given this record and would otherwise find garbage in it.
        EXPECT_EQ(match->team0, 0u);
        EXPECT_EQ(match->snapshot_store, 0u);
        ReleaseMatchBuffers(guest(), match);
        Store32(c.address, kept);
    }
}

}  // namespace
