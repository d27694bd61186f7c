// The player's action state: changes of action, the rebuild after a restore,
// the queries over the action code, and a player left without a state.

#include "generated/default/sim/player_action.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace rd = title::record_data;

// Fakes of the seven operations, shared by every code's table: each records
// its slot, its state and r4, and a query slot answers what the test set.
struct ActionSlotCall {
    uint32_t slot;
    uint32_t state;
    // For slot 0 this holds the destroy flags, for slot 3 the pad input.
    uint32_t r4;
};
struct ActionFakeLog {
    std::vector<ActionSlotCall> calls;
    // Indexed by slot and returned as a full word, so a test can set bits above the low byte and
    // see whether the caller drops them.
    uint32_t answer[7] = {};
    bool fail_allocation = false;
    int allocations = 0;
    std::vector<uint32_t> freed;
};
// The fakes are plain guest functions without a fixture, so they share this one log. It lives
// across tests, which is why the fixture resets it.
ActionFakeLog& ActionLog() {
    static ActionFakeLog log;
    return log;
}
constexpr uint32_t kActionFakeBase = 0x8229f000;
// Gives each slot its own guest address, 8 bytes apart: slot 6 lies 0x30 above the base.
constexpr uint32_t ActionFake(uint32_t slot) { return kActionFakeBase + 8 * slot; }

// A guest call does not say which table slot it came through, so each slot gets its own instance
// with the number built in.
template <uint32_t Slot>
void RecordActionSlot(PPCContext& ctx, uint8_t*) {
    ActionLog().calls.push_back({Slot, uint32_t(ctx.gpr(3).u64), uint32_t(ctx.gpr(4).u64)});
    // r3 carries the state in and the answer out, so it may be overwritten only after the call is
    // logged.
    ctx.gpr(3).u64 = ActionLog().answer[Slot];
}

// Failed attempts count too, so an allocation count of 0 means none was even tried.
uint32_t CountingAlloc(Guest& g, uint32_t size) {
    ++ActionLog().allocations;
    return ActionLog().fail_allocation ? 0 : AllocTracked(g, size);
}

// Only notes the address. The block stays allocated and readable, so tests can still look at a
// state after its destroy.
void RecordingFree(Guest&, uint32_t block) { ActionLog().freed.push_back(block); }

class PlayerActionTest : public test::SimMatchWorld {
  protected:
    // The log is reset before anything is patched. Each code from first to last then gets the same
    // seven fakes in its own table, so a state's class shows in its table address and not in the
    // functions it calls.
    PlayerActionTest() {
        ActionLog() = {};
        PPCFunc* fakes[7] = {&RecordActionSlot<0>, &RecordActionSlot<1>, &RecordActionSlot<2>,
                             &RecordActionSlot<3>, &RecordActionSlot<4>, &RecordActionSlot<5>,
                             &RecordActionSlot<6>};
        for (uint32_t slot = 0; slot < 7; ++slot) Patch(ActionFake(slot), fakes[slot]);
        for (int32_t code = rd::kFirstActionCode; code <= rd::kLastActionCode; ++code) {
            for (uint32_t slot = 0; slot < 7; ++slot)
                Store32(rd::ActionTable(code) + 4 * slot, ActionFake(slot));
        }
        Patch(sim_calls::kAllocTracked, &TranslatedEntry<&CountingAlloc>);
        Patch(sim_calls::kFreeTracked, &TranslatedEntry<&RecordingFree>);
    }
    GuestPtr<Player> p() { return SlotPlayer(6); }
    std::vector<ActionSlotCall>& calls() { return ActionLog().calls; }
    // Puts the player in `code` (entry run) and forgets what that called.
    GuestPtr<PlayerActionState> Start(int32_t code) {
        // If the player already has this code, the call changes nothing and the existing state is
        // returned. The freed list and the answers are not reset here.
        SetPlayerAction(guest(), p(), code, 1);
        calls().clear();
        ActionLog().allocations = 0;
        return GuestPtr<PlayerActionState>(p()->action);
    }
};

TEST_F(PlayerActionTest, SameCodeWithEnterIsANoOp) {
    const auto state = Start(9);
    SetPlayerAction(guest(), p(), 9, 1);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(ActionLog().allocations, 0);
    EXPECT_EQ(p()->action, state.address());
}

