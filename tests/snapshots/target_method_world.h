/*
 * Swaps chosen guest entries for static functions, so one method of an action state can run inside
 * the match world and be judged by its calls. The constructor clears the shared record, patches
 * the entries, fixes the step length and spreads ten players over the court. A test then sets the
 * fakes' answers, queues draws, runs a method, and reads back the log, the recorded targets or the
 * owner's waypoint. The patched functions have no fixture pointer, so they reach their state
 * through the one static record, which must be cleared before reuse.
 */
#pragma once
// A small match for the action methods: slot 0 owns the state under test.
// Recording fakes stand at the controller and player operations the methods
// call (targets, controller states, pad update, passes, action changes, ball
// prediction and link, sector direction, lane exit, hand-off), so a
// test sees what happened and in which order; the random source answers
// queued values (then the real generator), each draw logged. Team, court and
// match lookups (team players, code 15, play area, segment counts, claim side,
// attempts left, reference point, attacking direction) and the restart are
// the real ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/entry_call.h"
#include "generated/default/sim/marking_queries.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/target_method_calls.h"
#include "generated/default/snapshots/target_method_data.h"
#include "tests/support/sim_match_world.h"

namespace test {

// One aim as the fakes recorded it. Equality compares the floats exactly and includes the flag, so
// expected points must be values the arithmetic reaches without rounding.
struct TargetPoint {
    float x, y, height;
    bool flagged;
    bool operator==(const TargetPoint&) const = default;
    // GoogleTest finds this friend by argument lookup and prints a failed comparison as
    // coordinates instead of raw bytes.
    friend void PrintTo(const TargetPoint& t, std::ostream* os) {
        *os << (t.flagged ? "flagged " : "") << "(" << t.x << ", " << t.y << ", " << t.height << ")";
    }
};

// Holds both directions of the exchange: answers a test sets beforehand, such as rule_flag or
// lane_exit, and records the fakes append. Assigning {} resets both, so answers must be set again
// after a reset.
struct TargetMethodFakes {
    // The at-target, rule-flag, sector-direction and lane-exit fakes add no entry here, so an
    // empty log does not prove that those queries were not made.
    std::vector<std::string> log;
    // Taken from the front. A test that queues too few values does not fail here; the later draws
    // come from the real generator.
    std::deque<uint32_t> draws;
    uint32_t at_target = 0;
    uint32_t rule_flag = 0;
    uint32_t near_aim = 0;  // the teammate FindTeammateNearAim gives
    std::vector<std::pair<float, float>> aims;
    std::vector<TargetPoint> targets;
    uint32_t receiver = 0;
    // Keeps the last code only; the log holds the whole sequence.
    int32_t action_code = 0;
    std::vector<uint32_t> pad_movement;  // the movement byte of each pad update
    uint32_t pad_input = 0;
    float near_point[3] = {};   // the ball predicted after the near lead time
    float chase_point[3] = {};  // after the chase lead time
    float lane_exit[3] = {};
    float direction[3] = {1.0f, 0.0f, 0.0f};  // every sector's direction

    static TargetMethodFakes& Get() {
        static TargetMethodFakes fakes;
        return fakes;
    }
    // Compares whole entries, so "target" does not count "flagged target", and an action must be
    // named with its code, as in "action 17".
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& entry : log) n += entry == what;
        return n;
    }
};

