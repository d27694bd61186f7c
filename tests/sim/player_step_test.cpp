// The player step: its phase-0 shortcut and action dispatch, the countdown,
// the contest of a ball in flight, the foul roll, the rule clocks and sprint
// meter, and the loose-ball pickup.

#include "generated/default/sim/player_step.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "generated/default/match/match_option_globals.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_step_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace player_step_test {

using namespace title;
namespace psd = title::player_step_data;
namespace sc = title::sim_calls;
namespace cd = title::controller_data;

// Runs the per-step player update and its parts on a simulated match, with the calls that lead out
// of the player logic replaced by fakes that write into one static log. The fixture gives each
// player an action state whose table leads to recording steps, and it scripts the random numbers,
// so a test can tell which step ran, how many draws were made and what was left behind. Limits and
// step time are written to guest memory as round values, which makes exact boundary cases
// possible. Cases in a loop share one match, so a loop has to restore whatever its call changes.
constexpr uint32_t kComputerStepEntry = 0x8229f200;
constexpr uint32_t kPadStepEntry = 0x8229f204;
constexpr uint32_t kNoInput = 0xFFFFFFFF;

struct Calls {
    std::vector<std::pair<uint32_t, uint32_t>> steps;  // action state, pad input (kNoInput: computer)
    std::vector<int32_t> selectors;
    std::vector<std::array<int32_t, 3>> scorer_cues;
    std::vector<std::pair<uint32_t, int32_t>> player_cues;
    int pair_cues = 0;
    std::vector<std::pair<uint32_t, int32_t>> side_floats;
    int possession_changes = 0;
    int play_state_changes = 0;
    std::vector<uint32_t> targets;
    std::vector<std::pair<uint32_t, uint32_t>> fouls;
    std::vector<int32_t> side_states;
};
// Shared by the free-function fakes and the tests. The fixture's constructor empties it, and loops
// that count calls per case have to empty it, or the list they check, again.
Calls& Log() {
    static Calls calls;
    return calls;
}

void StepComputer(Guest&, uint32_t state) { Log().steps.push_back({state, kNoInput}); }
void StepPad(Guest&, uint32_t state, uint32_t input) { Log().steps.push_back({state, input}); }
void ChooseCue(Guest&, int32_t selector) { Log().selectors.push_back(selector); }
void ScorerCue(Guest&, int32_t shooter, int32_t passer, int32_t points) {
    Log().scorer_cues.push_back({shooter, passer, points});
}
// Only the low byte of the code is kept, so whatever a caller leaves in the upper bits does not
// affect a comparison.
void PlayerCue(Guest&, uint32_t code, int32_t player) { Log().player_cues.push_back({code & 0xFF, player}); }
void PairCue(Guest&) { ++Log().pair_cues; }
void SideFloats(Guest&, uint32_t, uint32_t team, int32_t code) { Log().side_floats.push_back({team, code}); }
void PossessionQuiet(Guest&, uint32_t) { ++Log().possession_changes; }
void PlayStateChange(Guest&, uint32_t) { ++Log().play_state_changes; }
void SideState(Guest&, uint32_t, int32_t flag) { Log().side_states.push_back(flag); }
void Foul(Guest&, uint32_t, uint32_t fouler, uint32_t fouled, uint32_t) {
    Log().fouls.push_back({fouler, fouled});
}
// Keeps what the match's target update does for these tests: the possession
// goes to the player's team and the ball to the player.
void PlayerTarget(Guest& g, uint32_t, uint32_t player, uint32_t) {
    Log().targets.push_back(player);
    const GuestPtr<Player> p(player);
    const GuestPtr<Team> team(p->team);
    // The opponent's flag is cleared before possession is given, so the two teams are not both
    // marked as having the ball. A team that already has possession skips this and only the ball
    // changes hands.
    if (team->has_possession == 0) {
        GuestPtr<Team>(team->opponent)->has_possession = 0;
        GiveTeamPossession(g, team);
    }
    // This is what makes the ball's holder_slot and the player's flag change in the contest and
    // pickup tests; a fake that only logged the call would leave the ball without a holder.
    GiveBallToPlayer(g, GuestPtr<Ball>(SessionBall()), p);
}

