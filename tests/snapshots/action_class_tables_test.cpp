// The authored action classes: a walk of the tables, the forwarders that go
// through an object's own table, and a run of every class over a small match.

#include "generated/default/snapshots/action_class_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/snapshots/action_forwarders.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/ball_handler_state.h"
#include "generated/default/snapshots/ball_holder_step.h"
#include "generated/default/snapshots/direct_target_methods.h"
#include "generated/default/snapshots/hold_release_methods.h"
#include "generated/default/snapshots/play_phase_methods.h"
#include "generated/default/snapshots/timed_action.h"
#include "generated/default/snapshots/wander_follow.h"
#include "generated/default/snapshots/waypoint_pursuit_methods.h"
#include "generated/default/snapshots/waypoint_setup_methods.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace rd = title::record_data;

// The base table goes in front of the per-code ones, so each walk over this list also checks the
// class that no action code selects. Both ends of the code range count, hence the `<=`. A code
// added by moving kLastCode joins every table walk by itself.
std::vector<uint32_t> AllTables() {
    std::vector<uint32_t> tables{rd::kActionBaseTable};
    for (int32_t code = action_classes::kFirstCode; code <= action_classes::kLastCode; ++code)
        tables.push_back(rd::ActionTable(code));
    return tables;
}

class ActionClassTablesTest : public test::GuestFixture {
  protected:
    // A table is a row of 4-byte guest addresses, one per slot, so slot 3 is the word at table +
    // 12.
    uint32_t Entry(uint32_t table, uint32_t slot) { return Load32(table + 4 * slot); }
    // The function registry is asked for the address; a null answer means that a guest call
    // through this table word would have nothing to run.
    bool Resolves(uint32_t address) { return tern::runtime::FindFunction(address) != nullptr; }
};

// Non-fatal checks are used throughout, so one run lists every bad slot of every table and not
// just the first.
TEST_F(ActionClassTablesTest, EverySlotResolvesAndSlotZeroIsTheBaseDestroy) {
    for (const uint32_t table : AllTables()) {
        EXPECT_EQ(Entry(table, 0), GuestAddressOf<&DestroyActionStateBase>()) << std::hex << table;
        for (uint32_t slot = 0; slot < action_classes::kSlots; ++slot)
            EXPECT_TRUE(Resolves(Entry(table, slot))) << std::hex << table << " slot " << slot;
    }
}