class TargetMethodWorld : public SimMatchWorld {
  protected:
    TargetMethodWorld() {
        namespace mc = title::target_calls;
        namespace hc = title::handler_calls;
        using title::TranslatedEntry;
        // The record outlives a single test in the process, so leftovers of the previous one are
        // dropped before any method can run.
        TargetMethodFakes::Get() = {};
        Patch(hc::kNextRandom, &TranslatedEntry<&Draw>);
        Patch(hc::kSetPlayerAction, &TranslatedEntry<&Action>);
        Patch(hc::kSetControllerTarget, &TranslatedEntry<&Target>);
        Patch(hc::kSetControllerTargetFlagged, &TranslatedEntry<&FlaggedTarget>);
        Patch(hc::kHandBallToReceiver, &TranslatedEntry<&Pass>);
        Patch(mc::kSetControllerState1, &TranslatedEntry<&State1>);
        Patch(mc::kSetControllerState3, &TranslatedEntry<&State3>);
        Patch(mc::kIsControllerAtTarget, &TranslatedEntry<&AtTarget>);
        Patch(mc::kGetControllerRuleFlag, &TranslatedEntry<&RuleFlag>);
        Patch(mc::kFindTeammateNearAim, &TranslatedEntry<&NearAim>);
        Patch(mc::kUpdatePlayerAction, &TranslatedEntry<&PadUpdate>);
        Patch(mc::kLinkPlayerRecord, &TranslatedEntry<&Link>);
        Patch(mc::kPredictBallPosition, &TranslatedEntry<&Predict>);
        Patch(mc::kGetSectorDirection, &TranslatedEntry<&Direction>);
        Patch(mc::kProcessPlayerRecordList, &TranslatedEntry<&LaneExit>);
        Patch(mc::kRunControllerUnlessState2, &TranslatedEntry<&Sequence>);
        Patch(mc::kBeginPlayerActionFromHandler, &TranslatedEntry<&HandOff>);

        // An eighth is exact in binary, so timers stepped from values such as 2.0 can be compared
        // with plain equality: five steps leave 1.375.
        StoreF32(title::target_method_data::kStep, 0.125f);
        match()->attack_direction = 1.0f;
        // Gives distinct spots: x runs from -10 to 8 in steps of 2, while y cycles from -1 to 1 in
        // halves. Slot 7, for example, stands at (4, 0).
        for (int i = 0; i < 10; ++i) Place(i, -10.0f + 2.0f * float(i), 0.5f * float(i % 5) - 1.0f);
        state_ = New<title::PlayerActionState>();
        state_->player = owner().address();
    }

    GuestPtr<title::Player> owner() { return SlotPlayer(0); }
    GuestPtr<title::PlayerActionState> state() { return state_; }
    static TargetMethodFakes& fakes() { return TargetMethodFakes::Get(); }
    // Read from guest memory at the call, so it follows a test that stores another step.
    float StepLength() { return LoadF32(title::target_method_data::kStep); }

