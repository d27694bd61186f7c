// Fouls in whole matches, started as the title starts one with fouls on.
//
// Computer sides foul only through the player step's foul roll: a ball
// holder who has run uncontested for a while inside the arc and runs into a
// defender marks him, and the roll calls the holder's foul on him. Such a
// foul is an offensive one, so the defending side gets the ball in from the
// sideline and no attempts. A person's steal that fouls is a defensive foul:
// on a shooter, or once his side has used its fouls of the period, it gives
// the fouled side its free throws, which are taken one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

#include "generated/default/match/match_driver.h"
#include "generated/default/match/possession.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "generated/default/snapshots/random_generator.h"
#include "tests/sim/sim_step_world.h"
#include "tests/support/function_patch.h"

namespace foul_roll_match_test {

using namespace title;
using test::InputBytes;

// The play-state codes a called foul advances by: a steal's foul, the foul roll's.
constexpr int32_t kStealFoulCode = 1;
constexpr int32_t kFoulRollCode = 2;
// The awards of a call (the match's attempt kind): attempts decided by the
// shot in flight, the ball in from the sideline.
constexpr int32_t kShotInFlightKind = 1;
constexpr int32_t kSidelineKind = 2;
constexpr int32_t kLivePlay = 3;

struct Call {
    int32_t code;
    int32_t kind;
    int32_t attempts;  // awarded at the call
    bool offensive;    // the fouled side had no possession at the call
};
struct FoulLog {
    std::vector<Call> calls;
    int64_t attempts_taken = 0;
    int64_t count(int32_t code) const {
        return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.code == code; });
    }
    int64_t attempts_awarded() const {
        int64_t n = 0;
        for (const Call& c : calls) n += c.attempts;
        return n;
    }
};
FoulLog& Log() {
    static FoulLog log;
    return log;
}

// A called foul advances the play state once, by its own code, after it has
// set the award: the award is read there.
void RecordAdvance(PPCContext& ctx, uint8_t* base) {
    const int32_t code = int32_t(ctx.r4.u32);
    if (code == kStealFoulCode || code == kFoulRollCode) {
        const GuestPtr<Match> match(Load32(kTitleAppMatch));
        const int32_t kind = match->attempt_kind;
        const bool at_the_call = kind != kSidelineKind && kind != kShotInFlightKind;
        Log().calls.push_back({code, kind, at_the_call ? int32_t(match->attempts_left) : 0, false});
    }
    TranslatedEntry<&AdvancePlayState>(ctx, base);
}
void RecordFoul(PPCContext& ctx, uint8_t* base) {
    // The fouler's side holds the ball before the call: an offensive foul.
    const GuestPtr<Player> fouler(ctx.r4.u32);
    const bool offensive = GuestPtr<Team>(fouler->team)->has_possession != 0;
    TranslatedEntry<&CallFoul>(ctx, base);
    if (!Log().calls.empty()) Log().calls.back().offensive = offensive;
}
void CountAttempt(PPCContext& ctx, uint8_t* base) {
    ++Log().attempts_taken;
    TranslatedEntry<&ConsumeAttempt>(ctx, base);
}

GuestPtr<Player> SlotPlayer(int32_t slot) {
    return GuestPtr<Player>(GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot)))->player);
}

using PadScript = std::function<InputBytes(test::SimStepWorld&)>;

// One match on `seed` to its end, pad 0 playing side 0 from `pad` when given.
void PlayMatch(uint32_t seed, int32_t period_minutes, const PadScript* pad) {
    test::SimStepWorld w(true);
    w.StartTitleMatch(0, pad ? 0 : -1, period_minutes);
    SeedRandom(w.guest(), GuestPtr<RandomGenerator>(kMatchRandomState), seed);
    Log() = FoulLog{};
    test::PatchFunction(w.guest().base, GuestAddressOf<&AdvancePlayState>(), &RecordAdvance);
    test::PatchFunction(w.guest().base, GuestAddressOf<&CallFoul>(), &RecordFoul);
    test::PatchFunction(w.guest().base, GuestAddressOf<&ConsumeAttempt>(), &CountAttempt);
    test::ScriptedInputLog& input = test::InputScript();
    input = test::ScriptedInputLog{};
    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    const GuestPtr<PlayState> ps = w.MatchPlayState();
    constexpr int32_t kStepLimit = 400000;
    for (int32_t clock = 0; clock < kStepLimit && IsMatchOver(w.guest(), ps) == 0; ++clock) {
        InputBytes frame = test::AbsentPadsFrame(clock);
        if (pad) {
            const InputBytes pads = (*pad)(w);
            std::copy(pads.begin() + 4, pads.end(), frame.begin() + 4);
        }
        input.frames[clock] = frame;
        input.arrived.insert(clock);
        StepMatchSimulation(w.guest(), w.match, w.step_length);
    }
    ASSERT_NE(IsMatchOver(w.guest(), ps), 0u) << "the match never ended";
    input = test::ScriptedInputLog{};
}