// The sets are kept by hand, and a method found in none of them passes unchecked, so a new method
// has to be added to the set that fits its signature. Slot 0 is left out because the test above
// pins it.
TEST_F(ActionClassTablesTest, MethodsSitOnlyInTheSlotsTheirSignatureServes) {
    const std::set<uint32_t> pad_methods = {GuestAddressOf<&StepWithPadAsserted>(),
                                            GuestAddressOf<&PadActionUpdate>(),
                                            GuestAddressOf<&PadActionUpdateThenStep>(),
                                            GuestAddressOf<&StepTimedActionWithPad>(),
                                            GuestAddressOf<&HoldPadStep>(),
                                            GuestAddressOf<&PlayPhasePadStep>()};
    // Methods that answer a truth value.
    const std::set<uint32_t> queries = {GuestAddressOf<&IsWaypointReached>(),
                                        GuestAddressOf<&ActionStateAnswerYes>()};
    // Methods with no result may not answer a query.
    const std::set<uint32_t> no_result = {GuestAddressOf<&ClearWanderCounters>(),
                                          GuestAddressOf<&StepWander>(),
                                          GuestAddressOf<&InitBallSideFollow>(),
                                          GuestAddressOf<&StepBallSideFollow>(),
                                          GuestAddressOf<&StartActionTimer>(),
                                          GuestAddressOf<&StepTimedAction>(),
                                          GuestAddressOf<&StepBallHolder>(),
                                          GuestAddressOf<&ResetBallHolderMoveTimer>(),
                                          GuestAddressOf<&EnterBallHandlerState>(),
                                          GuestAddressOf<&StepBallHandlerState>(),
                                          GuestAddressOf<&ClearRoutineTimer>(),
                                          GuestAddressOf<&TargetMatchReferencePoint>(),
                                          GuestAddressOf<&HoldAndReleaseStep>(),
                                          GuestAddressOf<&CatchBallStep>(),
                                          GuestAddressOf<&EnterActionControllerState3>(),
                                          GuestAddressOf<&ClearHoldTargetReached>(),
                                          GuestAddressOf<&TargetSelectedPadPlayer>(),
                                          GuestAddressOf<&TargetBallPosition>(),
                                          GuestAddressOf<&TargetOwnPosition>(),
                                          GuestAddressOf<&TargetRandomAttackPoint>(),
                                          GuestAddressOf<&ChaseBallStep>(),
                                          GuestAddressOf<&SetSidelineWaypoint>(),
                                          GuestAddressOf<&SetBandWaypoint>(),
                                          GuestAddressOf<&SetFormationWaypoint>(),
                                          GuestAddressOf<&SetRandomWaypoint>(),
                                          GuestAddressOf<&PursueSidelineWaypoint>(),
                                          GuestAddressOf<&PursueBandWaypoint>(),
                                          GuestAddressOf<&PursueWaypointOrFlag>(),
                                          GuestAddressOf<&PursueWaypoint>(),
                                          GuestAddressOf<&PursueOpenSpot>(),
                                          GuestAddressOf<&PlayPhaseStep>(),
                                          GuestAddressOf<&ResumeOnBallRelease>(),
                                          GuestAddressOf<&ResumeOnOpenPlay>()};
    for (const uint32_t table : AllTables()) {
        for (uint32_t slot = 1; slot < action_classes::kSlots; ++slot) {
            const uint32_t entry = Entry(table, slot);
            if (pad_methods.count(entry)) {
                EXPECT_EQ(slot, 3u) << std::hex << table;
            }
            // A caller of a query reads the answer from the result register, and a method without
            // a result leaves nothing meaningful there. Such methods are therefore held to slots 1
            // to 3, and the truth-value methods to slot 5 and up; slot 4 is open to neither set.
            if (no_result.count(entry)) {
                EXPECT_LT(slot, 4u) << std::hex << table;
            }
            if (queries.count(entry)) {
                EXPECT_GE(slot, 5u) << std::hex << table;
            }
        }
    }
}

// Starts at each slot in turn and follows the calls inside one table until an entry that forwards
// nowhere. With StepWithPadAsserted in slot 3 and a plain step in slot 2, the walk sees 3, then 2,
// and stops. With ForwardToStep itself in slot 2 it would come back to 2, which at run time is a
// call that never ends.
TEST_F(ActionClassTablesTest, NoForwarderReachesItself) {
    // Where each forwarder hands the call on within the same table.
    const std::map<uint32_t, uint32_t> forwards = {
        {GuestAddressOf<&ForwardToStep>(), rd::kStepAction},
        {GuestAddressOf<&ForwardToEnter>(), rd::kEnterAction},
        {GuestAddressOf<&StepWithPadAsserted>(), rd::kStepAction},
        {GuestAddressOf<&PadActionUpdateThenStep>(), rd::kStepAction},
        {GuestAddressOf<&StepTimedAction>(), rd::kEnterAction},
        {GuestAddressOf<&StepTimedActionWithPad>(), rd::kEnterAction},
        {GuestAddressOf<&HoldPadStep>(), rd::kStepAction},
    };
    for (const uint32_t table : AllTables()) {
        for (uint32_t slot = 0; slot < action_classes::kSlots; ++slot) {
            std::set<uint32_t> seen;
            uint32_t at = slot;
            while (true) {
                // The failed insert is also what bounds the loop: the fatal assertion leaves the
                // test at the first slot seen twice, so a cycle cannot hang the walk.
                ASSERT_TRUE(seen.insert(at).second) << std::hex << table << " slot " << slot << " loops";
                const auto next = forwards.find(Entry(table, at));
                if (next == forwards.end()) break;
                at = next->second;
            }
        }
    }
}

