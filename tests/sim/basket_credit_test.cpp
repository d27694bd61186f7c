// The basket credit, the countdown release, the scorer cue the match fires,
// and the lane exit point.

#include "generated/default/sim/basket_credit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_step.h"
#include "generated/default/sim/player_step_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/sim_match_world.h"

namespace basket_credit_test {

using namespace title;
namespace psd = title::player_step_data;
namespace sc = title::sim_calls;

// Arguments of the patched calls, one list per function, in call order. Comparing whole lists
// catches an extra call as well as a wrong argument.
struct Calls {
    std::vector<int32_t> selectors;
    std::vector<std::array<int32_t, 3>> scorer_cues;
    std::vector<int32_t> side_states;
};
// Shared static storage, because the patched functions have no access to the fixture. Cases that
// call more than once clear it with Log() = {} when they need separate results.
Calls& Log() {
    static Calls calls;
    return calls;
}
void ChooseCue(Guest&, int32_t selector) { Log().selectors.push_back(selector); }
void ScorerCue(Guest&, int32_t shooter, int32_t passer, int32_t points) {
    Log().scorer_cues.push_back({shooter, passer, points});
}
void SideState(Guest&, uint32_t, int32_t flag) { Log().side_states.push_back(flag); }

class BasketCreditTest : public test::SimMatchWorld {
  protected:
    // Sets up live play with a shot already in the air. Tests that leave these fields alone rely
    // on slot 3 as the shooter and slot 1 as the passer.
    BasketCreditTest() {
        Log() = {};
        Patch(sc::kChooseAndFireMatchCue, &TranslatedEntry<&ChooseCue>);
        Patch(sc::kFirePlayerMatchCue3, &TranslatedEntry<&ScorerCue>);
        Patch(sc::kUpdatePlayerSideState, &TranslatedEntry<&SideState>);
        StoreF32(psd::kFloatOrigin, 0.0f);
        StoreF32(psd::kFloatUnit, 1.0f);
        StoreF32(psd::kRimX, 12.5f);
        StoreF32(psd::kRimHeight, 3.0f);
        // The direction gives the rim's sign: 12.5 x -1 puts the credited rim at x = -12.5, which
        // the countdown release test expects.
        match()->defend_direction = -1.0f;
        play_state()->phase = 3;
        play_state()->clock_running = 1;
        // Slot 3 shot after a pass from slot 1.
        ball()->last_slot = 3;
        ball()->passer_slot = 1;
        ball()->in_flight = 1;
        // Three different nonzero speeds, so a test can see that the basket stops the ball along x
        // and y but leaves the vertical 0.125 alone.
        ball()->velocity[0] = 0.5f;
        ball()->velocity[1] = 0.25f;
        ball()->velocity[2] = 0.125f;
    }
    // Cues carry the player's presentation id and not the slot number, so expected cues go through
    // this lookup.
    int32_t Roster(int slot) { return SlotPlayer(slot)->presentation_id; }
    // Copies raw guest memory, so two snapshots can be compared byte by byte without naming any
    // field.
    std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
        std::vector<uint8_t> out(size);
        std::memcpy(out.data(), GuestToHost(address), size);
        return out;
    }
};

