// A steal attempt on the opposing carrier: its gates, its score and the foul
// a clearly failed attempt can become.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

constexpr uint32_t kTryStealBall = 0x82098dd0;
// Slot 6 belongs to side 1 and slot 0 to side 0, so the team fields that matter to the stealer are
// those of team(1).
constexpr uint32_t kStealer = 6;
constexpr uint32_t kCarrier = 0;

// Holds both directions of the exchange: answers a test sets for the patched functions, and
// records of the calls they received.
struct StealLog {
    int turns = 0;
    std::map<uint32_t, int32_t> sectors;  // by controller
    uint32_t rated_above = 0;
    uint32_t option_byte = 0;
    uint32_t level_cue = 1;
    std::vector<uint32_t> side_float_codes;
    std::vector<uint32_t> targets;
    std::vector<float> presentation;
    std::vector<int32_t> chance_cues;
    std::vector<std::vector<uint32_t>> fouls;
};
// Static because the patched functions receive guest arguments and no fixture; the fixture's
// constructor resets it for each test.
StealLog& Steal() {
    static StealLog log;
    return log;
}
void StealFace(Guest&, uint32_t) { ++Steal().turns; }
// A controller without an entry answers sector 0, since the map lookup creates a zero value.
int32_t StealSector(Guest&, uint32_t controller) { return Steal().sectors[controller]; }
uint32_t StealRatedAbove(Guest&, uint32_t, uint32_t) { return Steal().rated_above; }
int32_t StealRating(Guest&, uint32_t, uint32_t) { return 4; }
uint32_t StealZone(Guest&, uint32_t) { return 0; }
uint32_t StealOptionByte(Guest&) { return Steal().option_byte; }
void StealTarget(Guest&, uint32_t, uint32_t player, uint32_t) { Steal().targets.push_back(player); }
void StealSideFloats(Guest&, uint32_t, uint32_t, uint32_t code) { Steal().side_float_codes.push_back(code); }
void StealPresentation(Guest&, float value) { Steal().presentation.push_back(value); }
uint32_t StealLevelCue(Guest&, uint32_t, uint32_t, uint32_t) { return Steal().level_cue; }
// Records the percentage and answers 0, so the cue's outcome does not vary between runs.
uint32_t StealChanceCue(Guest&, int32_t percent) {
    Steal().chance_cues.push_back(percent);
    return 0;
}
// Stored in argument order, so index 1 is the fouler, 2 the fouled player and 3 the flag.
void StealFoul(Guest&, uint32_t match, uint32_t fouler, uint32_t fouled, uint32_t flag) {
    Steal().fouls.push_back({match, fouler, fouled, flag});
}

// Builds a scene in which a steal can happen and replaces the functions around the attempt with
// scripted ones. Tests then change one condition, queue the rolls the attempt will draw and look
// at the log.
class StealAttemptTest : public test::SimMatchWorld {
  public:
    // The case tables set the scene up through these.
    using SimMatchWorld::ball;
    using SimMatchWorld::play_state;
    using SimWorld::Pose;
    using SimWorld::SlotController;
    using SimWorld::SlotPlayer;

