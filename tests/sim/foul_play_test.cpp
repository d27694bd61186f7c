// A foul called in a match started as the title starts one, computer players
// on both sides: each kind of call leads to its attempts, taken one by one
// from the attempt formation by the fouled player's team, or to a restart
// from the sideline, and then play goes on with the clock running and the
// ball changing hands. No kind of call leaves the match waiting for ever.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "generated/default/core/report_observer.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/match/possession.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/sim/sim_step_world.h"
#include "tests/support/function_patch.h"

namespace foul_play_test {

using namespace title;
using test::InputBytes;

constexpr int32_t kLivePlay = 3;
constexpr int32_t kAttemptPhase = 7;
constexpr int32_t kControllerShootingState = 11;
// Steps of open play before the call, and at most this many after it.
constexpr int32_t kPlayBeforeFoul = 600;
constexpr int32_t kStepsAfterFoul = 6000;
// Play after the attempts: the clock runs this long, in match seconds.
constexpr float kPlayGoesOnSeconds = 5.0f;

GuestPtr<Player> SlotPlayer(int32_t slot) {
    return GuestPtr<Player>(GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot)))->player);
}


int64_t& AttemptsTaken() {
    static int64_t n = 0;
    return n;
}
void CountAttempt(PPCContext& ctx, uint8_t* base) {
    ++AttemptsTaken();
    TranslatedEntry<&ConsumeAttempt>(ctx, base);
}

struct FoulCase {
    const char* name;
    bool offensive;     // the fouler's side holds the ball
    bool fouled_holds;  // the fouled player keeps the ball until the call
    bool shooting;      // the fouled player is in his shot
    float along;        // where the fouled player stands, metres along his side's attack
    bool in_penalty;    // the fouler's side has used its fouls of the period
    int32_t kind;       // the call's kind
    int32_t attempts;   // attempts awarded by the call (0: none, or decided by the shot in flight)
};

// The kinds a call makes: a shot in flight, a shooting foul inside and
// beyond the arc, an offensive foul, a foul with the side in its penalty, and
// an ordinary foul.
const FoulCase kCases[] = {
    {"ShotInFlight", false, true, true, 10.0f, false, 1, 0},
    {"ShootingInsideTheArc", false, false, true, 10.0f, false, 4, 2},
    {"ShootingBeyondTheArc", false, false, true, 3.0f, false, 5, 3},
    {"Offensive", true, true, false, 4.0f, false, 2, 0},
    {"InThePenalty", false, true, false, 4.0f, true, 4, 2},
    {"Ordinary", false, true, false, 4.0f, false, 2, 0},
};

class FoulPlayTest : public ::testing::TestWithParam<FoulCase> {};

