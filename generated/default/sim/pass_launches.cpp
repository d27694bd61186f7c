// Passes toward a receiving player: the shared skeleton of the plain,
// low-arc, high-arc and to-player passes, the lead pass into the receiver's
// move, and the choice among the first three.

#include <cmath>

#include "generated/default/core/float_convert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball_launches.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_links.h"
#include "generated/default/sim/position_geometry.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team.h"

namespace title {

namespace pd = play_data;

namespace {

// The lead pass looks no further ahead than this many steps: longer than any
// move a controller runs, so a runaway step count cannot hold up a match step.
constexpr int32_t kLeadPassSearchSteps = 600;

// The four passes share LaunchPass; they differ only in their Member row and in the vertical speed
// that ArcVerticalSpeed gives them.
enum class PassArc { Plain, Low, High, ToPlayer };

struct PassMember {
    // Lower bound of the step count n. It must be at least 1, since n divides the distance.
    int32_t least_steps;
    int32_t horizon_back;  // the horizon is n less this
    uint32_t receiver_flag;
    bool speed_from_now;  // horizontal speed from the distance to the receiver now, not to the meeting point
    int32_t cue_kind;     // 0: no cue
};

constexpr PassMember Member(PassArc arc) {
    switch (arc) {
        case PassArc::Plain:
        case PassArc::Low:
            return {1, 0, 0, false, 1};
        case PassArc::High:
            // The two numbers belong together: with n held at 6 or more, a horizon of n - 5 never
            // falls below 1. A flight of 9 steps aims at where the receiver is predicted to be
            // after 4.
            return {6, 5, 1, true, 2};
        case PassArc::ToPlayer:
            // The title sets no lower bound here: a receiver within one step's
            // travel would divide by zero and be catchable at once.
            return {1, 0, 1, true, 0};
    }
    return {1, 0, 0, false, 0};
}

GuestPtr<be<float>> LaunchPoint(GuestPtr<Ball> ball) { return GuestPtr<be<float>>(ball->position_record); }

// Height is left out, so a ball held high above the receiver's feet counts as no further away.
float PlanarDistance(GuestPtr<be<float>> a, GuestPtr<be<float>> b) {
    const float dx = float(b[0]) - float(a[0]);
    const float dy = float(b[1]) - float(a[1]);
    return std::sqrt(SumOfProducts(dx, dx, dy, dy));
}

// v = to - from, scaled to unit planar length unless it has none.
void StoreLaunchDirection(Guest& g, GuestPtr<be<float>> v, GuestPtr<be<float>> from, GuestPtr<be<float>> to) {
    for (uint32_t i = 0; i < 3; ++i) v[i] = float(to[i]) - float(from[i]);
    const float x = v[0];
    const float y = v[1];
    // Without planar length there is no direction to scale, so the vector stays as it is and the
    // launch gets no horizontal speed.
    if (SumOfProducts(x, x, y, y) != LoadF32(pd::kFloatOrigin))
        sim_calls::NormalizeFlatVector(g, v.address());
}

float ArcVerticalSpeed(PassArc arc, float t, GuestPtr<be<float>> a) {
    const float step = LoadF32(pd::kStepTime);
    const float arc_part = LoadF32(pd::kArcFactor) * (t * t);
    switch (arc) {
        case PassArc::Plain:
            return arc_part / t;
        case PassArc::Low:
            return (arc_part - LoadF32(pd::kConst1798) * step) / t;
        case PassArc::High:
            return (arc_part + LoadF32(pd::kHighArcLift) * step) / t;
        case PassArc::ToPlayer:
            // A ball starting above the carried height gets less rise and one below it gets more.
            // From 2.2 against a height of 1, a flight of 12 steps loses 0.1 per step.
            return (arc_part - (float(a[2]) - LoadF32(pd::kCarriedBallHeight)) * step) / t;
    }
    return arc_part / t;
}

void LaunchPass(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver, PassArc arc) {
    const PassMember member = Member(arc);
    const GuestPtr<be<float>> a = LaunchPoint(ball);
    const GuestPtr<be<float>> r(receiver->position);
    const float step = LoadF32(pd::kStepTime);
    const float distance_now = PlanarDistance(a, r);
    // Flight length in whole steps at the nominal pass speed. If a step were 0.02, a speed of 12
    // would cover 0.24 per step, and a receiver 6 away would take about 25 steps.
    int32_t n = SaturateToInt32(distance_now / (LoadF32(pd::kPassSpeed) * step));
    if (n < member.least_steps) n = member.least_steps;

    // Room for two vectors of four floats: the meeting point first, the launch direction in the
    // second half.
    StackBuffer points(g, 32);
    const GuestPtr<be<float>> meet = points.As<be<float>>();
    const GuestPtr<be<float>> v = meet + 4;
    PredictPlayerPosition(g, meet, receiver, n - member.horizon_back);
    SetPassReceiverTarget(g, receiver, meet, n, member.receiver_flag);
    StoreLaunchDirection(g, v, a, meet);
    // The direction always points at the meeting point, but the speed may come from the present
    // distance. With the receiver 6 away now, the meeting point 7 away and n at 25, the ball moves
    // 0.24 per step instead of 0.28.
    const float distance = member.speed_from_now ? distance_now : PlanarDistance(a, meet);
    const float s = distance / float(n);
    ball->velocity[0] = float(v[0]) * s;
    ball->velocity[1] = float(v[1]) * s;
    // n + 1 wraps as the title's integer add does.
    const float t = float(int32_t(uint32_t(n) + 1u)) * step;
    ball->velocity[2] = ArcVerticalSpeed(arc, t, a);
    ball->receiver_slot = int32_t(receiver->slot_index);
    ball->holder_slot = -1;
    if (member.cue_kind != 0) sim_calls::FireMatchCueRanged(g, member.cue_kind, t);
    // The delay is n itself, while the arc above was worked out for n + 1 steps.
    ball->catch_delay = n;
}

}  // namespace

void LaunchPassPlainArc(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver) {
    LaunchPass(g, ball, receiver, PassArc::Plain);
}
TITLE_FUNCTION(0x8209dda8, LaunchPassPlainArc);

void LaunchPassLowArc(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver) {
    LaunchPass(g, ball, receiver, PassArc::Low);
}
TITLE_FUNCTION(0x8209dbf0, LaunchPassLowArc);

void LaunchPassHighArc(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver) {
    LaunchPass(g, ball, receiver, PassArc::High);
}
TITLE_FUNCTION(0x8209da50, LaunchPassHighArc);

void LaunchPassToPlayer(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver) {
    LaunchPass(g, ball, receiver, PassArc::ToPlayer);
}
TITLE_FUNCTION(0x8209d8b8, LaunchPassToPlayer);

// Searches the receiver's coming path for the step at which a ball thrown now would need a speed
// closest to the pass speed. Returns 0 only when the pass is refused; the throw at the rim also
// answers 1.
uint32_t LaunchLeadPass(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver, uint32_t follow_up) {
    // The follow-up byte is armed only by a launch: a refused pass leaves the
    // ball exactly as it was.
    if (IsControllerFlag301Moving(g, receiver) == 0) return 0;
    ball->catch_follow_up = uint8_t(follow_up);

    const GuestPtr<be<float>> a = LaunchPoint(ball);
    const float step = LoadF32(pd::kStepTime);
    const float pass_speed = LoadF32(pd::kPassSpeed);
    const float max_speed = LoadF32(pd::kLeadPassMaxSpeed);
    int32_t first = GetPlayerMoveStepsLeft37(g, receiver);
    // The step number divides the distance in the search, so it must not start at 0.
    if (first < 1) first = 1;
    int32_t last = GetPlayerMoveStepsLeft17(g, receiver);
    if (last > kLeadPassSearchSteps) last = kLeadPassSearchSteps;

    StackBuffer points(g, 32);
    const GuestPtr<be<float>> p = points.As<be<float>>();
    const GuestPtr<be<float>> v = p + 4;
    int32_t best = -1;
    float best_error = LoadF32(pd::kLeadPassMaxError);
    // The end is exclusive, and an empty range leaves best at -1. With a pass speed of 12, needed
    // speeds of 17, 14 and 12.5 have errors of 5, 2 and 0.5: the first fails the error limit of 4,
    // and the last wins. Equal errors keep the earlier step.
    for (int32_t i = first; i < last; ++i) {
        PredictControllerPathPosition(g, p, receiver, i);
        const float need = PlanarDistance(a, p) / (float(i) * step);
        const float error = std::fabs(pass_speed - need);
        if (error < best_error && need < max_speed) {
            best_error = error;
            best = i;
        }
    }
    if (best == -1) {
        LaunchBallAtRim(g, ball, receiver.address(), follow_up);
        return 1;
    }

    // The buffer still holds the last step tried, which need not be the best one, so the position
    // is predicted again.
    PredictControllerPathPosition(g, p, receiver, best);
    StoreLaunchDirection(g, v, a, p);
    const float s = PlanarDistance(a, p) / float(best);
    const float t = float(best) * step;
    ball->receiver_slot = int32_t(receiver->slot_index);
    ball->velocity[0] = float(v[0]) * s;
    ball->velocity[1] = float(v[1]) * s;
    ball->holder_slot = -1;
    // Divided by t below, this spreads the height difference over the flight: a rise of 1 in 20
    // steps adds 0.05 per step.
    const float rise = (float(p[2]) - float(a[2])) * step;
    ball->velocity[2] = (rise + LoadF32(pd::kArcFactor) * (t * t)) / t;
    sim_calls::FireMatchCueRanged(g, 2, t);
    ball->catch_delay = best;
    return 1;
}
TITLE_FUNCTION(0x8209d4d0, LaunchLeadPass);

void ChoosePassLaunch(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver, uint32_t follow_up) {
    ball->catch_follow_up = uint8_t(follow_up);
    const GuestPtr<be<float>> a = LaunchPoint(ball);
    const GuestPtr<be<float>> r(receiver->position);
    const GuestPtr<Team> opponents(GuestPtr<Team>(receiver->team)->opponent);

    StackBuffer list_buffer(g, 4 * kTeamPlayers);
    const uint32_t list = list_buffer.address();
    int32_t count = CollectPlayersNearSegment(g, opponents, list, a, r, LoadF32(pd::kFloatUnit));
    // The loop below reads one address per counted player, so the count must not exceed the room
    // in the list.
    if (count > kTeamPlayers) count = kTeamPlayers;

    // The lane point is the difference itself, scaled, not a point between the two.
    const float divisor = LoadF32(pd::kConst1590);
    const float mx = (float(r[0]) - float(a[0])) / divisor;
    const float my = (float(r[1]) - float(a[1])) / divisor;
    const float tight = LoadF32(pd::kConst1798);
    const float lane_reach = LoadF32(pd::kLanePointReachSq);
    // 0 is the plain arc, 1 the low arc and 2 the high arc. With no opponent near the segment it
    // stays 0.
    int32_t choice = 0;
    for (int32_t i = 0; i < count; ++i) {
        const GuestPtr<be<float>> e(GuestPtr<Player>(Load32(list + 4 * uint32_t(i)))->position);
        const float ex = float(r[0]) - float(e[0]);
        const float ey = float(r[1]) - float(e[1]);
        const float to_receiver = SumOfProducts(ex, ex, ey, ey);
        ball->launch_parameter = to_receiver;
        // One opponent this close to the receiver settles the choice, even if an earlier one had
        // set it to 1.
        if (to_receiver < tight) {
            choice = 2;
            break;
        }
        const float lx = mx - float(e[0]);
        const float ly = my - float(e[1]);
        // The loop goes on after this, because a later opponent may still stand tight on the
        // receiver and raise the choice to 2.
        if (SumOfProducts(lx, lx, ly, ly) < lane_reach) choice = 1;
    }
    const float bx = float(a[0]) - float(r[0]);
    const float by = float(a[1]) - float(r[1]);
    const float to_ball = SumOfProducts(bx, bx, by, by);
    // A high arc is dropped for a plain one when the receiver is near the ball: with a limit of 4,
    // that is less than 2 away. A low arc is kept at any distance.
    if (to_ball < LoadF32(pd::kNearBallSq) && choice == 2) choice = 0;
    switch (choice) {
        case 0:
            ball->launch_parameter = to_ball;
            LaunchPassPlainArc(g, ball, receiver);
            break;
        case 1:
            LaunchPassLowArc(g, ball, receiver);
            break;
        default:
            LaunchPassHighArc(g, ball, receiver);
            break;
    }
}
TITLE_FUNCTION(0x8209e280, ChoosePassLaunch);

}  // namespace title