TEST_F(BasketCreditTest, ScoreBasketNamesAQuickPasserAndChoosesTheBasketCue) {
    struct Case {
        const char* name;
        float since_catch, flight_time;  // the hold before the shot is their difference
        int32_t passer_slot;
        int32_t points;
        uint32_t quiet;
        bool passer_named;
        std::vector<int32_t> selectors;
    };
    // The passer is named only when the hold is strictly below the unit of 1: 1.5 - 0.5 = 1 is too
    // long, 1.25 - 0.5 = 0.75 is quick enough. Passer slots of -1 and 12 fall outside the ten
    // slots and give -1. Three points choose selector 6, one or two choose 1, and a quiet basket
    // chooses none but still sends the scorer cue.
    const Case cases[] = {
        {"hold equal to the unit", 1.5f, 0.5f, 1, 2, 0, false, {1}},
        {"quick pass, three points", 1.25f, 0.5f, 1, 3, 0, true, {6}},
        {"quiet", 1.25f, 0.5f, 1, 2, 1, true, {}},
        {"one point", 1.25f, 0.5f, 1, 1, 0, true, {1}},
        {"no passer", 1.25f, 0.5f, -1, 2, 0, false, {1}},
        {"passer index past the slots", 1.25f, 0.5f, 12, 2, 0, false, {1}},
    };
    for (const Case& k : cases) {
        Log() = {};
        ball()->since_catch = k.since_catch;
        ball()->flight_time = k.flight_time;
        ball()->passer_slot = k.passer_slot;
        ball()->value = k.points;
        // Set again for each case because scoring ends the flight and clears it.
        ball()->in_flight = 1;
        ScoreBasket(guest(), ball(), k.quiet);
        const std::array<int32_t, 3> cue{Roster(3), k.passer_named ? Roster(1) : -1, k.points};
        EXPECT_EQ(Log().scorer_cues, (std::vector<std::array<int32_t, 3>>{cue})) << k.name;
        EXPECT_EQ(Log().selectors, k.selectors) << k.name;
        EXPECT_EQ(ball()->in_flight, 0) << k.name;
        EXPECT_FLOAT_EQ(ball()->velocity[0], 0.0f) << k.name;
        EXPECT_FLOAT_EQ(ball()->velocity[1], 0.0f) << k.name;
        EXPECT_FLOAT_EQ(ball()->velocity[2], 0.125f) << k.name;
    }
}

TEST_F(BasketCreditTest, ScoreBasketTellsTheMatchWhichSideHoldsPossession) {
    // Both calls are quiet, which shows that muting the basket cue does not mute the side state.
    // The flag changes from 0 to 1 once possession moves from team 0 to team 1.
    ScoreBasket(guest(), ball(), 1);
    team(0)->has_possession = 0;
    team(1)->has_possession = 1;
    ScoreBasket(guest(), ball(), 1);
    EXPECT_EQ(Log().side_states, (std::vector<int32_t>{0, 1}));
}

TEST_F(BasketCreditTest, ScoreBasketWithCuesIsTheLoudBasket) {
    ball()->value = 3;
    // Equivalent to ScoreBasket with quiet at 0: three points give selector 6 along with the
    // scorer cue.
    ScoreBasketWithCues(guest(), ball());
    EXPECT_EQ(Log().selectors, (std::vector<int32_t>{6}));
    EXPECT_EQ(Log().scorer_cues.size(), 1u);
}

TEST_F(BasketCreditTest, CountdownReleaseOutsideLivePlayChangesNoByte) {
    struct Case {
        const char* name;
        int32_t phase;
        uint8_t clock_running;
    };
    // Each case breaks one condition only. Phases 2 and 7 run with the clock on, and the last case
    // is in phase 3 with the clock stopped, so the phase and the clock are each shown to block the
    // release alone.
    const Case cases[] = {{"phase 2", 2, 1}, {"phase 7", 7, 1}, {"clock stopped", 3, 0}};
    // Gives the release a real holder to take the ball from, so unchanged bytes mean the call
    // refused and not that there was nothing to do.
    GiveBallToPlayer(guest(), ball(), SlotPlayer(3));
    for (const Case& k : cases) {
        play_state()->phase = k.phase;
        play_state()->clock_running = k.clock_running;
        // Taken after the phase and clock are written and just before the call, so any difference
        // comes from the release alone.
        const auto ball_before = Bytes(ball().address(), sizeof(Ball));
        const auto state_before = Bytes(ball_state().address(), sizeof(BallState));
        ReleaseBallOnCountdown(guest(), ball(), 1);
        EXPECT_EQ(Bytes(ball().address(), sizeof(Ball)), ball_before) << k.name;
        EXPECT_EQ(Bytes(ball_state().address(), sizeof(BallState)), state_before) << k.name;
        EXPECT_TRUE(Log().scorer_cues.empty()) << k.name;
    }
}