class PlayerStepTest : public test::SimMatchWorld {
  protected:
    PlayerStepTest() : random_(base()) {
        Log() = {};
        Patch(kComputerStepEntry, &TranslatedEntry<&StepComputer>);
        Patch(kPadStepEntry, &TranslatedEntry<&StepPad>);
        Patch(sc::kChooseAndFireMatchCue, &TranslatedEntry<&ChooseCue>);
        Patch(sc::kFirePlayerMatchCue3, &TranslatedEntry<&ScorerCue>);
        Patch(sc::kFirePlayerMatchCue, &TranslatedEntry<&PlayerCue>);
        Patch(sc::kFireMatchCueOfTwo, &TranslatedEntry<&PairCue>);
        Patch(sc::kUpdateSideFloats, &TranslatedEntry<&SideFloats>);
        Patch(sc::kChangePossessionQuiet, &TranslatedEntry<&PossessionQuiet>);
        Patch(sc::kApplyPlayStateChange, &TranslatedEntry<&PlayStateChange>);
        Patch(sc::kUpdatePlayerSideState, &TranslatedEntry<&SideState>);
        Patch(sc::kUpdatePlayStateRecord, &TranslatedEntry<&Foul>);
        Patch(sc::kUpdatePlayerTarget, &TranslatedEntry<&PlayerTarget>);

        // Every player's action state runs the recording steps.
        table_ = Alloc(7 * 4);
        // The action step is reached through this table: entry 2 is the computer's step and entry
        // 3 the pad's. The other entries are not filled in, so a test must not take a path that
        // calls them.
        Store32(table_ + 4 * 2, kComputerStepEntry);
        Store32(table_ + 4 * 3, kPadStepEntry);
        for (int i = 0; i < 10; ++i) {
            const uint32_t state = Alloc(8);
            // A state object starts with the address of its table, followed by the address of the
            // player it belongs to. The ten states share one table.
            Store32(state, table_);
            Store32(state + 4, SlotPlayer(i).address());
            SlotPlayer(i)->action = state;
            // A pad of -1 makes this a computer player. Tests that need a pad-driven player set
            // the number themselves.
            SlotPlayer(i)->pad = -1;
        }
        // A quarter is exact in binary, so times added up over several steps can be compared
        // without rounding trouble.
        StoreF32(psd::kStepTime, 0.25f);
        StoreF32(psd::kFloatOrigin, 0.0f);
        match()->attack_direction = 1.0f;
        match()->defend_direction = -1.0f;
        play_state()->phase = 3;
        play_state()->clock_running = 1;
        // Puts the players in a row at y 6, from x -5 to 4. That is outside the lane used by the
        // timer tests, so a player counts there only after a test moves him.
        for (int i = 0; i < 10; ++i) Place(i, -5.0f + float(i), 6.0f, 0.0f);
    }

    GuestPtr<Player> P(int i) { return SlotPlayer(i); }
    GuestPtr<PlayerController> C(int i) { return SlotController(i); }
    void Place(int i, float x, float y, float height) {
        Pose(i)->position[0] = x;
        Pose(i)->position[1] = y;
        Pose(i)->position[2] = height;
    }
    void PlaceBall(float x, float y, float height) {
        ball_state()->position[0] = x;
        ball_state()->position[1] = y;
        ball_state()->position[2] = height;
    }
    GuestPtr<ControllerMoveEntry> Move(int i) {
        return GuestPtr<ControllerMoveEntry>(cd::kMoveTable + cd::kMoveEntrySize * uint32_t(i));
    }
    // Copies an object's raw bytes, so a before and after comparison covers the whole object,
    // including fields that a test does not name.
    std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
        std::vector<uint8_t> out(size);
        std::memcpy(out.data(), GuestToHost(address), size);
        return out;
    }

    uint32_t table_ = 0;
    test::ScriptedRandom random_;
};

// ---- the step ------------------------------------------------------------