// A step method relies on owner fields that its partner sets on entry, so a table that mixes pairs
// would step on fields left by another action. The check runs from step to enter only: a table may
// use one of these enter methods with some other step.
TEST_F(ActionClassTablesTest, MethodsThatShareOwnerFieldsShareAClass) {
    const std::pair<uint32_t, uint32_t> step_and_enter[] = {
        {GuestAddressOf<&StepWander>(), GuestAddressOf<&ClearWanderCounters>()},
        {GuestAddressOf<&StepBallSideFollow>(), GuestAddressOf<&InitBallSideFollow>()},
        {GuestAddressOf<&StepTimedAction>(), GuestAddressOf<&StartActionTimer>()},
        {GuestAddressOf<&StepBallHandlerState>(), GuestAddressOf<&EnterBallHandlerState>()},
        {GuestAddressOf<&StepBallHolder>(), GuestAddressOf<&ResetBallHolderMoveTimer>()},
        // The hold clock starts at zero; the waypoint pursuits' timers are armed by their set-ups.
        {GuestAddressOf<&HoldAndReleaseStep>(), GuestAddressOf<&TargetMatchReferencePoint>()},
        {GuestAddressOf<&PursueSidelineWaypoint>(), GuestAddressOf<&SetSidelineWaypoint>()},
        {GuestAddressOf<&PursueBandWaypoint>(), GuestAddressOf<&SetBandWaypoint>()},
    };
    for (const auto& [step, enter] : step_and_enter) {
        // Counting the classes keeps a pair from passing merely because no table holds its step
        // method.
        int classes = 0;
        for (const uint32_t table : AllTables()) {
            if (Entry(table, rd::kStepAction) != step) continue;
            ++classes;
            EXPECT_EQ(Entry(table, rd::kEnterAction), enter) << std::hex << table;
        }
        EXPECT_GE(classes, 1);
    }
    // The timed step for pads sits in the pad slot, which the loop above never looks at, so its
    // enter method is checked on its own.
    for (const uint32_t table : AllTables()) {
        if (Entry(table, rd::kStepActionWithPad) == GuestAddressOf<&StepTimedActionWithPad>()) {
            EXPECT_EQ(Entry(table, rd::kEnterAction), GuestAddressOf<&StartActionTimer>());
        }
    }
}

// Forwarders over a table of recording fakes.
struct ForwardLog {
    std::vector<std::pair<uint32_t, uint32_t>> calls;  // slot, r4
    // One entry for each call of the patched pad update, so the length shows how often it ran.
    std::vector<uint32_t> pad_movement;
    // Makes the pad update swap the owner's action while the method under test is still running.
    bool replace_on_pad_update = false;
};
// The fakes are plain functions with no link to the fixture, so the log they share has to be
// static. It outlives each test and must be cleared before use.
ForwardLog& Forwarded() {
    static ForwardLog log;
    return log;
}
// The fakes are patched in 8 bytes apart from this guest address on, so slot 3 answers at the base
// plus 24.
constexpr uint32_t kFakeBase = 0x8229f400;

// Answers 40 plus the slot, so the result alone tells which slot ran and whether the forwarder
// passed it back: slot 2 gives 42. The second argument is logged to show that it arrived
// unchanged.
template <uint32_t Slot>
void RecordSlot(PPCContext& ctx, uint8_t*) {
    Forwarded().calls.push_back({Slot, uint32_t(ctx.gpr(4).u64)});
    ctx.gpr(3).u64 = 40 + Slot;
}