    StealAttemptTest() : random_(base()) {
        Steal() = {};
        Patch(0x820c2aa8, &TranslatedEntry<&StealFace>);
        Patch(0x820c2a68, &TranslatedEntry<&StealSector>);
        Patch(0x820c29e0, &TranslatedEntry<&StealRatedAbove>);
        Patch(0x820c6ed8, &TranslatedEntry<&StealRating>);
        Patch(sim_calls::kClassifyCourtPoint, &TranslatedEntry<&StealZone>);
        Patch(0x82092e08, &TranslatedEntry<&StealOptionByte>);
        Patch(0x820910e0, &TranslatedEntry<&StealTarget>);
        Patch(0x820925d0, &TranslatedEntry<&StealSideFloats>);
        Patch(0x820d9e08, &TranslatedEntry<&StealPresentation>);
        Patch(0x820dbdc0, &TranslatedEntry<&StealLevelCue>);
        Patch(0x820dabf0, &TranslatedEntry<&StealChanceCue>);
        Patch(0x82095520, &TranslatedEntry<&StealFoul>);
        // Live phase, running clock and time left: the gate test breaks these conditions one by
        // one, so they must hold at the start.
        play_state()->phase = 3;
        play_state()->clock_running = 1;
        play_state()->clock = 100.0f;
        for (int side = 0; side < 2; ++side) {
            // Without pads the score is free of the 10-point loss that the facing test brings in
            // on purpose.
            team(side)->pad_count = 0;
            team(side)->flag276 = 0;
            team(side)->counter236 = 0;
        }
        for (int i = 0; i < 10; ++i) {
            SlotPlayer(i)->holds_ball = 0;
            SlotController(i)->state_word = 1;
            SlotController(i)->action_flag = 0;
            SlotController(i)->move_countdown = 0.0f;
            SlotController(i)->target_kind = 0;
            SlotController(i)->after_carry_countdown = 0.0f;
            // The other players stand ten units away along x, so the stealer and the carrier are
            // alone near the origin.
            Pose(i)->position[0] = -10.0f;
            Pose(i)->position[1] = -6.0f + 1.2f * float(i);
            Pose(i)->position[2] = 0.0f;
        }
        Pose(kStealer)->position[0] = 0.0f;
        Pose(kStealer)->position[1] = 0.0f;
        // One unit from the stealer is within reach; the gate test moves the carrier to 3 to put
        // him out of it.
        Pose(kCarrier)->position[0] = 1.0f;
        Pose(kCarrier)->position[1] = 0.0f;
        SlotPlayer(kCarrier)->holds_ball = 1;
        // The player's flag and both slots of the ball have to name the same carrier. A successful
        // attempt changes them, so tests that try again set up what they need first.
        ball()->holder_slot = int32_t(kCarrier);
        ball()->last_slot = int32_t(kCarrier);
    }
    void Attempt() { CallGuest(guest(), kTryStealBall, SlotPlayer(kStealer).address()); }
    // Keys are controller addresses, because that is the argument StealSector receives.
    void Sectors(int32_t carrier, int32_t stealer) {
        Steal().sectors[SlotController(kCarrier).address()] = carrier;
        Steal().sectors[SlotController(kStealer).address()] = stealer;
    }
    // Requires exactly one recorded target, so a test with several attempts must clear the targets
    // between them.
    bool Stolen() const { return Steal().targets.size() == 1; }

    test::ScriptedRandom random_;
};