TEST(FoulRollMatchTest, ComputerSidesFoulThroughTheRollAndEachCallGivesTheBallInFromTheSideline) {
    constexpr int32_t kPeriodMinutes = 2;
    for (const uint32_t seed : {1u, 2u, 3u}) {
        PlayMatch(seed, kPeriodMinutes, nullptr);
        const FoulLog& log = Log();
        std::cout << "seed " << seed << ": " << log.count(kFoulRollCode) << " fouls from the roll, "
                  << log.count(kStealFoulCode) << " other fouls, " << log.attempts_awarded()
                  << " free throws awarded, " << log.attempts_taken << " taken\n";
        EXPECT_GT(log.count(kFoulRollCode), 0) << "seed " << seed;
        for (const Call& c : log.calls) {
            if (c.code != kFoulRollCode) continue;
            EXPECT_TRUE(c.offensive) << "the roll calls the ball holder's foul";
            EXPECT_EQ(c.kind, kSidelineKind);
        }
        if (log.count(kStealFoulCode) == 0) {
            EXPECT_EQ(log.attempts_taken, 0) << "an offensive foul awards no free throws";
        }
    }
}

// A person on side 0 who chases the other side's ball holder and keeps
// pressing the steal button: his failed steals foul, and once his side is in
// the penalty (or the holder was going up for his shot) the other side takes
// its free throws.
TEST(FoulRollMatchTest, APersonsStealFoulsGiveTheFreeThrowsThePlayRulesAward) {
    constexpr uint16_t kPass = 0x0001;
    constexpr uint16_t kSteal = 0x0040;
    int32_t step = 0;
    const PadScript person = [&](test::SimStepWorld& w) {
        ++step;
        GuestPtr<Player> me(0u);
        for (int32_t i = 0; i < 5; ++i)
            if (int32_t(SlotPlayer(i)->pad) == 0) me = SlotPlayer(i);
        const int32_t holder_slot = w.MatchBall()->holder_slot;
        if (!me || holder_slot < 0) return test::PadFrame(0, 0, 0);
        if (me->holds_ball != 0) return test::PadFrame(0, 0, step % 20 == 0 ? kPass : 0);
        if (holder_slot < 5 || int32_t(w.MatchPlayState()->phase) != kLivePlay)
            return test::PadFrame(0, 0, 0);
        const GuestPtr<be<float>> at(me->position);
        const GuestPtr<be<float>> carrier(SlotPlayer(holder_slot)->position);
        const float dx = float(carrier[0]) - float(at[0]);
        const float dy = float(carrier[1]) - float(at[1]);
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < 1.2f) return test::PadFrame(0, 0, kSteal);
        return test::PadFrame(int8_t(std::lround(127.0f * dx / d)), int8_t(std::lround(127.0f * dy / d)), 0);
    };
    PlayMatch(1, 5, &person);
    const FoulLog& log = Log();
    std::cout << "person's side: " << log.count(kStealFoulCode) << " steal fouls, "
              << log.count(kFoulRollCode) << " fouls from the roll, " << log.attempts_awarded()
              << " free throws awarded at the call, " << log.attempts_taken << " taken\n";
    EXPECT_GT(log.count(kStealFoulCode), 0);
    int64_t after_the_shot = 0, free_throw_calls = 0;
    for (const Call& c : log.calls) {
        if (c.code != kStealFoulCode) continue;
        EXPECT_FALSE(c.offensive) << "a steal's foul is the defender's";
        if (c.kind == kShotInFlightKind) ++after_the_shot;
        if (c.kind != kSidelineKind) ++free_throw_calls;
    }
    EXPECT_GT(free_throw_calls, 0) << "no steal foul came in the penalty or on a shooter";
    // A foul on a shot in flight awards one attempt after a basket, two or
    // three after a miss; the others award theirs at the call.
    EXPECT_GE(log.attempts_taken, log.attempts_awarded() + after_the_shot);
    EXPECT_LE(log.attempts_taken, log.attempts_awarded() + 3 * after_the_shot);
}

}  // namespace foul_roll_match_test