TEST_F(BasketCreditTest, CountdownReleaseCreditsTwoAndRestsTheBallAtTheRimKeepingTheOtherFields) {
    struct Case {
        const char* name;
        uint32_t check;
        int32_t dead_ball;
    };
    // With the check on, the dead ball countdown becomes 10. With it off, the -4 stored below
    // survives, which separates the two paths. The rest of the result is the same for both.
    const Case cases[] = {{"holder check", 1, 10}, {"no check", 0, -4}};
    for (const Case& k : cases) {
        Log() = {};
        // Repeated in each case because the release leaves the ball without a holder.
        GiveBallToPlayer(guest(), ball(), SlotPlayer(3));
        ball()->dead_ball_countdown = -4;
        // A value of 3 shows that the release writes its own 2 points instead of keeping what was
        // there.
        ball()->value = 3;
        ball()->passer_slot = -1;
        // Fields the release does not set keep what the state held.
        const GuestPtr<BallState> s = ball_state();
        // Recognisable values go into the state before the call. The prediction, presentation mode
        // and receiver details must come through untouched, while the receiver flag, the free flag
        // and the velocity must be overwritten.
        s->predicted[0] = 7.0f;
        s->presentation_mode = 2;
        s->receiver_position[1] = -3.0f;
        s->receiver_on_side0 = 1;
        s->has_receiver = 1;
        s->free_in_play = 0;
        s->velocity[2] = 4.0f;

        ReleaseBallOnCountdown(guest(), ball(), k.check);

        EXPECT_EQ(int32_t(ball()->dead_ball_countdown), k.dead_ball) << k.name;
        EXPECT_EQ(int32_t(ball()->value), 2) << k.name;
        EXPECT_EQ(int32_t(ball()->holder_slot), -1) << k.name;
        EXPECT_EQ(SlotPlayer(3)->holds_ball, 0) << k.name;
        EXPECT_EQ(Log().scorer_cues, (std::vector<std::array<int32_t, 3>>{{Roster(3), -1, 2}})) << k.name;
        // The release credits the basket quietly: the scorer cue goes out but no basket cue is
        // chosen.
        EXPECT_TRUE(Log().selectors.empty()) << k.name;
        EXPECT_FLOAT_EQ(s->position[0], -12.5f) << k.name;
        EXPECT_FLOAT_EQ(s->position[1], 0.0f) << k.name;
        EXPECT_FLOAT_EQ(s->position[2], 3.0f) << k.name;
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s->velocity[i], 0.0f) << k.name;
        EXPECT_EQ(s->free_in_play, 1) << k.name;
        EXPECT_EQ(s->has_receiver, 0) << k.name;
        EXPECT_FLOAT_EQ(s->predicted[0], 7.0f) << k.name;
        EXPECT_EQ(int32_t(s->presentation_mode), 2) << k.name;
        EXPECT_FLOAT_EQ(s->receiver_position[1], -3.0f) << k.name;
        EXPECT_EQ(s->receiver_on_side0, 1) << k.name;
    }
}

TEST_F(BasketCreditTest, ShotCueCreditsAnyPasserInTheSlotsWhateverTheHold) {
    struct Case {
        const char* name;
        int32_t last_slot, passer_slot;
        int32_t shooter, passer;  // slots whose roster index is expected, -1 none
    };
    // Ten is the first index past the slots 0 to 9 and counts as no passer. The shooter and passer
    // are looked up separately, so a missing shooter gives -1 and the passer is still credited.
    const Case cases[] = {
        {"both", 3, 1, 3, 1},
        {"no passer", 3, -1, 3, -1},
        {"passer past the slots", 3, 10, 3, -1},
        {"no shooter", -1, 1, -1, 1},
    };
    for (const Case& k : cases) {
        Log() = {};
        ball()->last_slot = k.last_slot;
        ball()->passer_slot = k.passer_slot;
        // A hold of 9 - 0 = 9 is far beyond the unit that limits the passer in ScoreBasket, yet
        // this cue still names him.
        ball()->since_catch = 9.0f;
        ball()->flight_time = 0.0f;
        ball()->value = 2;
        FireShotCue(guest(), ball());
        const std::array<int32_t, 3> cue{k.shooter < 0 ? -1 : Roster(k.shooter),
                                         k.passer < 0 ? -1 : Roster(k.passer), 2};
        EXPECT_EQ(Log().scorer_cues, (std::vector<std::array<int32_t, 3>>{cue})) << k.name;
    }
}

// ---- lane exit -----------------------------------------------------------