TEST_F(PlayerStepTest, PhaseZeroRunsOnlyTheActionStepWithThePadsInputBytes) {
    struct Case {
        const char* name;
        int32_t pad;
        // The distance of the pad's input bytes from the start of the frame: 6 for pad 0 and 10
        // for pad 1, four bytes apart.
        uint32_t input_offset;  // kNoInput: the computer step
    };
    const Case cases[] = {
        {"computer", -1, kNoInput},
        {"pad 0", 0, 6},
        {"pad 1", 1, 10},
    };
    const uint32_t frame = Alloc(16);
    for (const Case& k : cases) {
        Log().steps.clear();
        play_state()->phase = 0;
        const GuestPtr<Player> p = P(2);
        p->pad = k.pad;
        // Everything a running phase would touch is armed: a holder without
        // the controller's ball byte, an expiring countdown and jump, a
        // sprinting controller and a loose ball within reach.
        GiveBallToPlayer(guest(), ball(), p);
        C(2)->holds_ball = 0;
        p->word100 = 1;
        p->word116 = 1;
        C(2)->target_kind = 1;
        ball()->thrown = 1;
        // The copies are taken after the setup above, so a difference can only come from the step
        // itself. Phase 0 must leave all four objects as they were.
        const auto player_before = Bytes(p.address(), sizeof(Player));
        const auto controller_before = Bytes(C(2).address(), sizeof(PlayerController));
        const auto stats_before = Bytes(p->foul_record, 28);
        const auto ball_before = Bytes(ball().address(), sizeof(Ball));
        random_.ResetCount();

        UpdatePlayerStep(guest(), p, frame);

        EXPECT_EQ(Bytes(p.address(), sizeof(Player)), player_before) << k.name;
        EXPECT_EQ(Bytes(C(2).address(), sizeof(PlayerController)), controller_before) << k.name;
        EXPECT_EQ(Bytes(p->foul_record, 28), stats_before) << k.name;
        EXPECT_EQ(Bytes(ball().address(), sizeof(Ball)), ball_before) << k.name;
        // Phase 0 must not touch the random sequence either, since an extra draw would shift the
        // results of later rolls.
        EXPECT_EQ(random_.draws(), 0) << k.name;
        const uint32_t input = k.input_offset == kNoInput ? kNoInput : frame + k.input_offset;
        ASSERT_EQ(Log().steps.size(), 1u) << k.name;
        EXPECT_EQ(Log().steps[0], std::make_pair(uint32_t(p->action), input)) << k.name;
    }
}

TEST_F(PlayerStepTest, RunningPhaseSetsTheBallByteBeforeTheActionStepAndSkipsAMissingState) {
    const uint32_t frame = Alloc(16);
    GiveBallToPlayer(guest(), ball(), P(4));
    // Both controller bytes start out wrong, one missing and one left over. The step has to set
    // the holder's byte and clear the other, so it follows the real holder in both directions.
    C(4)->holds_ball = 0;
    C(5)->holds_ball = 1;
    UpdatePlayerStep(guest(), P(4), frame);
    UpdatePlayerStep(guest(), P(5), frame);
    EXPECT_EQ(C(4)->holds_ball, 1);
    EXPECT_EQ(C(5)->holds_ball, 0);
    EXPECT_EQ(Log().steps.size(), 2u);

    // A null action is skipped without a call, so the log still holds the two steps from before.
    P(6)->action = 0;
    UpdatePlayerStep(guest(), P(6), frame);
    EXPECT_EQ(Log().steps.size(), 2u);
}

// ---- countdown -----------------------------------------------------------

TEST_F(PlayerStepTest, ExpiringCountdownFiresTheMovesCueAndCreditsTheBallAtTheRim) {
    struct Case {
        const char* name;
        float move_countdown;
        uint8_t timed;
        int32_t kind;
        float kind0_value;
        std::vector<int32_t> selectors;
        // The ball starts with -7 here, so a row that expects -7 shows that the field was not
        // written, and one that expects 10 shows that it was.
        int32_t dead_ball;  // kind 1-3 moves leave the countdown alone
    };
    // The selectors must match in order. A timed action fires 5 and then 4, a kind-0 move 4 alone,
    // a kind-2 move 2, and a player whose move countdown is 0 fires 3.
    const Case cases[] = {
        {"kind-0 move", 1.0f, 0, 0, 1.0f, {4}, 10},
        {"timed action", 1.0f, 1, 4, 1.0f, {5, 4}, 10},
        {"kind 1-3 move", 1.0f, 0, 2, 1.0f, {2}, -7},
        {"no move", 0.0f, 0, 0, 1.0f, {3}, 10},
    };
    for (const Case& k : cases) {
        Log() = {};
        const GuestPtr<Player> p = P(1);
        // The ball is given again for each case because the expiry takes it from the holder.
        GiveBallToPlayer(guest(), ball(), p);
        ball()->dead_ball_countdown = -7;
        C(1)->move_countdown = k.move_countdown;
        C(1)->random_move = k.timed;
        C(1)->move_index = 0;
        Move(0)->kind = k.kind;
        Move(0)->second = k.kind0_value;
        // One step from expiry, so the single call below brings it to 0 and triggers the effects.
        p->word100 = 1;

        UpdatePlayerCountdown(guest(), p);

        EXPECT_EQ(int32_t(p->word100), 0) << k.name;
        EXPECT_EQ(Log().selectors, k.selectors) << k.name;
        // From here on the rows agree except for the dead-ball countdown: the ball has no holder,
        // is worth 2, has produced one scorer cue and lies at the rim.
        EXPECT_EQ(int32_t(ball()->holder_slot), -1) << k.name;
        EXPECT_EQ(int32_t(ball()->value), 2) << k.name;
        EXPECT_EQ(int32_t(ball()->dead_ball_countdown), k.dead_ball) << k.name;
        EXPECT_EQ(Log().scorer_cues.size(), 1u) << k.name;
        EXPECT_FLOAT_EQ(ball_state()->position[0], -LoadF32(psd::kRimX)) << k.name;
        EXPECT_FLOAT_EQ(ball_state()->position[2], LoadF32(psd::kRimHeight)) << k.name;
    }
}