    void Place(int slot, float x, float y, float height = 0.0f) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = height;
    }
    // Appends, so values left over from an earlier call are drawn before the new ones.
    void Queue(std::initializer_list<uint32_t> values) {
        fakes().draws.insert(fakes().draws.end(), values.begin(), values.end());
    }
    // The calls logged, in order, among `names` (all of them when empty).
    std::vector<std::string> Logged(std::initializer_list<const char*> names = {}) const {
        std::vector<std::string> out;
        for (const auto& entry : TargetMethodFakes::Get().log) {
            // With no names given the inner loop has nothing to visit, so this line alone copies
            // the log.
            if (names.size() == 0) out.push_back(entry);
            for (const char* name : names) {
                if (entry == name) out.push_back(entry);
            }
        }
        return out;
    }
    void SetPhase(int32_t phase) { play_state()->phase = phase; }
    // Gives the state an operation table whose slots all run `fn`.
    void GiveStateTable(uint32_t fn) {
        // Seven slots of four bytes each; filling them all with one address makes the outcome
        // independent of which slot is called.
        const uint32_t table = Alloc(7 * 4);
        for (uint32_t i = 0; i < 7; ++i) Store32(table + 4 * i, fn);
        state_->table = table;
    }
    // The owner's waypoint, read back.
    std::vector<float> Waypoint() {
        const GuestPtr<be<float>> w = title::target_owner::WaypointOf(owner());
        return {float(w[0]), float(w[1]), float(w[2])};
    }
    void SetWaypoint(float x, float y, float height) {
        const GuestPtr<be<float>> w = title::target_owner::WaypointOf(owner());
        w[0] = x;
        w[1] = y;
        w[2] = height;
    }

  private:
    static TargetMethodFakes& Get() { return TargetMethodFakes::Get(); }
    static uint32_t Draw(Guest& g, uint32_t generator) {
        auto& f = Get();
        // Logged before the source is chosen, so queued and generated draws count alike.
        f.log.push_back("draw");
        if (f.draws.empty()) return title::NextRandom(g, GuestPtr<title::RandomGenerator>(generator));
        const uint32_t value = f.draws.front();
        f.draws.pop_front();
        return value;
    }
    // Records the request without changing the owner's action, so a test can run the same method
    // again after a switch.
    static void Action(Guest&, uint32_t, int32_t code, uint32_t) {
        Get().log.push_back("action " + std::to_string(code));
        Get().action_code = code;
    }
    static void AddTarget(uint32_t point, bool flagged) {
        Get().log.push_back(flagged ? "flagged target" : "target");
        // The three floats are read at the time of the call; a later change to the guest buffer
        // leaves the record intact.
        Get().targets.push_back({LoadF32(point), LoadF32(point + 4), LoadF32(point + 8), flagged});
    }
    static void Target(Guest&, uint32_t, uint32_t point) { AddTarget(point, false); }
    static void FlaggedTarget(Guest&, uint32_t, uint32_t point) { AddTarget(point, true); }
    static void Pass(Guest&, uint32_t, uint32_t receiver) {
        Get().log.push_back("pass");
        Get().receiver = receiver;
    }
    static void State1(Guest&, uint32_t) { Get().log.push_back("state 1"); }
    static void State3(Guest&, uint32_t) { Get().log.push_back("state 3"); }
    static uint32_t AtTarget(Guest&, uint32_t) { return Get().at_target; }
    static uint32_t RuleFlag(Guest&, uint32_t) { return Get().rule_flag; }
    // Stores its aim in the same list as the hand-off fake; when both run, the log order tells
    // whose entry is whose.
    static uint32_t NearAim(Guest&, uint32_t, float ax, float ay) {
        Get().log.push_back("aim");
        Get().aims.emplace_back(ax, ay);
        return Get().near_aim;
    }
    static void PadUpdate(Guest&, uint32_t, uint32_t input, uint32_t movement) {
        Get().log.push_back("pad update");
        Get().pad_input = input;
        Get().pad_movement.push_back(movement);
    }
    static void Link(Guest&, uint32_t, uint32_t) { Get().log.push_back("link"); }
    // Tells the two predictions apart by exact comparison with the stored near lead time; any
    // other time gets the chase point. If a test made both lead times equal, the chase point could
    // not be reached.
    static void Predict(Guest&, uint32_t out, uint32_t, float time) {
        Get().log.push_back("predict");
        const float* p =
            time == LoadF32(title::target_method_data::kNearLeadTime) ? Get().near_point : Get().chase_point;
        for (uint32_t i = 0; i < 3; ++i) StoreF32(out + 4 * i, p[i]);
    }
    // Ignores the sector number, so a resulting waypoint does not show which sector was drawn. The
    // out address is returned as the call's result.
    static uint32_t Direction(Guest&, uint32_t out, int32_t) {
        for (uint32_t i = 0; i < 3; ++i) StoreF32(out + 4 * i, Get().direction[i]);
        return out;
    }
    static uint32_t LaneExit(Guest&, uint32_t out, uint32_t) {
        for (uint32_t i = 0; i < 3; ++i) StoreF32(out + 4 * i, Get().lane_exit[i]);
        return out;
    }
    static void Sequence(Guest&, uint32_t) { Get().log.push_back("sequence"); }
    static void HandOff(Guest&, uint32_t, float ax, float ay) {
        Get().log.push_back("hand off");
        Get().aims.emplace_back(ax, ay);
    }

    GuestPtr<title::PlayerActionState> state_;
};

}  // namespace test
