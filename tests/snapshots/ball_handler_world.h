/*
 * Runs the computer ball handler on guest memory while the functions it calls are patched to
 * fakes. The constructor resets the shared HandlerFakes record, patches the guest entry points,
 * stores the constants, and then sets up the ten players, the ball and the action state. A test
 * adjusts that world, queues draws or presets the fakes' answers, runs the code, and reads back
 * the log, the targets and the latest pass or action. The fakes are static functions and carry no
 * fixture pointer, so they meet the test in one static record, which can serve only one world at a
 * time.
 */
#pragma once
// A small match for the computer ball handler: slot 0 holds the ball for
// side 0 and runs the state; recording fakes stand at the player operations
// it calls, so a test sees what happened and in which order, and the random
// source answers queued values (then the real generator), each draw logged.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "generated/default/match/match_option_globals.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/snapshots/ball_handler_calls.h"
#include "generated/default/snapshots/ball_handler_data.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/shot_evaluation.h"
#include "tests/support/sim_match_world.h"

namespace test {

// A controller target copied out of guest memory at the moment of the call. Both target functions
// log the same word, so only flagged tells which of them was called.
struct HandlerTarget {
    float x, y, height;
    bool flagged;
};

// Holds both the answers a test presets and the calls the fakes record. Assigning {} brings back
// the defaults: no log, no queued draws, all chances zero and inside_arc 1.
struct HandlerFakes {
    std::vector<std::string> log;
    std::deque<uint32_t> draws;
    float chance[10] = {};  // a player's chance at its own spot
    std::function<float(float x, float y)> spot_chance = [](float, float) { return 0.0f; };
    uint32_t inside_arc = 1;
    uint32_t open_drive = 0, clear_path = 0, follow_up = 0;
    std::vector<HandlerTarget> targets;
    // Guest addresses from the latest call only, zero until there is one; a second pass overwrites
    // the first, so the log must be asked how many there were.
    uint32_t pass_receiver = 0, action_player = 0;
    int32_t action_code = 0;

    static HandlerFakes& Get() {
        static HandlerFakes fakes;
        return fakes;
    }
    int Count(const std::string& what) const {
        int n = 0;
        // Whole entries are compared, so counting "action" does not include "action+enter".
        for (const auto& entry : log) n += entry == what;
        return n;
    }
};

class HandlerWorld : public SimMatchWorld {
  protected:
    HandlerWorld() {
        namespace hc = title::handler_calls;
        using title::TranslatedEntry;
        // The record outlives each fixture, so without this reset a test would start with the log,
        // queued draws and preset answers of the one before.
        HandlerFakes::Get() = {};
        Patch(hc::kNextRandom, &TranslatedEntry<&Draw>);
        Patch(hc::kEvaluatePlayerRecord, &TranslatedEntry<&Evaluate>);
        Patch(hc::kClassifyCourtPoint, &TranslatedEntry<&Classify>);
        Patch(hc::kIsPlayerBoosted, &TranslatedEntry<&NotBoosted>);
        Patch(hc::kIsOpenDriveToBasket, &TranslatedEntry<&OpenDrive>);
        Patch(hc::kIsClearPathToBasket, &TranslatedEntry<&ClearPath>);
        Patch(hc::kUpdatePlayerFollowUp, &TranslatedEntry<&FollowUp>);
        Patch(hc::kUpdatePlayerMovement, &TranslatedEntry<&Movement>);
        Patch(hc::kReleaseShot, &TranslatedEntry<&Shot>);
        Patch(hc::kHandBallToReceiver, &TranslatedEntry<&Pass>);
        Patch(hc::kSetPlayerAction, &TranslatedEntry<&Action>);
        Patch(hc::kSetControllerTarget, &TranslatedEntry<&Target>);
        Patch(hc::kSetControllerTargetFlagged, &TranslatedEntry<&FlaggedTarget>);

        namespace bd = title::ball_handler_data;
        const std::pair<uint32_t, float> constants[] = {
            {bd::kStep, 0.125f},       {bd::kStallLimit, 4.0f},      {bd::kUniformScale, 0.001f},
            {bd::kShotSpotSpan, 3.0f}, {bd::kShotSpotYScale, 10.0f}, {bd::kShotSpotYOffset, 5.0f},
            {bd::kBack, 2.0f},         {bd::kSecondWeight, 1.5f},    {bd::kNotBehind, 0.5f},
            {bd::kDeep, 10.0f},        {bd::kBandSpan, 3.0f},        {bd::kBandEdge, 6.0f},
            {bd::kMiddleBand, 2.0f},   {bd::kCadenceFactor, 0.0f},   {bd::kInnerLine, 4.0f},
            {bd::kSlowStep, 0.0625f},  {bd::kHoldBase, 2.0f},        {bd::kHoldBandLow, -3.0f},
            {bd::kHoldBandHigh, 3.0f}, {bd::kPassReset, 1.0f},       {bd::kBeyondFactor, 0.5f},
            {bd::kPercent, 0.01f},     {bd::kJitter, 0.1f},          {bd::kLanePenalty, 0.25f},
            {bd::kClockFull, 24.0f},   {bd::kClockScale, 0.0625f},   {bd::kThresholdA, 0.5f},
            {bd::kThresholdB, 0.125f}, {bd::kThresholdC, 0.25f},     {bd::kHoldStart, 3.0f},
            {bd::kCoverRadius2, 4.0f}, {bd::kPassBasket, 12.0f},
        };
        for (const auto& [address, value] : constants) StoreF32(address, value);
        StoreF32(title::kOptionFloat, 1.0f);

        match()->attack_direction = 1.0f;
        match()->possession_clock = 24.0f;
        play_state()->clock = 100.5f;
        // Side 0 stands on a diagonal from (2, -4) for the handler in slot 0 to (6, 4) for slot 4.
        // The other five share x -12 with y from -6 to 6, at least 14 away in x.
        for (int i = 0; i < 5; ++i) Place(i, 2.0f + float(i), -4.0f + 2.0f * float(i));
        for (int i = 5; i < 10; ++i) Place(i, -12.0f, -6.0f + 3.0f * float(i - 5));
        title::GiveBallToPlayer(guest(), ball(), handler());
        handler()->pass_timer = 5.0f;
        handler()->routine_timer = 5.0f;
        handler()->hold_timer = 3.0f;
        state_ = New<title::PlayerActionState>();
        // The state refers to its player by guest address, because the code under test reads both
        // from guest memory.
        state_->player = handler().address();
    }