// The lane: x beyond 8 at either end, up to 14; y within -1.8..1.8. A step
// is half a unit along the sector's direction.
class LaneExitTest : public test::SimMatchWorld {
  protected:
    LaneExitTest() {
        StoreF32(psd::kLaneDepth, 8.0f);
        StoreF32(psd::kCourtXMin, -14.0f);
        StoreF32(psd::kCourtXMax, 14.0f);
        StoreF32(psd::kLaneYMin, -1.8f);
        StoreF32(psd::kLaneYMax, 1.8f);
        StoreF32(psd::kConst15C0, 0.5f);
        // The opponents stand together far behind, in sector 6 (-x) only.
        for (int i = 5; i < 10; ++i) Place(i, -10.0f, 0.0f);
    }
    void Place(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = 0.0f;
    }
    // Runs the search into a fresh 12-byte guest buffer, room for three floats, and also checks
    // that the function returns the buffer it was given.
    std::array<float, 3> Exit(int slot) {
        const GuestPtr<be<float>> out(Alloc(12));
        EXPECT_EQ(FindLaneExitPoint(guest(), out, SlotPlayer(slot)), out.address());
        return {out[0], out[1], out[2]};
    }
};

TEST_F(LaneExitTest, PlayerOutsideTheLanesGetsHisOwnPosition) {
    // An x of 5 is short of the lane's 8, so no search is made and the height of 0.25 is copied
    // along with the rest.
    Place(2, 5.0f, 0.5f);
    Pose(2)->position[2] = 0.25f;
    EXPECT_EQ(Exit(2), (std::array<float, 3>{5.0f, 0.5f, 0.25f}));
}

TEST_F(LaneExitTest, FewestStepsWinAndEqualCountsGoToTheLowerSector) {
    // Sectors 0 (+y) and 4 (-y) both leave after four steps; +x needs six.
    Place(2, 11.0f, 0.0f);
    // Three steps reach y = 1.5, still inside 1.8, and the fourth reaches 2. Both sides tie at
    // four, so the lower sector number decides.
    EXPECT_EQ(Exit(2), (std::array<float, 3>{11.0f, 2.0f, 0.0f}));
    // Closer to the lower edge, -y wins.
    Place(2, 11.0f, -1.0f);
    // From y = -1 two steps reach -2, while the other side needs six to reach 2.
    EXPECT_EQ(Exit(2), (std::array<float, 3>{11.0f, -2.0f, 0.0f}));
}

TEST_F(LaneExitTest, ExitBeyondTheEndLineIsNeverChosen) {
    // +x leaves the lane after two steps, but past the end line.
    Place(2, 13.2f, 0.0f);
    // Two steps along +x would end at 14.2, past the end line at 14, so the longer way of four
    // steps to y = 2 is taken.
    const auto exit = Exit(2);
    EXPECT_FLOAT_EQ(exit[0], 13.2f);
    EXPECT_FLOAT_EQ(exit[1], 2.0f);
}

TEST_F(LaneExitTest, PlayerShutInOnEverySideStaysWhereHeIs) {
    // The +x ways end beyond the end line; an opponent stands in each other way.
    Place(2, 13.2f, 0.0f);
    // All five opponents are needed, one for each sector that does not run toward the end line.
    // Moving any of them out of his sector would open a way out and change the result.
    Place(5, 13.2f, 5.0f);   // sector 0
    Place(6, 13.2f, -5.0f);  // sector 4
    Place(7, 5.0f, -5.0f);   // sector 5
    Place(8, 5.0f, 0.0f);    // sector 6
    Place(9, 5.0f, 5.0f);    // sector 7
    EXPECT_EQ(Exit(2), (std::array<float, 3>{13.2f, 0.0f, 0.0f}));
}

TEST_F(LaneExitTest, ZeroLengthStepsGiveUpEverySectorInsteadOfWalkingForever) {
    // With a step of 0 the tested point never leaves the lane, so the search needs its own limit
    // to end. Having no exit, it falls back to the player's own position.
    StoreF32(psd::kConst15C0, 0.0f);
    Place(2, 11.0f, 0.5f);
    EXPECT_EQ(Exit(2), (std::array<float, 3>{11.0f, 0.5f, 0.0f}));
}

}  // namespace basket_credit_test