TEST_F(PlayerStepTest, CountdownThatDoesNotExpireOrExpiresOffTheBallFiresNothing) {
    struct Case {
        const char* name;
        int32_t count;
        int holder;  // -1 none
        int32_t after;
    };
    // A count of 1 still runs down to 0 when someone else or nobody has the ball; only the effects
    // are withheld. Zero and negative counts are not running and keep their value.
    const Case cases[] = {
        {"zero", 0, 1, 0},          {"negative", -3, 1, -3},
        {"two", 2, 1, 1},           {"another player holds", 1, 7, 0},
        {"nobody holds", 1, -1, 0},
    };
    for (const Case& k : cases) {
        Log() = {};
        ResetBall(guest(), ball());
        // A player who held the ball in an earlier case must not keep his flag, as the test relies
        // on the flag of slot 1 being the only misleading one.
        for (int i = 0; i < 10; ++i) P(i)->holds_ball = 0;
        if (k.holder >= 0) GiveBallToPlayer(guest(), ball(), P(k.holder));
        P(1)->holds_ball = 1;  // a stale flag is not enough
        P(1)->word100 = k.count;
        UpdatePlayerCountdown(guest(), P(1));
        EXPECT_EQ(int32_t(P(1)->word100), k.after) << k.name;
        EXPECT_TRUE(Log().selectors.empty()) << k.name;
        EXPECT_TRUE(Log().scorer_cues.empty()) << k.name;
        EXPECT_EQ(int32_t(ball()->holder_slot), k.holder) << k.name;
    }
}

// ---- contest and foul roll -----------------------------------------------

TEST_F(PlayerStepTest, ContestRollsTheLeadOnlyWhenAheadAndTakesKnocksOrLeavesTheBall) {
    enum Outcome { kNothing, kTake, kKnock };
    struct Case {
        const char* name;
        // The points of the player's own side and of the other. The rows fit five in a hundred per
        // point of lead: 19 points give a limit of 95, so 94 ends the contest and 95 does not,
        // while 20 points give 100. A side that is level or behind skips this roll.
        int32_t own, other;
        // The last number drawn decides the ball when the contest goes on. It is read modulo 100,
        // so 124 counts as 24: below 25 takes the ball, 25 to 74 knocks it away, and 75 upward
        // leaves it.
        std::vector<uint32_t> draws;
        // When set, a roll that would have taken the ball knocks it away instead, as the two rows
        // with 24 show.
        uint8_t byte69;
        Outcome outcome;
    };
    const Case cases[] = {
        {"lead of exactly 20 always ends it", 20, 0, {99}, 0, kNothing},
        {"lead of 19 ends it below 95", 19, 0, {94}, 0, kNothing},
        {"lead of 19 goes on at 95", 19, 0, {95, 24}, 0, kTake},
        {"level draws no lead roll", 3, 3, {24}, 0, kTake},
        {"behind draws no lead roll", 0, 9, {124}, 0, kTake},
        {"24 with the byte set knocks away", 0, 0, {24}, 1, kKnock},
        {"25 knocks away", 0, 0, {25}, 0, kKnock},
        {"74 knocks away", 0, 0, {74}, 0, kKnock},
        {"75 does nothing", 0, 0, {75}, 0, kNothing},
    };
    for (const Case& k : cases) {
        Log() = {};
        // A take gives the ball a holder and a knock sends it off, so ball, flags, position and
        // state are all rebuilt for each case.
        ResetBall(guest(), ball());
        for (int i = 0; i < 10; ++i) P(i)->holds_ball = 0;
        ball()->in_flight = 1;
        ball_state()->velocity[2] = 0.0f;
        const GuestPtr<Player> p = P(2);
        Place(2, 1.0f, 2.0f, 0.0f);
        // The ball is straight above the feet at height 2.0. With the reach point at 2.5 the
        // clearance is 0.5, inside the allowed range, so only the rolls decide.
        PlaceBall(1.0f, 2.0f, 2.0f);
        // State 5 is the start value that a take and a failed contest must both keep; only a knock
        // moves the player to state 15.
        C(2)->state_word = 5;
        C(2)->holds_ball = 0;
        play_state()->points[0] = k.own;
        play_state()->points[1] = k.other;
        play_state()->hold_flag = k.byte69;
        random_.ResetCount();
        for (uint32_t d : k.draws) random_.Queue({d});

        ContestBallInFlight(guest(), p);

        const bool took = k.outcome == kTake;
        const bool knocked = k.outcome == kKnock;
        // A knocked ball goes on drawing for the player it is sent to.
        if (knocked)
            EXPECT_GT(random_.draws(), int(k.draws.size())) << k.name;
        else
            EXPECT_EQ(random_.draws(), int(k.draws.size())) << k.name;
        // A take goes through the match's target update, whose fake hands over the ball. A knock
        // must not reach it and uses the quiet possession change checked further down.
        EXPECT_EQ(Log().targets.size(), took ? 1u : 0u) << k.name;
        EXPECT_EQ(p->holds_ball, took ? 1 : 0) << k.name;
        EXPECT_EQ(C(2)->holds_ball, took ? 1 : 0) << k.name;
        // The knocked ball's throw applies the change itself.
        EXPECT_EQ(Log().play_state_changes, took || knocked ? 1 : 0) << k.name;
        EXPECT_EQ(Log().possession_changes, knocked ? 1 : 0) << k.name;
        EXPECT_EQ(int32_t(C(2)->state_word), knocked ? 15 : 5) << k.name;
        EXPECT_EQ(Log().pair_cues, took || knocked ? 1 : 0) << k.name;
        const std::vector<std::pair<uint32_t, int32_t>> floats =
            took || knocked ? std::vector<std::pair<uint32_t, int32_t>>{{team(0).address(), 4}}
                            : std::vector<std::pair<uint32_t, int32_t>>{};
        EXPECT_EQ(Log().side_floats, floats) << k.name;
    }
}