    GuestPtr<title::Player> handler() { return SlotPlayer(0); }
    GuestPtr<title::PlayerActionState> state() { return state_; }
    static HandlerFakes& fakes() { return HandlerFakes::Get(); }
    void Place(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = 0.0f;
    }
    void Queue(std::initializer_list<uint32_t> values) {
        // Values are appended, so several calls before a step add up and are drawn in the order
        // they were queued.
        fakes().draws.insert(fakes().draws.end(), values.begin(), values.end());
    }
    // The calls logged, in order, among `names`.
    std::vector<std::string> Logged(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const auto& entry : HandlerFakes::Get().log) {
            for (const char* name : names) {
                // Log order is kept whatever the order of the names. A name listed twice would
                // repeat its entry, so each should be given once.
                if (entry == name) out.push_back(entry);
            }
        }
        return out;
    }

  private:
    static uint32_t Draw(Guest& g, uint32_t generator) {
        auto& f = Get();
        // Logged before the queue is looked at, so a draw answered by the real generator counts as
        // well.
        f.log.push_back("draw");
        if (f.draws.empty()) return title::NextRandom(g, GuestPtr<title::RandomGenerator>(generator));
        const uint32_t value = f.draws.front();
        f.draws.pop_front();
        return value;
    }
    static uint32_t Evaluate(Guest&, uint32_t out, uint32_t point, uint32_t, uint32_t, uint32_t) {
        auto& f = Get();
        f.log.push_back("evaluate");
        // A point that belongs to no player, such as a copied or computed spot, gets its chance
        // from its coordinates.
        float chance = f.spot_chance(LoadF32(point), LoadF32(point + 4));
        for (int i = 0; i < 10; ++i) {
            const uint32_t slot = Load32(title::kTitleAppSlotPointers + 4 * uint32_t(i));
            // A player's own spot is recognised by address, not by coordinates: the point must be
            // the very one the player's word at offset 4 refers to. Two players standing on the
            // same place therefore still get separate chances, and a copy of a player's position
            // falls back to spot_chance.
            if (point == Load32(Load32(slot + offsetof(title::PlayerSlot, player)) + 4)) chance = f.chance[i];
        }
        // Only the chance is written; the other fields of the record stay as the caller left them.
        GuestPtr<title::ShotRecord>(out)->chance = chance;
        return out;
    }
    static uint32_t Classify(Guest&, uint32_t) { return Get().inside_arc; }
    static uint32_t NotBoosted(Guest&, uint32_t) { return 0; }
    static uint32_t OpenDrive(Guest&, uint32_t) {
        Get().log.push_back("drive");
        return Get().open_drive;
    }
    static uint32_t ClearPath(Guest&, uint32_t) {
        Get().log.push_back("clear");
        return Get().clear_path;
    }
    static uint32_t FollowUp(Guest&, uint32_t) {
        Get().log.push_back("follow-up");
        return Get().follow_up;
    }
    static void Movement(Guest&, uint32_t) { Get().log.push_back("movement"); }
    static void Shot(Guest&, uint32_t) { Get().log.push_back("shot"); }
    static void Pass(Guest&, uint32_t, uint32_t receiver) {
        Get().log.push_back("pass");
        Get().pass_receiver = receiver;
    }
    static void Action(Guest&, uint32_t player, int32_t code, uint32_t enter) {
        // A nonzero enter argument shows up in the entry's text, so a test can check it together
        // with the call order.
        Get().log.push_back(enter != 0 ? "action+enter" : "action");
        Get().action_player = player;
        Get().action_code = code;
    }
    static void SetTarget(uint32_t point, bool flagged) {
        Get().log.push_back("target");
        // The point is three floats in a row at offsets 0, 4 and 8. They are read now, so later
        // writes to that guest memory cannot change the record.
        Get().targets.push_back({LoadF32(point), LoadF32(point + 4), LoadF32(point + 8), flagged});
    }
    static void Target(Guest&, uint32_t, uint32_t point) { SetTarget(point, false); }
    static void FlaggedTarget(Guest&, uint32_t, uint32_t point) { SetTarget(point, true); }
    static HandlerFakes& Get() { return HandlerFakes::Get(); }

    GuestPtr<title::PlayerActionState> state_;
};

}  // namespace test
