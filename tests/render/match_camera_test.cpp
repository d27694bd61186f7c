/*
 * Drives a match camera through single updates and checks where its target, side speed and yaw end
 * up. A test builds a camera, sets a focus point and calls Update; the target is then read from
 * the first offset of the camera's quad. The first update with the gate open jumps to the focus
 * and later ones chase it, so tests of the chase spend one update first. The gate, the clock and
 * the yaw limit live outside the camera object. The second fixture loads XML settings into the
 * same kind of camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/render/camera_controller.h"
#include "tests/render/camera_fixture.h"

namespace {

using namespace title;
using namespace title::camera_data;

class MatchCameraTest : public test::CameraFixture {
  protected:
    MatchCameraTest() {
        // The value 1 opens the gate; without it an update would return with the camera unchanged.
        Store32(kMatchPresentationGate, 1);
        // Starting well above zero leaves room for a test to place last_time far in the past.
        InitTitleClock(guest(), 100.0);
    }
    MatchCameraPtr NewMatch() { return Bound(ConstructMatchCamera(guest(), New<MatchCamera>())); }
    void Focus(MatchCameraPtr c, float x, float y, float z) {
        auto f = GuestPtr<be<float>>(Alloc(16));
        f[0] = x, f[1] = y, f[2] = z, f[3] = 1.0f;
        SetMatchCameraFocus(guest(), c, f);
    }
    // Reads the ramp field anew on each call, so a quad created during an update is found as well.
    static RampedQuadPtr Quad(MatchCameraPtr c) { return RampedQuadPtr(c->camera.base.ramp); }
};

TEST_F(MatchCameraTest, AClosedGateChangesNothingNotEvenTheLastTime) {
    auto c = NewMatch();
    Focus(c, 3, 4, 5);
    // The value 2 shows that the gate is open for 1 and not for just any nonzero value.
    for (uint32_t gate : {0u, 2u}) {
        Store32(kMatchPresentationGate, gate);
        std::vector<uint8_t> before(320);
        std::memcpy(before.data(), c.get(), 320);
        EXPECT_EQ(Update(c.address()), 0u);
        EXPECT_EQ(0, std::memcmp(before.data(), c.get(), 320)) << gate;
        // The snap is not used up while the gate is closed.
        EXPECT_EQ(MatchCameraSnapDone(), 0);
    }
}

TEST_F(MatchCameraTest, TheFirstGatedUpdateSnapsTheTargetToTheFocus) {
    auto c = NewMatch();
    Focus(c, 3, 4, 5);
    Update(c.address());
    EXPECT_EQ(MatchCameraSnapDone(), 1);
    EXPECT_EQ(float(Quad(c)->first_offset[0]), 3.0f);
    // The target sits below the focus by a fixed drop; x and z are taken over unchanged.
    EXPECT_EQ(float(Quad(c)->first_offset[1]), 4.0f - kTargetHeightDrop);
    EXPECT_EQ(float(Quad(c)->first_offset[2]), 5.0f);
    EXPECT_EQ(float(c->camera.yaw.value), 0.0f);
}

TEST_F(MatchCameraTest, InsideTheDeadZoneTheSideSpeedBrakesToZeroAndItsValueSnaps) {
    auto c = NewMatch();
    Focus(c, 0, 0, 0);
    // This update uses up the snap at the origin, so the next focus is chased and not jumped to.
    Update(c.address());
    c->camera.side.speed = 0.05f;
    c->camera.side.value = 7.0f;
    Focus(c, 0.5f, 0, 0);  // within the dead zone of 1.0
    // The limit of 200 updates keeps a speed that never reaches zero from hanging the test; the
    // check below then fails instead.
    for (int i = 0; i < 200 && float(c->camera.side.speed) != 0.0f; ++i) Update(c.address());
    EXPECT_EQ(float(c->camera.side.speed), 0.0f);
    EXPECT_EQ(float(c->camera.side.value), 0.0f);
    // The focus is still 0.5 away, so an unchanged x shows that the target really rests inside the
    // zone.
    const float x = Quad(c)->first_offset[0];
    Update(c.address());
    EXPECT_EQ(float(Quad(c)->first_offset[0]), x);
}

TEST_F(MatchCameraTest, AfterALongGapTheTargetMovesAtMostLimitTimesRateTimesMaximumStep) {
    auto c = NewMatch();
    Focus(c, 0, 0, 0);
    Update(c.address());
    Focus(c, 10, 0, 0);
    // Starting at the speed limit makes the step as long as it can be, so the upper bound below is
    // really put to the test.
    c->camera.side.speed = kChaseSpeedLimit;
    c->last_time = 1.0f;  // a gap of about 99 seconds
    Update(c.address());
    const float moved = Quad(c)->first_offset[0];
    EXPECT_GT(moved, 0.0f);
    // The elapsed time has to be cut to kMaximumTimeStep; the small addition only absorbs float
    // rounding.
    EXPECT_LE(moved, kChaseSpeedLimit * kChaseRate * kMaximumTimeStep + 1e-4f);
    EXPECT_EQ(int32_t(c->camera.side.direction), 1);
}

TEST_F(MatchCameraTest, ChaseModesAndTheYawCap) {
    // Mode 9 expects the same pair as mode 0, which covers a mode without values of its own.
    struct Case {
        uint32_t mode;
        float limit, acceleration;
    } cases[] = {
        {0, kChaseSpeedLimit, kChaseAcceleration}, {1, kMode1ChaseSpeedLimit, kDollyAcceleration},
        {2, kMaximumTimeStep, kChaseAcceleration}, {6, kMode6ChaseRate, kMode6ChaseRate},
        {9, kChaseSpeedLimit, kChaseAcceleration},
    };
    for (const auto& k : cases) {
        auto c = NewMatch();
        c->mode = k.mode;
        Focus(c, 2, 1, -3);
        Update(c.address());
        EXPECT_EQ(float(c->camera.side.speed_limit), k.limit) << k.mode;
        EXPECT_EQ(float(c->camera.side.acceleration), k.acceleration) << k.mode;
    }
    // Mode 6 pins the target and the yaw.
    auto c = NewMatch();
    c->mode = 6u;
    Focus(c, 4, 1, -3);
    Update(c.address());
    // The first update may place the target by the snap alone, so the second one shows that mode 6
    // holds it there.
    Update(c.address());
    EXPECT_EQ(float(Quad(c)->first_offset[0]), 4.0f);
    EXPECT_EQ(float(Quad(c)->first_offset[2]), -3.0f);
    EXPECT_EQ(float(c->camera.yaw.value), 0.0f);
    // Cap from above only: a target far left asks for a large positive yaw.
    auto d = NewMatch();
    // The accessor returns a reference to a value that outlives the camera, so it has to be put
    // back at the end of the test.
    MatchCameraYawLimit() = 0.05f;
    Focus(d, kTargetXMinimum, 0, 0);
    Update(d.address());
    // Puts the target at the edge by hand, since chasing it there would take many updates.
    Quad(d)->first_offset[0] = kTargetXMinimum;
    Update(d.address());
    EXPECT_EQ(float(d->camera.yaw.value), 0.05f);
    Quad(d)->first_offset[0] = kTargetXMaximum;
    Focus(d, kTargetXMaximum, 0, 0);
    Update(d.address());
    EXPECT_LT(float(d->camera.yaw.value), -0.05f) << "no cap from below";
    // The yaw must also reach the quad's own y angle.
    EXPECT_EQ(float(RampedQuadPtr(d->camera.base.ramp)->triple.angle_y.value), float(d->camera.yaw.value));
    MatchCameraYawLimit() = kInitialYawLimit;
}

TEST_F(MatchCameraTest, ACameraWithoutAQuadGetsOneInItsFirstUpdate) {
    auto c = NewMatch();
    c->camera.base.ramp = 0u;  // as after a failed allocation in the constructor
    Focus(c, 1, 2, 3);
    Update(c.address());
    // The assertion stops the test here on failure, because the next line dereferences the quad.
    ASSERT_NE(uint32_t(c->camera.base.ramp), 0u);
    EXPECT_EQ(float(Quad(c)->first_offset[2]), 3.0f);
}

// ---- settings file ----

class MatchCameraSettingsTest : public MatchCameraTest {
  protected:
    // Each call rewrites the same camera.xml before loading it, and passes on the loader's result:
    // 1 for a file that was read, 0 for a missing one.
    uint32_t Load(MatchCameraPtr c, const std::string& xml) {
        WriteFile("camera.xml", xml);
        auto path = New<GameString>();
        InitEmptyString(guest(), path);
        AssignStringChars(guest(), path, GuestPtr<char>(GuestText("camera.xml")), -1);
        return LoadMatchCameraSettings(guest(), c, path);
    }
};

TEST_F(MatchCameraSettingsTest, AttributesApplyInOrderAndOnlyExactNamesCount) {
    auto c = NewMatch();
    // Speed and direction get values of their own, so that the comparison at the end can tell a
    // full copy from one of the value alone.
    c->camera.pitch.speed = 0.25f;
    c->camera.pitch.direction = -1;
    EXPECT_EQ(
        Load(c,
             R"(<camera pitch="0.1" pitch="0.4"><inner yaw="0.2" offsetHeight="2.5" pitchy="9"/></camera>)"),
        1u);
    // The second pitch wins over the first, 0.4 over 0.1, and pitchy="9" does not count as pitch.
    // The nested element's attributes apply as well.
    EXPECT_FLOAT_EQ(float(c->camera.pitch.value), 0.4f);
    EXPECT_FLOAT_EQ(float(c->camera.yaw.value), 0.2f);
    EXPECT_FLOAT_EQ(float(Quad(c)->second_offset[1]), 2.5f);
    EXPECT_EQ(0, std::memcmp(&Quad(c).get()->triple.angle_x, &c.get()->camera.pitch, 32))
        << "the quad's pitch is a full copy, speed and direction included";
}

TEST_F(MatchCameraSettingsTest, ZoomNeedsABoundCameraAndAMissingFileGivesZero) {
    // This camera skips Bound, so it has no node to take the zoom, yet the load still reports 1.
    auto loose = ConstructMatchCamera(guest(), New<MatchCamera>());
    EXPECT_EQ(Load(loose, R"(<camera zoom="3.0"/>)"), 1u);
    auto c = NewMatch();
    EXPECT_EQ(Load(c, R"(<camera zoom="3.0"/>)"), 1u);
    EXPECT_FLOAT_EQ(float(NodeOf(c.address())->zoom), 3.0f);

    auto path = New<GameString>();
    InitEmptyString(guest(), path);
    AssignStringChars(guest(), path, GuestPtr<char>(GuestText("absent.xml")), -1);
    const float pitch = c->camera.pitch.value;
    EXPECT_EQ(LoadMatchCameraSettings(guest(), c, path), 0u);
    EXPECT_EQ(float(c->camera.pitch.value), pitch);
}

}  // namespace