TEST_F(PlayerActionTest, SameCodeWithoutEnterDestroysAndRecreatesWithoutEntry) {
    const auto old = Start(9);
    SetPlayerAction(guest(), p(), 9, 0);
    // The single call is the destroy of the old state; an entry would have added a call to slot 1.
    // Its r4 of 1 asks for the block to be freed as well.
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].slot, 0u);
    EXPECT_EQ(calls()[0].state, old.address());
    EXPECT_EQ(calls()[0].r4, 1u);
    EXPECT_EQ(ActionLog().allocations, 1);
    const GuestPtr<PlayerActionState> state(p()->action);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->table, rd::ActionTable(9));
    EXPECT_EQ(state->player, p().address());
}

TEST_F(PlayerActionTest, CodeZeroThenSixteenForcesTheEntryOfTheSameCode) {
    const auto old = Start(16);
    // Asking for 16 again with the entry flag would do nothing. Passing through 0 first destroys
    // the state, so the next change counts as new and runs the entry on a fresh block.
    SetPlayerAction(guest(), p(), 0, 0);
    EXPECT_EQ(p()->action, 0u);
    SetPlayerAction(guest(), p(), 16, 1);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].slot, 0u);
    EXPECT_EQ(calls()[0].state, old.address());
    EXPECT_EQ(calls()[1].slot, 1u);
    EXPECT_EQ(calls()[1].state, p()->action);
    EXPECT_EQ(GuestPtr<PlayerActionState>(p()->action)->table, 0x820014e8u);
    // One allocation for two changes: code 0 has no state to build.
    EXPECT_EQ(ActionLog().allocations, 1);
}

TEST_F(PlayerActionTest, TablesLieTwentyEightBytesApart) {
    struct Case {
        int32_t code;
        uint32_t table;
    };
    // Seven operations of 4 bytes make 28 bytes per table. Code 16 is 15 tables after code 1:
    // 0x82001344 + 15 * 28 = 0x820014e8. The literals check the result without using the helper
    // that computes it.
    for (const Case k :
         {Case{1, 0x82001344}, Case{15, 0x820014cc}, Case{16, 0x820014e8}, Case{20, 0x82001558}}) {
        SetPlayerAction(guest(), p(), k.code, 0);
        EXPECT_EQ(GuestPtr<PlayerActionState>(p()->action)->table, k.table) << k.code;
    }
}

TEST_F(PlayerActionTest, CodeOutsideTheRangeKeepsTheCodeWithoutAState) {
    const auto old = Start(3);
    // These are the values just outside 1 to 20 and a negative one. The code is stored all the
    // same, so code and state pointer can disagree, and callers have to test the pointer.
    for (int32_t code : {21, -1, 0}) {
        calls().clear();
        SetPlayerAction(guest(), p(), code, 1);
        EXPECT_EQ(int32_t(p()->action_code), code);
        EXPECT_EQ(p()->action, 0u);
        EXPECT_EQ(ActionLog().allocations, 0);
    }
    (void)old;
}

TEST_F(PlayerActionTest, FailedAllocationLeavesNoStateAndSkipsTheEntry) {
    ActionLog().fail_allocation = true;
    SetPlayerAction(guest(), p(), 5, 1);
    // The code is kept although no state exists; the entry needs a state to run on, so it is
    // skipped.
    EXPECT_EQ(int32_t(p()->action_code), 5);
    EXPECT_EQ(p()->action, 0u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(PlayerActionTest, RebuildRecreatesFromTheCodeWithoutEntry) {
    const auto old = Start(12);
    // The destroy slot holds a fake here, not the base destroy, so the block is not reused in
    // place: the old state is destroyed and a new one is made for code 12.
    RebuildPlayerAction(guest(), p());
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].slot, 0u);
    EXPECT_EQ(calls()[0].state, old.address());
    EXPECT_EQ(GuestPtr<PlayerActionState>(p()->action)->table, rd::ActionTable(12));
}