// Takes the place of the real player update. The movement argument is logged before any
// replacement, so the record is there in both modes.
void PadUpdate(Guest& g, uint32_t player, uint32_t, uint32_t movement) {
    Forwarded().pad_movement.push_back(movement);
    if (Forwarded().replace_on_pad_update) SetPlayerAction(g, GuestPtr<Player>(player), 7, 0);
}

// Gives a real player a real action state, then points that state at a table of recorders. The
// methods under test are the real ones; what they reach through the object's table, other than
// slot 0, lands in the log.
class ForwarderTest : public test::SimMatchWorld {
  protected:
    ForwarderTest() {
        Forwarded() = {};
        // Seven fakes fill the table, while its size comes from kSlots; a change to kSlots needs
        // the list and the loop below changed with it.
        PPCFunc* fakes[7] = {&RecordSlot<0>, &RecordSlot<1>, &RecordSlot<2>, &RecordSlot<3>,
                             &RecordSlot<4>, &RecordSlot<5>, &RecordSlot<6>};
        table_ = Alloc(4 * action_classes::kSlots);
        for (uint32_t slot = 0; slot < 7; ++slot) {
            Patch(kFakeBase + 8 * slot, fakes[slot]);
            Store32(table_ + 4 * slot, kFakeBase + 8 * slot);
        }
        // Slot 0 gets the real destroy back, so destroying the state does real work and leaves no
        // entry in the call log, which the replacement test expects to be empty.
        Store32(table_, GuestAddressOf<&DestroyActionStateBase>());
        Patch(method_calls::kUpdatePlayerAction, &TranslatedEntry<&PadUpdate>);
        // The action is set before the table is swapped, so this set-up runs on the class's own
        // methods and the log starts empty.
        SetPlayerAction(guest(), owner(), 2, 0);
        state_ = GuestPtr<PlayerActionState>(owner()->action);
        state_->table = table_;
    }
    GuestPtr<Player> owner() { return SlotPlayer(3); }
    // Calls as the title would, with the state as first argument and r4 as second.
    uint32_t Call(uint32_t method, uint32_t r4) {
        return CallGuest<uint32_t>(guest(), method, state_.address(), r4);
    }

    uint32_t table_ = 0;
    GuestPtr<PlayerActionState> state_;
};

// The answers are 40 plus the slot reached, so 42 and 41 prove that step is slot 2 and enter is
// slot 1, and that neither result was lost on the way back.
TEST_F(ForwarderTest, TailCallsKeepTheArgumentsAndTheAnswer) {
    EXPECT_EQ(Call(GuestAddressOf<&ForwardToStep>(), 0x1234), 42u);
    EXPECT_EQ(Call(GuestAddressOf<&ForwardToEnter>(), 0x5678), 41u);
    EXPECT_EQ(Forwarded().calls, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 0x1234}, {1, 0x5678}}));
}

TEST_F(ForwarderTest, APadInAComputerClassMovesAsTheComputerAndIsReported) {
    Call(GuestAddressOf<&StepWithPadAsserted>(), 0x10);
    ASSERT_EQ(Forwarded().calls.size(), 1u);
    EXPECT_EQ(Forwarded().calls[0].first, 2u);
    EXPECT_EQ(ReportCount(), 1u);
}

// Each case gives the movement value expected and the number of steps that follow: 0 and none for
// the plain update, 1 and one step for the other.
TEST_F(ForwarderTest, ThePadUpdatesDifferInTheMovementByteAndTheStepAfter) {
    struct Case {
        uint32_t method;
        uint32_t movement;
        size_t steps;
    };
    for (const Case c : {Case{GuestAddressOf<&PadActionUpdate>(), 0, 0},
                         Case{GuestAddressOf<&PadActionUpdateThenStep>(), 1, 1}}) {
        // Both cases run in one test, and the constructor cleared the log only once.
        Forwarded() = {};
        Call(c.method, 0x20);
        // Comparing the whole vector also shows that the update ran exactly once.
        EXPECT_EQ(Forwarded().pad_movement, std::vector<uint32_t>{c.movement});
        EXPECT_EQ(Forwarded().calls.size(), c.steps);
    }
}

