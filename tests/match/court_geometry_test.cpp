// Court geometry: restart set-up, the sideline and end-line spots, the
// three-point test, the back-court test and the quantiser, on tables of points
// with the bounds and values that are not numbers.

#include "generated/default/match/court_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace md = title::match_data;

// Comparisons with this value are false, so the cases that use it show which branch each routine
// falls into when its test fails.
constexpr float kCourtNaN = std::numeric_limits<float>::quiet_NaN();

// The arguments of one call to the team placement routine. The first float of the spot is read
// during the call, which shows that the pointer led to the right data at that moment.
struct PlacementCall {
    uint32_t team;
    int32_t kind;
    uint32_t is_restart_side;
    uint32_t spot;
    float spot_x;
};
// The replacement routine is a free function with no access to the fixture, so its records go into
// this shared list. The fixture empties it before each test.
std::vector<PlacementCall>& PlacementCalls() {
    static std::vector<PlacementCall> calls;
    return calls;
}
// Takes the place of the real placement routine, so the restart test sees what would be placed
// without moving anyone.
void RecordingComputeTeamPositions(Guest&, uint32_t team, int32_t kind, uint32_t is_restart_side,
                                   uint32_t spot) {
    PlacementCalls().push_back({team, kind, is_restart_side, spot, LoadF32(spot)});
}

class CourtGeometryTest : public test::GuestFixture {
  protected:
    // Links the guest records into the chain that the routines follow: the application's globals
    // lead to the session and the match, the session to the ball, and the ball to its position.
    // The members below are initialised before this body runs, so their addresses are ready to be
    // stored.
    CourtGeometryTest() {
        PlacementCalls().clear();
        match->team0 = New<Team>().address();
        match->team1 = New<Team>().address();
        match->play_state = play_state.address();
        auto session = New<MatchSession>();
        session->ball = ball.address();
        ball->position_record = ball_position.address();
        // No slot holds the ball until a test says so.
        ball->holder_slot = -1;
        Store32(kTitleAppMatchSession, session.address());
        Store32(kTitleAppMatch, match.address());
        // Each slot gets a record with a player block behind it, so a holder slot from 0 to 9
        // leads to allocated memory.
        for (int i = 0; i < kPlayerSlotCount; ++i) {
            auto slot = New<PlayerSlot>();
            slot->player = Alloc(192);
            Store32(kTitleAppSlotPointers + 4 * uint32_t(i), slot.address());
        }
    }
    // The position is three floats in guest memory: x along the court, y across it, then the
    // height.
    void PlaceBall(float x, float y, float height) {
        ball_position[0] = x;
        ball_position[1] = y;
        ball_position[2] = height;
    }
    void PatchCourtCallee(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }
    // Calls through the function table; the spot comes back as three floats.
    std::array<float, 3> Spot(uint32_t entry, float attack_direction, uint32_t flag) {
        match->attack_direction = attack_direction;
        // The routine writes the spot through its first argument and returns that same pointer,
        // which is checked on each call.
        const uint32_t returned = CallGuest<uint32_t>(guest(), entry, out, match, flag);
        EXPECT_EQ(returned, out.address());
        return {out[0], out[1], out[2]};
    }
    // Here `out` carries the point in: the routine takes the address of x and y and answers 1 for
    // inside the arc line, 0 for outside.
    uint32_t Classify(float attack_direction, float x, float y) {
        match->attack_direction = attack_direction;
        out[0] = x;
        out[1] = y;
        return CallGuest<uint32_t>(guest(), 0x82090470, out);
    }

    GuestPtr<Match> match = New<Match>();
    GuestPtr<PlayState> play_state = New<PlayState>();
    GuestPtr<Ball> ball = New<Ball>();
    GuestPtr<be<float>> ball_position{Alloc(64)};
    GuestPtr<be<float>> out{Alloc(16)};
};

// Same float or both not a number.
void ExpectSameSpot(const std::array<float, 3>& got, const std::array<float, 3>& expected) {
    // A value that is not a number is unequal even to itself, so a plain comparison would fail
    // where both sides agree.
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << "component " << i;
        } else {
            EXPECT_EQ(got[i], expected[i]) << "component " << i;
        }
    }
}

// `flag` is the last argument of the routine: it restricts x in the sideline test and keeps the
// spot clear of the middle in the end-line test.
struct CourtSpotCase {
    std::array<float, 3> ball;
    float attack_direction;
    uint32_t flag;
    std::array<float, 3> expected;
};

