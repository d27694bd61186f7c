/*
 * Closes one step of a computer player by building the next pose in a zeroed local record and
 * copying it whole to c->next_record at the end. Height and facing come first, then the point
 * reached, the animation, and the velocity that follows from that point. Until overwritten,
 * c->velocity and c->animation hold the previous step's results and c->facing is the reference for
 * the turn, so the comparisons must precede the writes. The movement code scales its step length
 * by the same animation factor used here as play rate.
 */
#include "generated/default/sim/controller_output.h"

#include <cmath>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/controller_animation.h"
#include "generated/default/sim/controller_facing.h"
#include "generated/default/sim/controller_output_data.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/opponent_check.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/table_read.h"

namespace title {
namespace {

using namespace controller_data;
using namespace controller_output_data;

// Entries of the match and of the slot's animation clock.
constexpr uint32_t kIsLiveStep = 0x82092f48;
constexpr uint32_t kAdvanceLinkedAnimation = 0x820c7618;
constexpr uint32_t kHasAnimationClockPassed = 0x820c7650;
constexpr uint32_t kCopyFloat24To28 = 0x820c7678;
constexpr uint32_t kFireMatchCue02 = 0x820da798;

float OutOrigin() { return LoadF32(kFloatOrigin); }

void ReportIfNotANumber(Guest& g, float x) {
    if (std::isnan(x)) AssertMsgValue(g, 0, kPositionNotANumberMessage);
}

// Reduces an offset to one of three values, so two axes together name one of eight directions.
// Offsets past the upper threshold on both axes give (100, 100), an exact diagonal however unequal
// they are.
float AxisValue(float delta) {
    if (delta > LoadF32(kFloatUnit)) return LoadF32(kHeadingAxisPos);
    if (delta < LoadF32(kReverseFactor)) return LoadF32(kHeadingAxisNeg);
    return OutOrigin();
}

// Lowers a running countdown by one step and holds it at the origin below.
void RunHeldCountdown(be<float>& countdown) {
    const float z = OutOrigin();
    // A countdown already at the origin is not written; the negated test also leaves a NaN alone.
    if (!(float(countdown) > z)) return;
    float v = float(countdown) - LoadF32(kStepTime);
    if (v < z) v = z;
    countdown = v;
}

void TestCuePhase(Guest& g, uint32_t slot, uint32_t phase_address) {
    if (CallGuest<uint32_t>(g, kHasAnimationClockPassed, slot, LoadF32(phase_address)) != 0)
        CallGuest(g, kFireMatchCue02);
}

// Advances the slot's animation clock and fires the cues whose phases it passed.
void RunAnimationClock(Guest& g, GuestPtr<PlayerController> c, int32_t code) {
    const int32_t index = c->slot_index;
    // An index outside the slot table gives 0 and ends in the report below instead of a read past
    // the table.
    const uint32_t slot =
        index >= 0 && index < kPlayerSlotCount ? Load32(kTitleAppSlotPointers + 4 * uint32_t(index)) : 0;
    if (slot == 0) {
        AssertMsgValue(g, 0, kNoPlayerSlotMessage);
        return;
    }
    CallGuest(g, kAdvanceLinkedAnimation, slot);
    // One branch at most runs: codes 138 and 151 test their own two phases and so bypass the ball
    // and carry cues.
    if (code == 138) {
        TestCuePhase(g, slot, kAnim138CueTimeA);
        TestCuePhase(g, slot, kAnim138CueTimeB);
    } else if (code == 151) {
        TestCuePhase(g, slot, kAnim151CueTimeA);
        TestCuePhase(g, slot, kAnim151CueTimeB);
    } else if (c->holds_ball != 0 && c->state_word == 1) {
        TestCuePhase(g, slot, kConstB588);
    } else if (float(c->carry_countdown) > OutOrigin()) {
        TestCuePhase(g, slot, kConstB528);
    }
    CallGuest(g, kCopyFloat24To28, slot);
}

float PlayRate(Guest& g, GuestPtr<PlayerController> c, int32_t code) {
    float factor = 0.0f;
    return FlaggedAnimationFactor(g, c, code, factor) ? factor : LoadF32(kFloatUnit);
}

}  // namespace

// A null flag entry counts as unflagged. The owner is the controller's own player or, when that is
// 0, the one ControllerOwner finds; without an owner the roster class decides. Class 3, for
// example, reads the table at +12, which is 1.1 in controller_output_data.cpp, against 1.3 for a
// boosted player.
bool FlaggedAnimationFactor(Guest& g, GuestPtr<PlayerController> c, int32_t code, float& factor) {
    const uint32_t flags = BoundedTableEntry(g, kAnimSlowFlags, 1, code, kAnimationCodeCount, kAnimTableName);
    if (flags == 0 || Load8(flags) == 0) return false;
    const GuestPtr<Player> owner(c->player != 0 ? uint32_t(c->player) : ControllerOwner(c));
    if (owner && IsPlayerBoosted(g, owner) != 0)
        factor = LoadF32(kFlaggedSpeedFactor);
    else
        factor = BoundedTableFloat(g, kSpeedFactorTable, 4, c->roster_class, kSpeedFactorCount,
                                   kSpeedTableName, 0);
    return true;
}

void FinishControllerStep(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> d,
                          GuestPtr<be<float>> p, GuestPtr<be<float>> p0) {
    const GuestPtr<PlayerSlotState> current(c->state_record);
    // The next pose starts zeroed, so no byte of it is left to chance.
    StackBuffer next(g, sizeof(PlayerSlotState));
    const GuestPtr<PlayerSlotState> s = next.As<PlayerSlotState>();
    std::memset(s.get(), 0, sizeof(PlayerSlotState));

    ReportIfNotANumber(g, d[0]);
    const float h = ComputeControllerHeight(g, c, p);

    // Default heading toward the target, on eight directions.
    const float dx = float(c->target[0]) - float(p0[0]);
    const float dy = float(c->target[1]) - float(p0[1]);
    const float d2 = MulAdd(dx, dx, dy * dy);
    // On the target there is no direction to quantise, so the current pose's heading at +24 is
    // kept. The distance is taken from the start of the step, so a player arriving during this
    // step still counts as away.
    const float a = d2 == 0.0f ? LoadF32(current.address() + 24)
                               : sim_calls::QuantizeHeadingAngle(g, AxisValue(dx), AxisValue(dy));
    const float f = ComputeControllerFacing(g, c, a);
    StoreF32(s.address() + 24, f);

    // Target countdown: slower while the target is away.
    if (float(c->target_countdown) > OutOrigin()) {
        const float step = LoadF32(kStepTime);
        const float drop = d2 != 0.0f ? step * LoadF32(kTargetTimerRate) : step;
        c->target_countdown = float(c->target_countdown) - drop;
        // Expiry acts within this same step: the state tests further down already see state 1, so
        // a player held in state 3 can move again at once.
        if (!(float(c->target_countdown) > OutOrigin())) {
            c->action_flag = 0;
            if (c->state_word != 1) c->state_word = 1;
        }
    }

    // How far the facing turned.
    const float sin_f = CrtSin(f);
    const float cos_f = CrtCos(f);
    const int32_t old_sector = DirectionSectorOf(c->facing[0], c->facing[1]);
    const int32_t new_sector = DirectionSectorOf(sin_f, cos_f);
    c->facing_sector = new_sector;
    // Wraps the difference into 0 to 7 for sectors 0 to 7, keeping the sense of the turn: from 1
    // to 6 gives -5 + 8 = 3, from 6 to 1 gives 5.
    c->facing_sector_change =
        old_sector - new_sector < 0 ? old_sector - new_sector + 8 : old_sector - new_sector;

    // The point really reached.
    StackBuffer reached(g, 12);
    const GuestPtr<be<float>> r = reached.As<be<float>>();
    // A running move countdown takes the proposed point as it is, without the opponent test, and
    // outranks state 3, which pins the player to the start point.
    if (float(c->move_countdown) > OutOrigin()) {
        for (int i = 0; i < 3; ++i) r[i] = float(d[i]);
        c->moves_freely = 1;
    } else if (c->state_word == 3) {
        for (int i = 0; i < 3; ++i) r[i] = float(p0[i]);
    } else {
        const uint32_t airborne = float(c->air_countdown) > OutOrigin() ? 1 : 0;
        ResolveMoveAgainstOpponents(g, r, c, p0, d, 0, airborne, LoadF32(kStepTime));
    }
    ReportIfNotANumber(g, r[0]);
    s->position[0] = float(r[0]);
    s->position[1] = float(r[1]);
    // The height computed from the working position is used here and in the velocity; r[2] is not
    // read.
    s->position[2] = h;

    StackBuffer choice(g, sizeof(ControllerAnimationChoice));
    const GuestPtr<ControllerAnimationChoice> anim = choice.As<ControllerAnimationChoice>();
    std::memset(anim.get(), 0, sizeof(ControllerAnimationChoice));
    ChooseControllerAnimation(g, anim, c, c->facing_sector_change, p0);

    // Lowered before the turn cue test below, so a pause that runs out in this step already lets a
    // cue through.
    RunHeldCountdown(c->turn_cue_pause);
    RunHeldCountdown(c->countdown56);

    // The animation is chosen and recorded on every step, live or re-run, so
    // a re-run after a restore takes the same course as the live step; only
    // the slot's clock and its cues, which no snapshot holds, wait for a live step.
    const bool live = CallGuest<uint32_t>(g, kIsLiveStep, RunningMatch()) != 0;
    const int32_t code = anim->code;
    if (code == c->animation) {
        // An unchanged animation is recorded as -1, and the words at +40 and +44 stay zero from
        // the memset. The slot's clock advances in this branch alone, not on the step that changes
        // the code.
        s->word36 = -1;
        if (live) RunAnimationClock(g, c, code);
    } else {
        const float rate = PlayRate(g, c, code);
        s->word36 = code;
        Store32(s.address() + 40, Load32(anim.address() + 4));
        StoreF32(s.address() + 44, rate);
        c->animation = code;
    }

    // Velocity of this step.
    const float scale = LoadF32(kFloatUnit) / LoadF32(kStepTime);
    // Uses the reached point, not the proposed one, so a player held at its start has no planar
    // velocity.
    const float v[3] = {(float(r[0]) - float(p0[0])) * scale, (float(r[1]) - float(p0[1])) * scale,
                        (h - float(p0[2])) * scale};
    for (int i = 0; i < 3; ++i) s->velocity[i] = v[i];

    // Turn cue on a sharp change of direction, then a pause.
    const int32_t o = DirectionSectorOf(c->velocity[0], c->velocity[1]);
    const int32_t n = DirectionSectorOf(v[0], v[1]);
    // Sectors form a ring, so a difference above 4 is shorter the other way round: 7 and 1 differ
    // by 6, which folds to 2.
    int32_t k = o > n ? o - n : n - o;
    if (k > 4) k = 8 - k;
    if (c->state_word != 2) {
        const bool going = c->target_kind == 0 && HasControllerReachedTarget(g, c) == 0;
        if (going && !(float(c->turn_cue_pause) > OutOrigin()) && float(k) > LoadF32(kConstB544)) {
            sim_calls::FireMatchCue04(g);
            const uint32_t owner = c->player != 0 ? uint32_t(c->player) : ControllerOwner(c);
            // A pad-controlled player gets no pause. Others wait the base time plus 0, 1 or 2, and
            // the draw does not depend on `live`, so re-run steps make it too.
            if (sim_calls::IsPadControlled(g, owner) == 1)
                c->turn_cue_pause = OutOrigin();
            else
                c->turn_cue_pause = LoadF32(kConstB528) + float(sim_calls::NextMatchRandom(g) % 3u);
        }
    }

    // Output.
    for (int i = 0; i < 3; ++i) c->velocity[i] = v[i];
    s->word28 = c->slot_index;
    Store32(s.address() + 32, uint32_t(int32_t(c->pad)));
    ReportIfNotANumber(g, r[0]);
    c->facing[0] = sin_f;
    c->facing[1] = cos_f;
    std::memcpy(GuestPtr<PlayerSlotState>(c->next_record).get(), s.get(), sizeof(PlayerSlotState));
}

}  // namespace title