// Once the update has given the owner another action, the state the method was called on is no
// longer the owner's, so it must not go on to step it. Code 7 proves that the replacement took
// place; the empty log proves that no step followed.
TEST_F(ForwarderTest, APadUpdateThatReplacesTheStateEndsTheMethod) {
    Forwarded().replace_on_pad_update = true;
    Call(GuestAddressOf<&PadActionUpdateThenStep>(), 0x20);
    EXPECT_EQ(int32_t(owner()->action_code), 7);
    EXPECT_TRUE(Forwarded().calls.empty());
}

// Every class, for computer and pad players, over a small match with the real
// methods: every player ends with a live state of its own code.
class EveryClassTest : public test::SimMatchWorld {};

// The set-up is done once, before the loops, so ball, poses and clocks carry over from one class
// to the next. A failure at one code may therefore depend on the codes run before it.
TEST_F(EveryClassTest, EveryClassRunsOnComputerAndPadPlayers) {
    Guest& g = guest();
    const uint32_t input = Alloc(16);
    GiveBallToPlayer(g, ball(), SlotPlayer(0));
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        // Spreads the players so that no two share a point, as y differs for each slot. Slot 7,
        // for example, stands at x = 2 * 2 - 4 = 0 and y = 2.5.
        Pose(i)->position[0] = float(i % 5) * 2.0f - 4.0f;
        Pose(i)->position[1] = float(i) - 4.5f;
    }
    play_state()->phase = 3;
    match()->attack_direction = 1.0f;
    match()->possession_clock = 24.0f;
    play_state()->clock = 100.0f;
    for (int32_t code = action_classes::kFirstCode; code <= action_classes::kLastCode; ++code) {
        // The first pass has computer players only; the second puts pad 0 on slots 0 and 5 and
        // leaves the rest to the computer.
        for (const int32_t pad : {-1, 0}) {
            for (int i = 0; i < kPlayerSlotCount; ++i) {
                SlotPlayer(i)->pad = i == 0 || i == 5 ? pad : -1;
                SetPlayerAction(g, SlotPlayer(i), code, 1);
            }
            for (int step = 0; step < 40; ++step) {
                for (int i = 0; i < kPlayerSlotCount; ++i) {
                    const GuestPtr<Player> p = SlotPlayer(i);
                    if (int32_t(p->pad) < 0) {
                        StepPlayerAction(g, p);
                    } else {
                        StepPlayerActionWithPad(g, p, input + 6);
                    }
                    // The callback and both queries run after the step, on whatever state it left,
                    // which may already be that of another action. Their answers are dropped: here
                    // it matters only that the calls go through.
                    DispatchRecordCallback(g, p);
                    QueryActionUnlessBallTarget(g, p);
                    QueryActionOfPlayer(g, p);
                }
            }
            for (int i = 0; i < kPlayerSlotCount; ++i) {
                const GuestPtr<Player> p = SlotPlayer(i);
                // An action may hand over to another during the 40 steps, so the checks below use
                // the code the player has now, not the one it was given.
                const int32_t now = p->action_code;
                // The range is asserted fatally because this code picks the table to compare with
                // further down.
                ASSERT_GE(now, 1) << code;
                ASSERT_LE(now, 20) << code;
                const GuestPtr<PlayerActionState> state(p->action);
                ASSERT_TRUE(state) << code;
                // Code and table must change together; a state left with another class's table
                // would run the wrong methods under this code.
                EXPECT_EQ(uint32_t(state->table), rd::ActionTable(now)) << "code " << code << " slot " << i;
                EXPECT_EQ(uint32_t(state->player), p.address());
            }
        }
    }
}

}  // namespace