TEST_F(CourtGeometryTest, SidelineSpotTakesTheNearerSidelineAndClampsX) {
    // The sign of the ball's y picks the sideline at 7.5 or -7.5. Both zeros go to 7.5, while a y
    // that is not a number goes to -7.5. x is held within 14 either way, and the flag lowers that
    // to 8.325 only at the attacked end: with x at 10, direction 1 gives 8.325, but directions -1
    // and 0 leave 10.
    const CourtSpotCase cases[] = {
        {{3, 2, 1}, 1, 0, {3, 7.5f, 1}},           {{3, -2, 1}, 1, 0, {3, -7.5f, 1}},
        {{3, 0, 1}, 1, 0, {3, 7.5f, 1}},           {{3, -0.0f, 1}, 1, 0, {3, 7.5f, 1}},
        {{3, kCourtNaN, 1}, 1, 0, {3, -7.5f, 1}},  {{10, 1, 0}, 1, 1, {8.325f, 7.5f, 0}},
        {{10, 1, 0}, -1, 1, {10, 7.5f, 0}},        {{-10, 1, 0}, -1, 1, {-8.325f, 7.5f, 0}},
        {{-10, 1, 0}, 1, 1, {-10, 7.5f, 0}},       {{10, 1, 0}, 0, 1, {10, 7.5f, 0}},
        {{10, 1, 0}, 1, 0x100, {10, 7.5f, 0}},  // only the flag's byte counts
        {{8.325f, 1, 0}, 1, 1, {8.325f, 7.5f, 0}}, {{20, 1, 0}, 1, 0, {14, 7.5f, 0}},
        {{20, 1, 0}, 1, 1, {8.325f, 7.5f, 0}},     {{-20, 1, 0}, 1, 0, {-14, 7.5f, 0}},
        {{14, 1, 0}, 1, 0, {14, 7.5f, 0}},         {{kCourtNaN, 1, 0}, 1, 1, {kCourtNaN, 7.5f, 0}},
    };
    for (const CourtSpotCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball " << c.ball[0] << ", " << c.ball[1] << " direction "
                                        << c.attack_direction << " restrict " << c.flag);
        PlaceBall(c.ball[0], c.ball[1], c.ball[2]);
        ExpectSameSpot(Spot(0x82090cd8, c.attack_direction, c.flag), c.expected);
    }
    // On the centre line the entry at 0x82000dd8 decides.
    StoreF32(md::kSideSignNotBelow, -1.0f);
    // The same centre-line ball as in the third case now goes to -7.5, so the side is read from
    // guest memory at the time of the call.
    PlaceBall(3, 0, 1);
    ExpectSameSpot(Spot(0x82090cd8, 1, 0), {3, -7.5f, 1});
}

TEST_F(CourtGeometryTest, EndLineSpotTakesTheNearerEndLineAndKeepsClear) {
    // The sign of x picks the end line at 14 or -14, with 0 going to 14. The flag pushes a y
    // closer to the middle than 1.8 out to 1.8 on its own side, so 1 becomes 1.8 and -1 becomes
    // -1.8, yet an exact 0 stays 0. y is held within 7.5 with or without the flag, and a y that is
    // not a number passes through.
    const CourtSpotCase cases[] = {
        {{5, 3, 2}, 1, 0, {14, 3, 2}},      {{-5, 3, 2}, 1, 0, {-14, 3, 2}},
        {{0, 3, 2}, 1, 0, {14, 3, 2}},      {{kCourtNaN, 3, 2}, 1, 0, {-14, 3, 2}},
        {{5, 0, 0}, 1, 1, {14, 0, 0}},      {{5, 1, 0}, 1, 1, {14, 1.8f, 0}},
        {{5, -1, 0}, 1, 1, {14, -1.8f, 0}}, {{5, 1.8f, 0}, 1, 1, {14, 1.8f, 0}},
        {{5, 2, 0}, 1, 1, {14, 2, 0}},      {{5, -2, 0}, 1, 1, {14, -2, 0}},
        {{5, 1, 0}, 1, 0, {14, 1, 0}},      {{5, 9, 0}, 1, 1, {14, 7.5f, 0}},
        {{5, -9, 0}, 1, 0, {14, -7.5f, 0}}, {{5, kCourtNaN, 0}, 1, 1, {14, kCourtNaN, 0}},
    };
    for (const CourtSpotCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ball " << c.ball[0] << ", " << c.ball[1] << " keep clear " << c.flag);
        PlaceBall(c.ball[0], c.ball[1], c.ball[2]);
        ExpectSameSpot(Spot(0x82090df8, c.attack_direction, c.flag), c.expected);
    }
}