TEST_F(StealAttemptTest, GatesDecideWhetherTheStealerEvenTurns) {
    struct Case {
        const char* name;
        void (*setup)(StealAttemptTest&);
        int turns;
        int draws;
    };
    // The two numbers show how far an attempt gets. With 0 turns it ends before the stealer faces
    // the carrier; with 1 turn and no draw it ends before the gate roll. A gate roll of 49 fails.
    // A roll of 50 passes, and the out-of-reach row then ends after that single draw, so reach is
    // tested before the score roll.
    const Case cases[] = {
        {"the stealer holds the ball", [](StealAttemptTest& t) { t.SlotPlayer(kStealer)->holds_ball = 1; }, 0,
         0},
        {"a timed action holds him", [](StealAttemptTest& t) { t.SlotController(kStealer)->action_flag = 1; },
         0, 0},
        {"he is off the floor", [](StealAttemptTest& t) { t.Pose(kStealer)->position[2] = 0.5f; }, 0, 0},
        {"not live play", [](StealAttemptTest& t) { t.play_state()->phase = 4; }, 1, 0},
        {"the clock stands", [](StealAttemptTest& t) { t.play_state()->clock_running = 0; }, 1, 0},
        {"nobody held the ball", [](StealAttemptTest& t) { t.ball()->last_slot = -1; }, 1, 0},
        {"the carrier is a teammate", [](StealAttemptTest& t) { t.ball()->last_slot = 5; }, 1, 0},
        {"the carrier is moving",
         [](StealAttemptTest& t) { t.SlotController(kCarrier)->move_countdown = 1.0f; }, 1, 0},
        {"the gate roll fails", [](StealAttemptTest& t) { t.random_.Queue({49}); }, 1, 1},
        {"the carrier is out of reach",
         [](StealAttemptTest& t) {
             t.Pose(kCarrier)->position[0] = 3.0f;
             t.random_.Queue({50});
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steal().turns = 0;
        random_.ResetCount();
        StealAttemptTest& self = *this;
        // Each setup breaks one condition of the scene; the lambdas capture nothing, which lets
        // the table hold them as plain function pointers.
        c.setup(self);
        Attempt();
        EXPECT_EQ(Steal().turns, c.turns);
        EXPECT_EQ(random_.draws(), c.draws);
        EXPECT_FALSE(Stolen());
        EXPECT_TRUE(Steal().fouls.empty());
        // Back to the fixture's scene for the next case.
        SlotPlayer(kStealer)->holds_ball = 0;
        SlotController(kStealer)->action_flag = 0;
        Pose(kStealer)->position[2] = 0.0f;
        Pose(kCarrier)->position[0] = 1.0f;
        SlotController(kCarrier)->move_countdown = 0.0f;
        play_state()->phase = 3;
        play_state()->clock_running = 1;
        // Without this reset, the rows that change the last holder would also stop the cases after
        // them.
        ball()->last_slot = int32_t(kCarrier);
    }
}

// With pads on both sides the score loses 10 before the cap of 40, which
// shows the base of every sector step. A score of 51 steals, 50 does not.
TEST_F(StealAttemptTest, TheFacingOfBothPlayersGivesTheBaseScore) {
    team(0)->pad_count = 1;
    team(1)->pad_count = 1;
    struct Case {
        int32_t carrier, stealer, base;
    };
    // Each player's distance from sector 0 costs points, and the two costs add up: 0, 10, 20, 30
    // and 50 for 0 to 4 sectors, counted the shorter way round. Carrier 1 and stealer 7 are one
    // sector off each, so 50 - 10 - 10 = 30.
    const Case cases[] = {{0, 0, 50}, {1, 0, 40}, {2, 0, 30}, {3, 0, 20}, {4, 0, 0},  {5, 0, 20},
                          {6, 0, 30}, {7, 0, 40}, {0, 1, 40}, {0, 4, 0},  {1, 7, 30}, {2, 7, 20}};
    for (const Case& c : cases) {
        for (int32_t over : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.carrier << " - " << c.stealer << " over " << over);
            // A steal in the previous round leaves a recorded target and a new holder behind, so
            // both are put back before the next attempt.
            Steal().targets.clear();
            ball()->holder_slot = int32_t(kCarrier);
            ball()->last_slot = int32_t(kCarrier);
            SlotPlayer(kStealer)->holds_ball = 0;
            SlotController(kStealer)->action_flag = 0;
            Sectors(c.carrier, c.stealer);
            const int32_t score = std::min(c.base - 10, 40);
            // The first roll, 60, passes the gate. The score is subtracted from the second: base
            // 50 becomes 40, so a roll of 90 leaves 50 and fails while 91 leaves 51 and steals.
            // Base 0 becomes -10, which moves the pair to 40 and 41.
            random_.Queue({60, uint32_t(50 + score + over)});
            Attempt();
            EXPECT_EQ(Stolen(), over == 1);
        }
    }
}

TEST_F(StealAttemptTest, ASuccessfulStealTakesTheBallAndTellsThePresentation) {
    Sectors(0, 4);  // facing the carrier: base 0
    // With base 0 and no pads nothing is subtracted, so 51 is the lowest roll that steals.
    random_.Queue({60, 51});
    // Differs from the log's default of 1; with this answer the test expects the chance cue to be
    // asked, with 25.
    Steal().level_cue = 0;
    team(1)->flag276 = 1;
    Attempt();
    ASSERT_TRUE(Stolen());
    EXPECT_EQ(Steal().targets[0], SlotPlayer(kStealer).address());
    EXPECT_EQ(SlotPlayer(kStealer)->holds_ball, 1);
    EXPECT_EQ(SlotPlayer(kCarrier)->holds_ball, 0);
    EXPECT_EQ(Steal().side_float_codes, std::vector<uint32_t>{3});
    EXPECT_EQ(Steal().presentation.size(), 1u);
    EXPECT_EQ(Steal().chance_cues, std::vector<int32_t>{25});
    EXPECT_EQ(team(1)->flag276, 0);
    // One gate roll and one score roll: a successful steal draws nothing for a foul.
    EXPECT_EQ(random_.draws(), 2);
}

TEST_F(StealAttemptTest, TheGuaranteedStealGivesWayToACarrierInState11) {
    Sectors(0, 0);
    struct Case {
        const char* name;
        int32_t state;
        std::vector<uint32_t> rolls;  // state 11 skips the gate roll
        bool stolen, flag_left;
    };
    // The same roll of 0 steals in state 1 and fails in state 11, where the flag survives for a
    // later attempt. The third row shows that clearing the flag does not depend on a steal.
    const Case cases[] = {
        {"the flag outweighs the worst roll", 1, {60, 0}, true, false},
        {"state 11 cancels the flag", 11, {0}, false, true},
        {"a high roll still clears the flag but takes nothing", 11, {99}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steal().targets.clear();
        // Set again for each case, because an attempt may have cleared it.
        team(1)->flag276 = 1;
        SlotController(kCarrier)->state_word = c.state;
        SlotPlayer(kCarrier)->holds_ball = 1;
        ball()->holder_slot = int32_t(kCarrier);
        ball()->last_slot = int32_t(kCarrier);
        SlotPlayer(kStealer)->holds_ball = 0;
        SlotController(kStealer)->action_flag = 0;
        // One value per roll in drawing order; a leftover value would be drawn by the next case,
        // so a row must list exactly what its attempt uses.
        for (uint32_t r : c.rolls) random_.Queue({r});
        Attempt();
        EXPECT_EQ(Stolen(), c.stolen);
        EXPECT_EQ(team(1)->flag276 != 0, c.flag_left);
    }
}

TEST_F(StealAttemptTest, AClearlyFailedAttemptCanBecomeAFoulOnTheStealer) {
    Sectors(0, 0);  // base 50, capped to 40
    struct Case {
        const char* name;
        uint32_t option_byte;
        std::vector<uint32_t> rolls;  // gate, score, foul rolls
        bool foul;
        int draws;
    };
    // A foul needs a result below 0: the first row gives 0 - 40 = -40, while rolls of 40 and 90
    // give 0 and 50, which bring neither steal nor foul. After that, the first foul roll passes at
    // 10 and fails at 50, and the second passes at 65 and fails at 66. The draw count shows where
    // each attempt ended.
    const Case cases[] = {
        {"every gate passes", 1, {60, 0, 10, 65}, true, 4},
        {"the option is off", 0, {60, 0}, false, 2},
        {"a score of exactly 0", 1, {60, 40}, false, 2},
        {"a score of exactly 50", 1, {60, 90}, false, 2},
        {"the second roll needs a shooting carrier", 1, {60, 0, 50}, false, 3},
        {"the third roll is too high", 1, {60, 0, 10, 66}, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steal().fouls.clear();
        Steal().option_byte = c.option_byte;
        random_.ResetCount();
        for (uint32_t r : c.rolls) random_.Queue({r});
        Attempt();
        EXPECT_FALSE(Stolen());
        // An assertion rather than an expectation, because the lines below index the first foul.
        ASSERT_EQ(Steal().fouls.size(), c.foul ? 1u : 0u);
        if (c.foul) {
            EXPECT_EQ(Steal().fouls[0][1], SlotPlayer(kStealer).address());
            EXPECT_EQ(Steal().fouls[0][2], SlotPlayer(kCarrier).address());
            EXPECT_EQ(Steal().fouls[0][3], 0u);
        }
        EXPECT_EQ(random_.draws(), c.draws);
    }
}

}  // namespace