TEST_F(PlayerActionTest, QueriesOverTheActionCode) {
    using Query = uint32_t (*)(Guest&, GuestPtr<Player>);
    struct Case {
        const char* name;
        Query query;
        int32_t code;
        uint32_t slot6_answer;
        uint32_t expected;
        bool asks_slot6;
    };
    // Some codes are settled by the number alone, others by slot 6 of the state. Only the low byte
    // of that answer counts and it is reduced to 0 or 1: 0x40 gives 1, 0x100 gives 0. For 18 the
    // fake would say 1, but the 6 to 17 test never asks it. The 17 to 20 query answers 1 for a
    // code outside its range.
    const Case cases[] = {
        {"15 is 15", &IsActionCode15, 15, 0, 1, false},
        {"14 is not 15", &IsActionCode15, 14, 0, 0, false},
        {"17", &IsActionCode17, 17, 0, 1, false},
        {"14 or 15", &IsActionCode14Or15, 14, 0, 1, false},
        {"16 not 14 or 15", &IsActionCode14Or15, 16, 0, 0, false},
        {"6 to 17: 6", &TestActionCodes6To17, 6, 0, 1, false},
        {"6 to 17: 17", &TestActionCodes6To17, 17, 0, 1, false},
        {"6 to 17: 18", &TestActionCodes6To17, 18, 1, 0, false},
        {"6 to 17: 16 asks", &TestActionCodes6To17, 16, 0x40, 1, true},
        {"6 to 17: 16 asks no", &TestActionCodes6To17, 16, 0x100, 0, true},
        {"17 to 20: 1", &QueryActionCodes17To20, 1, 0, 1, false},
        {"17 to 20: 19", &QueryActionCodes17To20, 19, 0, 0, true},
        {"17 to 20: 20", &QueryActionCodes17To20, 20, 2, 1, true},
        {"of player", &QueryActionOfPlayer, 4, 3, 1, true},
    };
    for (const Case& k : cases) {
        Start(k.code);
        ActionLog().answer[6] = k.slot6_answer;
        EXPECT_EQ(k.query(guest(), p()), k.expected) << k.name;
        // Start has emptied the log, so a call found here comes from the query itself.
        EXPECT_EQ(!calls().empty(), k.asks_slot6) << k.name;
        if (!calls().empty()) {
            EXPECT_EQ(calls()[0].slot, 6u) << k.name;
        }
    }
}

TEST_F(PlayerActionTest, BallReceiverAnswersOneWithoutAskingItsState) {
    Start(5);
    ActionLog().answer[5] = 0;
    // Slot 6 is this player. The 0 set for slot 5 shows that the 1 comes from being the receiver
    // and not from the state.
    ball()->receiver_slot = 6;
    EXPECT_EQ(QueryActionUnlessBallTarget(guest(), p()), 1u);
    EXPECT_TRUE(calls().empty());
    ball()->receiver_slot = 2;
    // Only the low byte is used, and 0x201 has 1 there.
    ActionLog().answer[5] = 0x201;
    EXPECT_EQ(QueryActionUnlessBallTarget(guest(), p()), 1u);  // the byte of slot 5
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].slot, 5u);
}

TEST_F(PlayerActionTest, DispatchKeepsTheOtherRegisters) {
    const auto state = Start(7);
    ActionLog().answer[4] = 0x1ff;
    // r4 is set by hand and not passed as an argument. It has to reach the operation unchanged, so
    // the dispatch may not use r4 for its own work.
    ctx().gpr(4).u64 = 0x1234;
    // The low byte comes back as it is, 0xff from 0x1ff, and is not reduced to 0 or 1 as in the
    // queries.
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82096d60, p().address()), 0xffu);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].slot, 4u);
    EXPECT_EQ(calls()[0].state, state.address());
    EXPECT_EQ(calls()[0].r4, 0x1234u);
}

TEST_F(PlayerActionTest, StepOperationsPassThePadInput) {
    const auto state = Start(2);
    StepPlayerAction(guest(), p());
    // The pad word travels as r4 into slot 3, while the plain step goes through slot 2.
    StepPlayerActionWithPad(guest(), p(), 0x40001010);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].slot, 2u);
    EXPECT_EQ(calls()[1].slot, 3u);
    EXPECT_EQ(calls()[1].state, state.address());
    EXPECT_EQ(calls()[1].r4, 0x40001010u);
}

// A player without a state (code outside 1..20, or a failed allocation)
// answers 0 to every dispatch and query and calls nothing.
TEST_F(PlayerActionTest, PlayerWithoutAStateAnswersZeroAndCallsNothing) {
    for (int32_t code : {16, 18, 21}) {
        // Codes 16 and 18 lose their state to the failed allocation. For 21 allocation would work,
        // but the code has no table, so the pointer is null for a different reason.
        ActionLog().fail_allocation = code != 21;
        SetPlayerAction(guest(), p(), code, 1);
        ASSERT_EQ(p()->action, 0u);
        // The fakes would answer 1, so a 0 below cannot have come from one of them.
        ActionLog().answer[4] = ActionLog().answer[5] = ActionLog().answer[6] = 1;
        EXPECT_EQ(DispatchRecordCallback(guest(), p()), 0u) << code;
        EXPECT_EQ(QueryActionOfPlayer(guest(), p()), 0u) << code;
        EXPECT_EQ(QueryActionUnlessBallTarget(guest(), p()), 0u) << code;
        EXPECT_EQ(TestActionCodes6To17(guest(), p()), 0u) << code;
        // Code 18 would have to ask its state and so gets 0. Codes 16 and 21 lie outside the range
        // and get 1 from the number alone, with or without a state.
        EXPECT_EQ(QueryActionCodes17To20(guest(), p()), code == 18 ? 0u : 1u) << code;
        StepPlayerAction(guest(), p());
        StepPlayerActionWithPad(guest(), p(), 0x40001010);
        RebuildPlayerAction(guest(), p());  // nothing to destroy
        EXPECT_TRUE(calls().empty()) << code;
    }
}

}  // namespace