TEST_F(CourtGeometryTest, ClassifyCourtPointCornersAndArc) {
    // Near the end line a sideways limit decides, so at x 12 a y of 3 is inside and 6.6 is
    // outside. Farther out the distance to the arc's centre decides, so (10, 0) is inside and (5,
    // 0) is not. Direction -1 mirrors the court, and a coordinate that is not a number counts as
    // outside.
    const struct {
        float direction;
        float x;
        float y;
        uint32_t inside;
    } cases[] = {
        {1, 12, 3, 1},
        {1, 12, 6.6f, 0},
        {1, 12, -7, 0},
        {1, 10, 0, 1},
        {1, 5, 0, 0},
        {1, 11, 0, 1},
        {1, kCourtNaN, 0, 0},
        {1, 12, kCourtNaN, 0},
        {-1, -12, -3, 1},
        {-1, 12, 3, 0},
        {-1, -10, 0, 1},
        // A centre at the centre line: the arc decides wherever the point lies.
        {0, 12, 3, 0},
        {0, -12, 3, 0},
        {0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Classify(c.direction, c.x, c.y), c.inside)
            << "direction " << c.direction << " point " << c.x << ", " << c.y;
    }
}

TEST_F(CourtGeometryTest, ClassifyCourtPointRoundsTheArcDistanceOnce) {
    // The centre and the squared radius come from the same guest words the routine uses, so the
    // expected answers follow its own constants.
    const float centre = 1.0f * LoadF32(md::kArcCentreDistance);
    const float radius2 = LoadF32(md::kArcRadiusSquared);
    int fused_decides = 0;
    // Points on a ring around the arc, where rounding decides the answer.
    for (int i = 0; i < 20000; ++i) {
        const float y = 6.0f * float(i) / 20000.0f;
        // Solves the circle for x at this y, then shifts the result by -3 to 3 millionths so that
        // points fall on both sides of the line. The clamp to 0 keeps the square root valid if y
        // squared exceeds the squared radius.
        const float x = centre - std::sqrt(std::max(0.0f, radius2 - y * y)) + float((i % 7) - 3) * 1e-6f;
        const float dx = x - centre;
        const float y2 = y * y;
        // fma rounds once, after the sum. The version below rounds the product to a float first
        // and then the sum, so the two can differ in the last bit.
        const float fused = std::fma(dx, dx, y2);
        const float separate = float(double(float(dx * dx)) + double(y2));
        const uint32_t expected = fused < radius2 ? 1 : 0;
        // Counts the points where the two ways of rounding disagree. Without such points the test
        // would pass for either one.
        if (expected != (separate < radius2 ? 1u : 0u)) ++fused_decides;
        ASSERT_EQ(Classify(1, x, y), expected) << x << ", " << y;
    }
    // The ring holds points where a separately rounded sum would answer otherwise.
    EXPECT_GT(fused_decides, 0);
}

TEST_F(CourtGeometryTest, CheckBackcourtFollowsTheBallBackFromTheAttackedHalf) {
    // A ball on the side of the centre line that the direction points to sets the reached flag.
    // With the flag set, a ball at or behind the centre line gives 1 if a slot from 0 to 9 holds
    // it: direction 1, ball at -5 and holder 3 give 1, while holder -1 or 12 gives 0. A phase
    // other than 3, here 2, clears the flag.
    const struct {
        int32_t phase;
        float direction;
        float ball_x;
        uint8_t reached_before;
        int32_t holder_slot;
        uint32_t result;
        uint8_t reached_after;
    } cases[] = {
        {2, 1, -5, 1, 3, 0, 0},   // play not live: the flag is cleared
        {3, 1, 5, 0, -1, 0, 1},   // into the attacked half
        {3, -1, -5, 0, 3, 0, 1},  // the other direction
        {3, 1, -5, 1, 3, 1, 1},   // back with a holder
        {3, 1, 0, 1, 7, 1, 1},    // the centre line counts as the back court
        {3, 1, -5, 1, -1, 0, 1},  // back without a holder: 0, the flag stays
        {3, 1, -5, 0, 3, 0, 0},   // never reached the attacked half
        {3, 1, -5, 1, 12, 0, 1},  // a holder slot outside the ten
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "phase " << c.phase << " ball " << c.ball_x << " holder " << c.holder_slot);
        play_state->phase = c.phase;
        match->attack_direction = c.direction;
        // The flag is an input as well as a result, so it is written for each case and does not
        // carry over from the one before.
        match->front_court_reached = c.reached_before;
        ball->holder_slot = c.holder_slot;
        PlaceBall(c.ball_x, 0, 0);
        EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82090fe0, match), c.result);
        EXPECT_EQ(match->front_court_reached, c.reached_after);
    }
}