TEST_F(PlayerStepTest, ContestNeedsAShotInFlightRisingOrLevelWithinReachAndClearance) {
    struct Case {
        const char* name;
        uint8_t in_flight;
        float vz;
        // Clearance is the reach point less the ball's height: 3.25 gives -0.75, under the lower
        // limit of -0.5, and 1.25 gives 1.25, over the upper limit of 1.0. Across the floor the
        // player stands at x 1, so a ball at 2.5 is 1.5 away.
        float bx, bheight;
    };
    // Reach point 2.5 above the feet; clearance allowed from -0.5 to 1.0.
    const Case cases[] = {
        {"no shot in flight", 0, 0.0f, 1.0f, 2.0f},
        {"falling", 1, -0.25f, 1.0f, 2.0f},
        {"too far across the floor", 1, 0.0f, 2.5f, 2.0f},
        {"too high", 1, 0.0f, 1.0f, 3.25f},
        {"too low", 1, 0.0f, 1.0f, 1.25f},
    };
    for (const Case& k : cases) {
        Log() = {};
        ball()->in_flight = k.in_flight;
        ball_state()->velocity[2] = k.vz;
        Place(2, 1.0f, 2.0f, 0.0f);
        PlaceBall(k.bx, 2.0f, k.bheight);
        random_.ResetCount();
        ContestBallInFlight(guest(), P(2));
        // No draw at all shows that these conditions are tested before any roll, so a contest that
        // cannot happen does not use up random numbers.
        EXPECT_EQ(random_.draws(), 0) << k.name;
        EXPECT_EQ(Log().pair_cues, 0) << k.name;
    }
}

TEST_F(PlayerStepTest, FoulRollDrawsOnlyWithTheOptionSet) {
    struct Case {
        const char* name;
        uint8_t option;
        // Read modulo 100 against a chance of 60: 159 leaves 59 and fouls, while 60 itself does
        // not.
        uint32_t draw;
        uint32_t answer;
        int draws;
    };
    const Case cases[] = {
        {"option clear", 0, 0, 0, 0},
        {"59 fouls", 1, 59, 1, 1},
        {"159 fouls", 1, 159, 1, 1},
        {"60 does not", 1, 60, 0, 1},
    };
    for (const Case& k : cases) {
        Store8(kOptionByte, k.option);
        random_.ResetCount();
        // A number is queued only if the case will draw it. With the option clear nothing is
        // drawn, and a leftover number could otherwise reach the next case.
        if (k.draws != 0) random_.Queue({k.draw});
        EXPECT_EQ(RollFoulChance(guest(), 0, P(3), P(8)), k.answer) << k.name;
        EXPECT_EQ(random_.draws(), k.draws) << k.name;
    }
}