namespace {

TEST_F(PlayerActionTest, ReleasingThePlayersObjectsDestroysTheStateAndFreesTheController) {
    const auto state = Start(11);
    ReleasePlayerObjects(guest(), p());
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].slot, 0u);
    EXPECT_EQ(calls()[0].state, state.address());
    EXPECT_EQ(calls()[0].r4, 1u);
    // The state's block is absent from the list because slot 0 is a fake that frees nothing. The
    // controller word is read after the release, so this also expects the release to leave that
    // word in place.
    EXPECT_EQ(ActionLog().freed, (std::vector<uint32_t>{p()->controller}));
}

TEST_F(PlayerActionTest, BaseDestroyFreesOnlyWithBitZero) {
    const auto state = Start(4);
    // Flag 2 has bit zero clear: the table is set back to the base one and the state returned, but
    // the block is kept. With flag 1 it is freed too.
    EXPECT_EQ(DestroyActionStateBase(guest(), state, 2), state.address());
    EXPECT_EQ(state->table, rd::kActionBaseTable);
    EXPECT_TRUE(ActionLog().freed.empty());
    DestroyActionStateBase(guest(), state, 1);
    EXPECT_EQ(ActionLog().freed, (std::vector<uint32_t>{state.address()}));
}

}  // namespace

namespace {

// A rollback rebuilds every player's state. Where the state's class destroys
// with the base destroy (every class of the title), a live block that holds
// this player's state is given its code's table in place: the bytes a free and
// a fresh allocation would leave, without either.
TEST_F(PlayerActionTest, RebuildReusesALiveStateOfThePlayerWithoutAllocating) {
    struct Case {
        const char* name;
        int32_t live_code;  // the class the block holds
        bool freed;         // the live run freed the block since
        bool other_player;  // the block holds another player's state
        // True when the rebuild has to keep the block, which needs it to be live and to belong to
        // this player. A different class does not prevent it.
        bool reused;
    };
    const Case cases[] = {
        {"same class", 4, false, false, true},
        {"class changed since the save", 9, false, false, true},
        {"block freed since the save", 4, true, false, false},
        {"block of another player", 4, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t code : {4, 9})
            Store32(rd::ActionTable(code) + 4 * rd::kDestroyAction,
                    GuestAddressOf<&DestroyActionStateBase>());
        // From the third case on the player already has code 4, so this returns the block left by
        // the case before and only clears the counters.
        const auto state = Start(c.live_code);
        if (c.other_player) state->player = SlotPlayer(1).address();
        // Goes to the heap directly. The patched free only notes the address and would leave the
        // block live, so the rebuild could not tell it was gone.
        if (c.freed) crt::Free(state.address());
        // Written straight to the field, because SetPlayerAction would replace the state. In the
        // second case the code now says 4 while the block still carries the table of 9.
        p()->action_code = 4;  // what the restore brought back

        RebuildPlayerAction(guest(), p());

        EXPECT_EQ(ActionLog().allocations, c.reused ? 0 : 1);
        // A freed block may well come back from the allocator.
        if (!c.freed) EXPECT_EQ(p()->action == state.address(), c.reused);
        const GuestPtr<PlayerActionState> now(p()->action);
        EXPECT_EQ(now->table, rd::ActionTable(4));
        EXPECT_EQ(now->player, p().address());
        // The two words are combined with OR, so the result is 0 only if both are 0, whether the
        // block was reused or new.
        EXPECT_EQ(Load32(now.address() + 8) | Load32(now.address() + 12), 0u) << "the rest stays zero";
        // The base destroy is not logged, so any call here would be an entry or another operation
        // run by mistake.
        EXPECT_TRUE(calls().empty()) << "no entry runs";
    }
}

}  // namespace