TEST_F(CourtGeometryTest, QuantizeValueRoundsToTheNearestStepAndSaturates) {
    const float step = LoadF32(md::kQuantizeStep);
    // A float cannot hold INT32_MAX exactly, so the product is formed in a wider type and rounded
    // to a float once, at the end.
    const float max_value = float(static_cast<long double>(INT32_MAX) * step);
    const float min_value = float(static_cast<long double>(INT32_MIN) * step);
    // The step is about 0.785, an eighth of a turn. -2 is then about -2.55 steps and goes to -3,
    // while 0.3926 lies just under half a step and goes to 0. Values too large for a 32-bit step
    // count stop at its limits, and one that is not a number ends at the lower limit.
    const struct {
        float value;
        float expected;
    } cases[] = {
        {0, 0},
        {1, step},
        {-1, -step},  // scaled to -0.77: down, the same as +1 is up
        {-2, -3 * step},
        {0.3926f, 0},
        {1e30f, max_value},
        {std::numeric_limits<float>::infinity(), max_value},
        {-1e30f, min_value},
        {kCourtNaN, min_value},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallGuest<float>(guest(), 0x82091158, c.value), c.expected) << c.value;
    }
    // Scale times step is 1: a quantised heading stays an angle of the turn.
    EXPECT_NEAR(LoadF32(md::kQuantizeScale) * step, 1.0f, 1e-6f);
}

// The heading h of an offset (x, y) points along it, (sin h, cos h): the eight
// directions a stick or a keyboard gives, and a little off each, come out on
// their own step whether x is positive or negative.
TEST_F(CourtGeometryTest, EveryCompassOffsetQuantisesToItsOwnHeading) {
    // 0.78539816 is 45 degrees in radians, so k from -4 to 3 goes once round the circle. The
    // offset of 0.2 is less than half a step, about 0.39, and must round back to the same
    // direction.
    for (int k = -4; k < 4; ++k) {
        for (const float off : {0.0f, 0.2f, -0.2f}) {
            const double a = k * 0.78539816 + off;
            const float x = float(std::sin(a)), y = float(std::cos(a));
            // x is passed first, so the angle is measured from the y axis, which fits a heading
            // that points along (sin h, cos h).
            const float h = CallGuest<float>(guest(), 0x82091158, float(std::atan2(x, y)));
            // Sine and cosine are compared instead of the angle because half a turn left and half
            // a turn right are one heading. For k = -4 with off -0.2, atan2 wraps to about 2.94,
            // which rounds to +180 degrees and not to -180.
            EXPECT_NEAR(std::sin(h), std::sin(k * 0.78539816), 1e-5) << "direction " << k << " off " << off;
            EXPECT_NEAR(std::cos(h), std::cos(k * 0.78539816), 1e-5) << "direction " << k << " off " << off;
        }
    }
}

TEST_F(CourtGeometryTest, SetRestartSetupPlacesBothTeamsAndStoresTheRestart) {
    // Must come before the calls below, which reach the placement routine through the patched
    // address.
    PatchCourtCallee(match_calls::kComputeTeamPositions, &TranslatedEntry<&RecordingComputeTeamPositions>);
    const uint32_t spot = Alloc(12);
    StoreF32(spot, 4.5f);
    StoreF32(spot + 4, -2.0f);
    StoreF32(spot + 8, 0.25f);
    // Side 0 marks the first team as the restarting one, sides 1 and 2 both mark the second, and
    // -1 marks neither.
    const struct {
        int32_t side;
        uint32_t team0_flag;
        uint32_t team1_flag;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {-1, 0, 0}, {2, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        PlacementCalls().clear();
        CallGuest(guest(), 0x820903c8, match, 6, c.side, spot);
        // Fatal on purpose, because the lines below index the first two records. The order is
        // checked too: the first team is placed before the second.
        ASSERT_EQ(PlacementCalls().size(), 2u);
        EXPECT_EQ(PlacementCalls()[0].team, uint32_t(match->team0));
        EXPECT_EQ(PlacementCalls()[0].is_restart_side, c.team0_flag);
        EXPECT_EQ(PlacementCalls()[1].team, uint32_t(match->team1));
        EXPECT_EQ(PlacementCalls()[1].is_restart_side, c.team1_flag);
        for (const PlacementCall& call : PlacementCalls()) {
            EXPECT_EQ(call.kind, 6);
            // The placement routine receives the caller's own pointer, while the match keeps a
            // copy of the three floats, checked below.
            EXPECT_EQ(call.spot, spot);
            EXPECT_EQ(call.spot_x, 4.5f);
        }
        EXPECT_EQ(int32_t(match->restart_kind), 6);
        EXPECT_EQ(int32_t(match->restart_side), c.side);
        EXPECT_EQ(float(match->restart_spot[0]), 4.5f);
        EXPECT_EQ(float(match->restart_spot[1]), -2.0f);
        EXPECT_EQ(float(match->restart_spot[2]), 0.25f);
    }
    // The second routine copies the candidate spot out of the match. The middle value is not a
    // number, which shows that it comes through without being clamped or replaced.
    match->restart_spot_candidate[0] = 1.0f;
    match->restart_spot_candidate[1] = kCourtNaN;
    match->restart_spot_candidate[2] = -3.0f;
    CallGuest(guest(), 0x82090450, out, match);
    ExpectSameSpot({out[0], out[1], out[2]}, {1.0f, kCourtNaN, -3.0f});
}

}  // namespace