TEST_F(PlayerStepTest, LivePhaseCallsTheFoulOnTheMarkedPlayerWhileTheTeamMayFoul) {
    struct Case {
        const char* name;
        int32_t phase;
        uint8_t marked;
        // The limit is five: a team at 4 may still foul, and one at 5 does not even roll.
        int32_t team_counter;
        bool foul;
        int draws;
    };
    const Case cases[] = {
        {"fouls", 3, 1, 4, true, 1},
        {"no opponent marked", 3, 0, 4, false, 0},
        {"team at five", 3, 1, 5, false, 0},
        {"not live", 2, 1, 4, false, 0},
    };
    Store8(kOptionByte, 1);
    const uint32_t frame = Alloc(16);
    for (const Case& k : cases) {
        Log() = {};
        play_state()->phase = k.phase;
        C(3)->opponent_marked = k.marked;
        C(3)->marked_slot = 8;
        team(0)->counter236 = k.team_counter;
        random_.ResetCount();
        // A 10 is below the foul chance of 60, so the foul follows whenever the roll is reached.
        // In the other rows the expected draw count of 0 shows that the roll was never made.
        if (k.draws != 0) random_.Queue({10});
        UpdatePlayerStep(guest(), P(3), frame);
        const std::vector<std::pair<uint32_t, uint32_t>> fouls =
            k.foul ? std::vector<std::pair<uint32_t, uint32_t>>{{P(3).address(), P(8).address()}}
                   : std::vector<std::pair<uint32_t, uint32_t>>{};
        EXPECT_EQ(Log().fouls, fouls) << k.name;
        EXPECT_EQ(random_.draws(), k.draws) << k.name;
        // The action step runs once in every row, so calling a foul does not replace the player's
        // normal step.
        EXPECT_EQ(Log().steps.size(), 1u) << k.name;
    }
}

// ---- rule clocks and sprint meter ----------------------------------------

class PlayerTimersTest : public PlayerStepTest {
  protected:
    // Runs after the base constructor, so the step time is already 0.25 and the attack is toward
    // +x. The point (10, 1) used below lies inside the lane these values describe, short of the
    // basket line at 12.
    PlayerTimersTest() {
        StoreF32(psd::kConst15A8, 3.0f);
        StoreF32(psd::kConst10C4, 0.25f);
        StoreF32(psd::kLaneDepth, 8.0f);
        StoreF32(psd::kBasketX, 12.0f);
        StoreF32(psd::kLaneYMin, -2.0f);
        StoreF32(psd::kLaneYMax, 2.0f);
        // Slot 0 holds the ball in a plain state; nobody sprints.
        GiveBallToPlayer(guest(), ball(), P(0));
        for (int i = 0; i < 10; ++i) P(i)->byte128 = 1;
    }
    GuestPtr<SharedRecord28> Stats(int i) { return GuestPtr<SharedRecord28>(P(i)->foul_record); }
};

TEST_F(PlayerTimersTest, ComputerLaneTimeGrowsByTheFactorAndALostFlagClearsItAtOnce) {
    for (int i : {1, 6}) Place(i, 10.0f, 1.0f, 0.0f);
    P(1)->pad = 0;
    P(2)->pad = -1;
    Place(2, 10.0f, 1.0f, 0.0f);
    UpdatePlayerTimers(guest(), P(1));
    UpdatePlayerTimers(guest(), P(2));
    UpdatePlayerTimers(guest(), P(6));
    EXPECT_FLOAT_EQ(P(1)->float64[1], 0.25f);
    // A computer player's step is multiplied by the factor of 3: 0.25 becomes 0.75, while the
    // pad-driven player in the same spot gets the plain 0.25.
    EXPECT_FLOAT_EQ(P(2)->float64[1], 0.75f);
    EXPECT_FLOAT_EQ(P(6)->float64[1], 0.0f);  // the team without the ball

    // With no holder the flag stays; the stopped clock clears it and the time.
    ReleaseBall(guest(), ball());
    UpdatePlayerTimers(guest(), P(1));
    EXPECT_EQ(P(1)->byte130, 1);
    // The second step adds another 0.25 although nobody holds the ball, because the flag in
    // byte130 is still set.
    EXPECT_FLOAT_EQ(P(1)->float64[1], 0.5f);
    play_state()->clock_running = 0;
    UpdatePlayerTimers(guest(), P(1));
    EXPECT_EQ(P(1)->byte130, 0);
    EXPECT_FLOAT_EQ(P(1)->float64[1], 0.0f);
}