TEST_P(FoulPlayTest, TheCallLeadsToItsAttemptsOrRestartAndPlayGoesOn) {
    const FoulCase& c = GetParam();
    test::SimStepWorld w(true);
    w.StartTitleMatch(0, -1, 1);
    test::PatchFunction(w.guest().base, GuestAddressOf<&ConsumeAttempt>(), &CountAttempt);
    test::ScriptedInputLog& input = test::InputScript();
    input = test::ScriptedInputLog{};
    std::string assertions;
    ReportObserver previous;
    previous = SetReportObserver([&](const Report& r) {
        if (r.kind != ReportKind::DebugPrintf && r.kind != ReportKind::DebugPrintfPrefixed &&
            r.text.find("cue index") == std::string::npos)
            assertions += r.text + "\n";
        if (previous) previous(r);
    });
    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    int32_t clock = 0;
    const auto step = [&] {
        input.frames[clock] = test::AbsentPadsFrame(clock);
        input.arrived.insert(clock);
        ++clock;
        StepMatchSimulation(w.guest(), w.match, w.step_length);
    };
    const GuestPtr<PlayState> ps = w.MatchPlayState();
    const GuestPtr<Ball> ball = w.MatchBall();
    while (clock < 20000 &&
           !(int32_t(ps->phase) == kLivePlay && int32_t(ball->holder_slot) >= 0 && clock > kPlayBeforeFoul))
        step();
    ASSERT_EQ(int32_t(ps->phase), kLivePlay) << "no open play to foul in";

    // The side in possession and the one defending; the fouled player is the
    // holder, or (not holding) a teammate of his.
    const int32_t holder = ball->holder_slot;
    const int32_t attackers = holder < 5 ? 0 : 5, defenders = 5 - attackers;
    const int32_t teammate = attackers + (holder - attackers + 1) % 5;
    const GuestPtr<Player> fouler_p = SlotPlayer(c.offensive ? holder : defenders + 2);
    const GuestPtr<Player> fouled_p = SlotPlayer(c.offensive      ? defenders + 2
                                                 : c.fouled_holds ? holder
                                                                  : teammate);
    const float direction = w.match->attack_direction;
    w.PlaceAt(fouled_p->slot_index, c.along * direction, 1.0f);
    if (c.shooting) GuestPtr<PlayerController>(fouled_p->controller)->state_word = kControllerShootingState;
    if (c.in_penalty) GuestPtr<Team>(fouler_p->team)->penalty_fouls = 5;
    const int32_t fouled_side = GuestPtr<Team>(fouled_p->team)->side;
    const float clock_at_foul = ps->clock;

    AttemptsTaken() = 0;
    CallFoul(w.guest(), w.match, fouler_p, fouled_p, 0);
    EXPECT_EQ(int32_t(w.match->attempt_kind), c.kind);
    if (c.attempts > 0) EXPECT_EQ(int32_t(w.match->attempts_left), c.attempts);
    const int32_t side_after_call = GuestPtr<Team>(w.match->team0)->has_possession != 0 ? 0 : 1;
    // The fouled side has the ball after the call.
    EXPECT_EQ(side_after_call, fouled_side);

    int32_t attempt_steps = 0, attempt_holder = -1, first_live_after = -1;
    int32_t last_phase = -1;
    std::string phases;
    for (int32_t i = 0; i < kStepsAfterFoul; ++i) {
        step();
        const int32_t phase = ps->phase;
        if (phase != last_phase) phases += std::to_string(phase) + " ";
        last_phase = phase;
        if (phase == kAttemptPhase) {
            ++attempt_steps;
            if (int32_t(ball->holder_slot) >= 0) attempt_holder = ball->holder_slot;
        }
        if (first_live_after < 0 && phase == kLivePlay && int32_t(w.match->attempts_left) <= 0 &&
            float(ps->clock) < clock_at_foul)
            first_live_after = clock;
        if (first_live_after >= 0 && float(ps->clock) < clock_at_foul - kPlayGoesOnSeconds) break;
    }
    SetReportObserver(previous);
    std::cout << c.name << ": kind " << c.kind << ", " << AttemptsTaken()
              << " attempts taken, phases after the call " << phases << ", points " << int32_t(ps->points[0])
              << "-" << int32_t(ps->points[1]) << "\n";

    if (c.attempts > 0) {
        EXPECT_EQ(AttemptsTaken(), c.attempts) << phases;
        EXPECT_EQ(attempt_holder, fouled_p->slot_index) << "the fouled player takes his attempts";
    } else if (c.kind == 1) {
        // The shot decides: one attempt after a basket, two or three after a miss.
        EXPECT_GE(AttemptsTaken(), 1) << phases;
        EXPECT_LE(AttemptsTaken(), 3) << phases;
    } else {
        EXPECT_EQ(AttemptsTaken(), 0) << phases;
        EXPECT_EQ(attempt_steps, 0) << phases;
    }
    EXPECT_EQ(int32_t(w.match->attempts_left), 0);
    ASSERT_GE(first_live_after, 0) << "play never went on; phases " << phases;
    EXPECT_LT(float(ps->clock), clock_at_foul - kPlayGoesOnSeconds) << "the clock stopped; phases " << phases;
    EXPECT_EQ(assertions, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FoulPlayTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FoulCase>& info) { return info.param.name; });

}  // namespace foul_play_test
