/*
 * Builds a test match in which three guest functions are replaced by fakes and guest memory holds
 * fixed constants. MethodWorld installs all of this once HandlerWorld's constructor has run, and
 * its destructor puts the timed-state function back. The fakes are static functions without a
 * fixture pointer, so they meet the tests through the one MethodFakes object behind Get(). Call
 * order goes to the shared HandlerFakes log, while the arguments of a pad update go to the
 * MethodFakes vectors.
 */
#pragma once
// The ball handler's small match, grown for the other action-state methods:
// their constants, and recording fakes at the pad-driven action update, the
// controller re-evaluation and the timed-state test.

#include <cstdint>
#include <utility>

#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"
#include "generated/default/snapshots/action_owner_fields.h"
#include "runtime/cpu/function_table.h"
#include "tests/snapshots/ball_handler_world.h"

namespace test {

struct MethodFakes {
    uint32_t timed_state = 0;
    std::vector<uint32_t> pad_movement;  // the movement byte of each pad update
    std::vector<uint32_t> pad_input;

    static MethodFakes& Get() {
        static MethodFakes fakes;
        return fakes;
    }
};

class MethodWorld : public HandlerWorld {
  protected:
    static constexpr float kStepTime = 0.25f;

    MethodWorld() {
        namespace amd = title::action_method_data;
        namespace mc = title::method_calls;
        using title::TranslatedEntry;
        // The singleton outlives each fixture, so without this reset a test would start with the
        // timed state and pad records of the one before it.
        MethodFakes::Get() = {};
        Patch(mc::kUpdatePlayerAction, &TranslatedEntry<&PadUpdate>);
        Patch(mc::kReevaluateController, &TranslatedEntry<&Reevaluate>);
        // A synthetic entry: reached through the resolver, not the lookup table.
        timed_state_address_ = title::GuestAddressOf<&title::IsControllerInTimedState>();
        // Keeps the function that was installed before, because the destructor has to hand it
        // back.
        replaced_timed_state_ =
            tern::runtime::OverrideFunction(timed_state_address_, &TranslatedEntry<&TimedState>);
        // Apart from 0.001 and 0.1 these values are exact in binary, so sums and products built
        // from them can often be compared without a tolerance.
        const std::pair<uint32_t, float> constants[] = {
            {amd::kOne, 1.0f},
            {amd::kNegativeUnit, -1.0f},
            {amd::kStepTime, kStepTime},
            {amd::kSlopeMid1, -0.5f},
            {amd::kSlopeMid2, 0.5f},
            {amd::kDrawScale, 0.001f},
            {amd::kHoldNear2, 4.0f},
            {amd::kOpenHold, 1.5f},
            {amd::kOpenX, 6.0f},
            {amd::kOpenTimer, 1.0f},
            {amd::kPressLineup0, 2.0f},
            {amd::kPressOther, 3.0f},
            {amd::kPassXMin, -14.0f},
            {amd::kPassXMax, 14.0f},
            {amd::kPassYMin, -7.5f},
            {amd::kYMax, 7.5f},
            {amd::kLaneReload, 0.5f},
            {amd::kLaneFar, 6.0f},
            {amd::kLaneScale, 0.1f},
            {amd::kLaneFull, 1.0f},
            {amd::kSideScale, 0.125f},
            {amd::kTargetYTop, 6.5f},
            {amd::kTargetYBottom, -6.5f},
            {amd::kWanderXBase, -2.0f},
            {amd::kWanderXSpan, 10.0f},
            {amd::kWanderYSpan, 7.0f},
            {amd::kWanderYTop, 6.0f},
            {amd::kWanderYBottom, -6.0f},
            {amd::kWanderMinX, 0.0f},
            {amd::kFollowReload, 0.5f},
            {amd::kFollowNear, 1.0f},
            {amd::kFollowFar, 3.0f},
            {amd::kFollowGap, 2.0f},
            {amd::kFollowLow, -2.0f},
            {amd::kActionTime, 1.0f},
            {amd::kActionEarly, 0.5f},
        };
        for (const auto& [address, value] : constants) StoreF32(address, value);
    }

    ~MethodWorld() override { tern::runtime::OverrideFunction(timed_state_address_, replaced_timed_state_); }

    static MethodFakes& method_fakes() { return MethodFakes::Get(); }
    // The ball's court position.
    GuestPtr<be<float>> BallAt() { return GuestPtr<be<float>>(Load32(ball().address())); }
    // A state of `code`'s authored class owned by the player of `slot`.
    GuestPtr<title::PlayerActionState> StateOf(int slot, int32_t code) {
        auto s = New<title::PlayerActionState>();
        // Tables lie 28 bytes apart and codes count from 1: code 1 gives 0x82001344, code 3 adds
        // 56 and gives 0x8200137C. Code 0 would point below the first table.
        s->table = 0x82001344u + 28u * uint32_t(code - 1);
        s->player = SlotPlayer(slot).address();
        return s;
    }

  private:
    // Logs into the handler's list, not one of its own, so a test can check the order of pad
    // updates against the other faked calls.
    static void PadUpdate(Guest&, uint32_t, uint32_t input, uint32_t movement) {
        HandlerFakes::Get().log.push_back("pad update");
        MethodFakes::Get().pad_movement.push_back(movement);
        MethodFakes::Get().pad_input.push_back(input);
    }
    static void Reevaluate(Guest&, uint32_t) { HandlerFakes::Get().log.push_back("reevaluate"); }
    static uint32_t TimedState(Guest&, uint32_t) { return MethodFakes::Get().timed_state; }

    uint32_t timed_state_address_ = 0;
    PPCFunc* replaced_timed_state_ = nullptr;
};

}  // namespace test