TEST_F(PlayerTimersTest, CarrierCountsBackCourtAndFacingTimeOnlyStrictlyInsideTheirAreas) {
    struct Case {
        const char* name;
        float x, y;
        float facing_x, facing_y;
        float back_court, facing;  // after one step from 1.0 each
    };
    // The areas exclude their edges. At x 0 the carrier is no longer in the back court, and at x
    // 12 he is not in front of the basket, so both clocks fall to 0 there. In the deep area the
    // direction also matters: time runs only while he faces away from the basket.
    const Case cases[] = {
        {"back court", -0.5f, 0.0f, 1.0f, 0.0f, 1.25f, 0.0f},
        {"exactly on the half line", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"deep, back to the basket", 10.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.25f},
        {"deep, facing the basket", 10.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"on the basket point", 12.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        Place(0, k.x, k.y, 0.0f);
        C(0)->facing[0] = k.facing_x;
        C(0)->facing[1] = k.facing_y;
        // A start of 1.0 tells the outcomes apart: 1.25 means that the clock ran, 0 that it was
        // cleared, and 1.0 would mean that it was not touched.
        P(0)->float64[2] = 1.0f;
        P(0)->float76 = 1.0f;
        UpdatePlayerTimers(guest(), P(0));
        EXPECT_FLOAT_EQ(P(0)->float64[2], k.back_court) << k.name;
        EXPECT_FLOAT_EQ(P(0)->float76, k.facing) << k.name;
    }
}

TEST_F(PlayerTimersTest, HoldTimerRunsInTheHoldStateWithTheBall) {
    C(0)->state_word = 3;
    C(0)->holds_ball = 1;
    UpdatePlayerTimers(guest(), P(0));
    UpdatePlayerTimers(guest(), P(0));
    // Two steps of 0.25. Losing the controller's ball byte then clears the time at once, although
    // the state is still 3.
    EXPECT_FLOAT_EQ(P(0)->float172[1], 0.5f);
    C(0)->holds_ball = 0;
    UpdatePlayerTimers(guest(), P(0));
    EXPECT_FLOAT_EQ(P(0)->float172[1], 0.0f);
}

TEST_F(PlayerTimersTest, JumpCountdownStartsTheJumpOnceWhenItReachesZero) {
    struct Case {
        const char* name;
        int32_t count;
        std::vector<int> jumps;  // the steps (of three) that start a jump
        int32_t after;
    };
    const Case cases[] = {
        {"one", 1, {0}, 0},
        {"two", 2, {1}, 0},
        {"zero", 0, {}, 0},
        {"negative", -1, {}, -1},
    };
    for (const Case& k : cases) {
        P(4)->word116 = k.count;
        std::vector<int> jumps;
        for (int step = 0; step < 3; ++step) {
            // The state is set back before each step, so a 10 read afterwards belongs to that
            // step. Without this, one jump would be counted again in the steps that follow.
            C(4)->state_word = 0;
            UpdatePlayerTimers(guest(), P(4));
            if (int32_t(C(4)->state_word) == 10) jumps.push_back(step);
        }
        EXPECT_EQ(jumps, k.jumps) << k.name;
        EXPECT_EQ(int32_t(P(4)->word116), k.after) << k.name;
    }
}

TEST_F(PlayerTimersTest, SprintCyclesLowerTheCapOncePerCycleDownToItsFloorAndOnlyWithTheOption) {
    // The meter moves 1/16 per step; refilled above 0.5 and sprinted under
    // 0.25 the cap drops by 1/8, never under 0.6.
    StoreF32(psd::kConst15A8, 0.125f);
    StoreF32(psd::kSprintRefillLevel, 0.5f);
    StoreF32(psd::kConst15C0, 0.6f);
    struct Case {
        const char* name;
        uint8_t option;
        std::vector<float> caps;
    };
    // Each full cycle takes 0.125 off the cap: 0.875, 0.75, 0.625. The next would be 0.5, so the
    // floor of 0.6 takes over and the cap stays there.
    const Case cases[] = {
        {"option on", 1, {0.875f, 0.75f, 0.625f, 0.6f, 0.6f}},
        {"option off", 0, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& k : cases) {
        Store8(kOptionByteB, k.option);
        Stats(3)->value0 = 1.0f;
        Stats(3)->value4 = 1.0f;
        P(3)->byte128 = 1;
        std::vector<float> caps;
        for (size_t cycle = 0; cycle < k.caps.size(); ++cycle) {
            // The sprint comes first and the refill second. The refill must pass 0.5 before the
            // next sprint can lower the cap again, so the cap drops once per cycle and not on each
            // low step.
            for (int32_t sprinting : {1, 0}) {
                C(3)->target_kind = sprinting;
                // At 1/16 per step, 24 steps move the meter by up to 1.5. That is more than the
                // full range, so each half of the cycle runs into its end and the bounds below are
                // really tested.
                for (int step = 0; step < 24; ++step) {
                    UpdatePlayerTimers(guest(), P(3));
                    ASSERT_LE(float(Stats(3)->value0), float(Stats(3)->value4)) << k.name;
                    ASSERT_GE(float(Stats(3)->value0), 0.0f) << k.name;
                }
                if (sprinting) caps.push_back(Stats(3)->value4);
            }
        }
        // Exact comparison works here because the eighths have exact float values and the floor is
        // the same 0.6f that was stored.
        EXPECT_EQ(caps, k.caps) << k.name;
    }
}

TEST_F(PlayerTimersTest, PlayerWithoutAStatsRecordKeepsHisOtherClocks) {
    // Without the record there is no sprint meter to update. The step must pass over that part and
    // still advance the hold timer, which ends at one step of 0.25.
    P(0)->foul_record = 0;
    C(0)->state_word = 3;
    C(0)->holds_ball = 1;
    UpdatePlayerTimers(guest(), P(0));
    EXPECT_FLOAT_EQ(P(0)->float172[1], 0.25f);
}

// ---- loose-ball pickup ---------------------------------------------------

TEST_F(PlayerStepTest, LooseBallIsTakenOnlyStrictlyWithinReachAndBand) {
    StoreF32(psd::kConst10C4, 0.25f);  // reach 0.5 across the floor
    StoreF32(psd::kGroundPickupReach, 1.25f);
    StoreF32(psd::kAirPickupReach, 2.0f);
    struct Case {
        const char* name;
        float bx, bheight;
        float height;
        int32_t phase;
        int32_t state;
        uint8_t holds;
        bool taken;
        bool state13;
    };
    // The limits themselves are excluded: 0.375 squared is 0.140625 and passes, while 0.5 squared
    // is exactly 0.25 and fails, as does a height of exactly 1.25. The airborne player is at 0.5,
    // so a ball at 2.0 is 1.5 above him, within the air reach of 2.0 but beyond the ground reach
    // of 1.25. In the air the pickup also depends on the phase: 3 allows it and 7 does not.
    const Case cases[] = {
        {"within reach", 0.375f, 1.0f, 0.0f, 3, 0, 0, true, true},
        {"exactly the squared reach", 0.5f, 0.0f, 0.0f, 3, 0, 0, false, false},
        {"exactly the band", 0.0f, 1.25f, 0.0f, 3, 0, 0, false, false},
        {"below the band", 0.0f, -1.0f, 0.0f, 3, 0, 0, true, true},
        {"airborne", 0.125f, 2.0f, 0.5f, 3, 0, 0, true, false},
        {"airborne outside live play", 0.125f, 2.0f, 0.5f, 7, 0, 0, false, false},
        {"timed shot state", 0.0f, 0.0f, 0.0f, 3, 6, 0, false, false},
        {"already holding", 0.0f, 0.0f, 0.0f, 3, 0, 1, false, false},
    };
    for (const Case& k : cases) {
        Log() = {};
        // A case that takes the ball leaves it with a holder, so the ball is reset first and then
        // marked as thrown to make it loose again.
        ResetBall(guest(), ball());
        ball()->thrown = 1;
        const GuestPtr<Player> p = P(3);
        p->holds_ball = k.holds;
        C(3)->holds_ball = 0;
        C(3)->state_word = k.state;
        C(3)->air_countdown = 0.5f;
        play_state()->phase = k.phase;
        Place(3, 2.0f, 1.0f, k.height);
        PlaceBall(2.0f + k.bx, 1.0f, k.bheight);

        TryPickUpLooseBall(guest(), p);

        EXPECT_EQ(Log().targets.size(), k.taken ? 1u : 0u) << k.name;
        EXPECT_EQ(int32_t(ball()->holder_slot), k.taken ? 3 : -1) << k.name;
        if (k.taken) {
            EXPECT_EQ(p->holds_ball, 1) << k.name;
            EXPECT_EQ(C(3)->holds_ball, 1) << k.name;
        }
        // Only a pickup from the floor puts the controller into state 13. An airborne player takes
        // the ball and keeps the state he was in.
        EXPECT_EQ(int32_t(C(3)->state_word), k.state13 ? 13 : k.state) << k.name;
        // A pickup fires one cue, code 1 with the player's presentation id; a refused one must
        // fire none.
        const std::vector<std::pair<uint32_t, int32_t>> cues =
            k.taken ? std::vector<std::pair<uint32_t, int32_t>>{{1u, int32_t(p->presentation_id)}}
                    : std::vector<std::pair<uint32_t, int32_t>>{};
        EXPECT_EQ(Log().player_cues, cues) << k.name;
    }
}

}  // namespace player_step_test
