/*
 * Checks the free camera's response to scripted pad input, and the default values that the three
 * kinds of camera controller write when they are given a ramp object. Most tests bind a controller
 * to a camera node, set the shared camera_pad and call Update repeatedly, then read the
 * controller's ramps and position. The first Update creates the ramp object and writes the
 * defaults, so a test that needs its own starting values or axes must set them after that call.
 * The pad state lasts from one update to the next until a test replaces it, and the fixture clears
 * it for each test.
 */
#include "generated/default/render/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/models/models_data.h"
#include "tests/render/camera_fixture.h"

namespace {

using namespace title;
using namespace title::camera_data;

class FreeCameraTest : public test::CameraFixture {
  protected:
    // Binding attaches the controller to a node but runs no update, so the ramp object does not
    // exist yet when this returns.
    CameraControllerPtr NewFree() {
        return Bound(ConstructCameraController(guest(), New<CameraController>()));
    }
};

// Creating the ramp object goes through the same step that writes the defaults, which is why
// values set earlier are lost. Height is the one position component checked here that does not
// start at zero.
TEST_F(FreeCameraTest, FieldsSetBeforeTheFirstUpdateAreReplacedByTheDefaults) {
    auto c = NewFree();
    c->pitch.value = 0.7f;
    c->yaw.value = 0.9f;
    c->position[0] = 55.0f;
    EXPECT_EQ(Update(c.address()), 0u);
    ASSERT_NE(uint32_t(c->base.ramp), 0u);
    EXPECT_EQ(float(c->pitch.value), 0.0f);
    EXPECT_EQ(float(c->yaw.value), 0.0f);
    EXPECT_EQ(float(c->position[0]), 0.0f);
    EXPECT_EQ(float(c->position[1]), kDefaultHeight);
}

TEST_F(FreeCameraTest, SticksBetweenTheThresholdsCoastToAStop) {
    auto c = NewFree();
    test::camera_pad.sticks[2] = 1.0f;  // right x: byte 127, above the upper threshold
    test::camera_pad.sticks[0] = -1.0f;
    // Ten frames build up speed. Pushing the right stick to the right gives yaw a negative
    // direction, while its speed stays a positive amount.
    for (int i = 0; i < 10; ++i) Update(c.address());
    EXPECT_GT(float(c->yaw.speed), 0.0f);
    EXPECT_EQ(int32_t(c->yaw.direction), -1);
    test::camera_pad = {};
    // The loop is long enough for both speeds to reach exactly zero, not just a small value. The
    // extra update further down then proves that nothing drifts once they are there.
    for (int i = 0; i < 2000; ++i) Update(c.address());
    EXPECT_EQ(float(c->yaw.speed), 0.0f);
    EXPECT_EQ(float(c->side.speed), 0.0f);
    const float yaw = c->yaw.value, x = c->position[0];
    Update(c.address());
    EXPECT_EQ(float(c->yaw.value), yaw);
    EXPECT_EQ(float(c->position[0]), x);
    EXPECT_EQ(int32_t(c->yaw.direction), -1) << "the direction is kept while braking";
}

// Holding both right stick axes for 5000 frames drives pitch against its limit. Yaw has no limit
// and does not wrap, so it runs past four times the pitch maximum.
TEST_F(FreeCameraTest, PitchStaysWithinItsBoundsAndYawDoesNot) {
    auto c = NewFree();
    test::camera_pad.sticks[2] = -1.0f;
    test::camera_pad.sticks[3] = -1.0f;
    for (int i = 0; i < 5000; ++i) Update(c.address());
    EXPECT_LE(float(c->pitch.value), kPitchMaximum);
    EXPECT_GE(float(c->pitch.value), kPitchMinimum);
    EXPECT_GT(std::fabs(float(c->yaw.value)), kPitchMaximum * 4);
}

TEST_F(FreeCameraTest, InputsSixAndSevenTogetherFlyBackwardAndOnlyTheDollyChangesTheHeight) {
    auto c = NewFree();
    // The first update writes the default position, so it must happen before the starting height
    // is read.
    Update(c.address());
    auto node = NodeOf(c.address());
    // Tilted axes: the right and forward axes both have a height component.
    const float tilted[9] = {0.8f, 0.6f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.6f, 0.8f};
    // The axes are laid down again before every update, so each frame moves along these values
    // whatever the last one left in the node.
    auto tilt = [&] {
        for (int i = 0; i < 9; ++i) node->axes[i] = tilted[i];
    };
    tilt();
    const float y0 = c->position[1];
    test::camera_pad.sticks[0] = 1.0f;
    test::camera_pad.sticks[1] = 1.0f;
    for (int i = 0; i < 20; ++i) {
        tilt();
        Update(c.address());
    }
    EXPECT_NE(float(c->position[0]), 0.0f);
    EXPECT_EQ(float(c->position[1]), y0) << "side and ahead move level";
    test::camera_pad = {};
    // Held together, 6 and 7 give direction -1, so backward wins. The forward axis has a height of
    // 0.6, and flying backward along it lowers the camera.
    test::camera_pad.down[6] = test::camera_pad.down[7] = true;
    for (int i = 0; i < 20; ++i) {
        tilt();
        Update(c.address());
    }
    EXPECT_EQ(int32_t(c->dolly.direction), -1);
    EXPECT_LT(float(c->position[1]), y0) << "the dolly flies along the forward axis, height included";
}

TEST_F(FreeCameraTest, StickBytesSaturateAndANanProductGivesZero) {
    // A stick is scaled by 127 and cut toward zero, so 0.5 gives 63.5 and then 63, and -1 gives
    // -127 rather than -128. The result saturates as a 32-bit integer and only its low byte is
    // kept, which is why infinity ends as -1 and not 127.
    struct Case {
        float stick;
        int8_t byte;
    } cases[] = {
        {0.0f, 0},
        {1.0f, 127},
        {-1.0f, -127},
        {0.5f, 63},  // truncated toward zero
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), -1},  // int max, low byte 0xff
        {-std::numeric_limits<float>::infinity(), 0},  // int min, low byte 0
    };
    auto bytes = GuestPtr<int8_t>(Alloc(4));
    for (const auto& k : cases) {
        test::camera_pad.sticks[0] = k.stick;
        ReadPadStickBytes(guest(), 0, 0, bytes, bytes + 2);
        EXPECT_EQ(int8_t(bytes[0]), k.byte) << k.stick;
    }
}

TEST_F(FreeCameraTest, AMissingPadOrAClearEnableBitLeavesTheMatrixAlone) {
    auto c = NewFree();
    Update(c.address());
    auto view = NodeOf(c.address()).At(&NodeTree::view);
    // Sixteen different values make a write to any element visible, even one that stores an
    // identity matrix.
    for (int i = 0; i < 16; ++i) view->m[i] = float(i + 1);
    Store32(kPadTable, 0);
    EXPECT_EQ(Update(c.address()), 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(float(view->m[i]), float(i + 1));
    // The pad is put back so that the cleared enable bit is the only reason left for the second
    // update to do nothing.
    Store32(kPadTable, Alloc(88));
    c->base.flags = 0u;
    EXPECT_EQ(Update(c.address()), 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(float(view->m[i]), float(i + 1));
}

// This controller is never bound or updated; the setter is called directly with a null ramp. It
// must skip the ramp object's half of the work and still fill in the controller.
TEST_F(FreeCameraTest, SetRampWithoutARampObjectStillWritesTheControllerDefaults) {
    auto c = ConstructCameraController(guest(), New<CameraController>());
    SetCameraControllerRamp(guest(), c, 0);
    EXPECT_EQ(uint32_t(c->base.ramp), 0u);
    EXPECT_EQ(float(c->pitch.upper_bound), kPitchMaximum);
    EXPECT_EQ(float(c->forward[2]), 1.0f);
}

// The defaults of the three SetRamp versions.
TEST_F(FreeCameraTest, SetRampWritesTheDefaultsOfEachKind) {
    // Each row holds what one kind expects. The free camera's dolly starts at 0 and the match
    // camera's at the maximum, both within 0 to the maximum. The orbit camera uses the dolly as a
    // distance that cannot go below 1, with the stick threshold's value as its upper limit.
    struct Case {
        const char* name;
        uint32_t kind;
        float pitch, pitch_decel, y, dolly, dolly_low, dolly_high;
    } cases[] = {
        {"free", 0, 0.0f, LoadF32(models_data::kRampDeceleration), kDefaultHeight, 0.0f, 0.0f,
         kMaximumDistance},
        {"orbit", 1, kOrbitPitchStart, kOrbitPitchDeceleration, 1.0f, kOrbitDistanceStart, 1.0f,
         LoadF32(kStickUpperThreshold)},
        {"match", 2, kMatchPitchStart, LoadF32(models_data::kRampDeceleration), kDefaultHeight,
         kMaximumDistance, 0.0f, kMaximumDistance},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The match camera begins with the common controller, so one allocation serves all three
        // kinds and the shared fields are read through cam.
        auto c = New<MatchCamera>();
        auto cam = CameraControllerPtr(c.address());
        auto quad = ConstructRampedQuad(guest(), New<RampedQuad>());
        if (k.kind == 0)
            ConstructCameraController(guest(), cam), SetCameraControllerRamp(guest(), cam, quad.address());
        if (k.kind == 1)
            ConstructPadOrbitCamera(guest(), cam), SetPadOrbitCameraRamp(guest(), cam, quad.address());
        if (k.kind == 2) ConstructMatchCamera(guest(), c), SetMatchCameraRamp(guest(), c, quad.address());
        EXPECT_EQ(float(cam->pitch.value), k.pitch);
        EXPECT_EQ(float(cam->pitch.deceleration), k.pitch_decel);
        EXPECT_EQ(float(cam->pitch.lower_bound), kPitchMinimum);
        // The pitch ramp is held twice, in the controller and in the ramp object, and all 32 bytes
        // must agree after the setter. The heights below are compared in both places for the same
        // reason.
        EXPECT_EQ(0, std::memcmp(&quad.get()->triple.angle_x, cam.At(&CameraController::pitch).get(), 32));
        EXPECT_EQ(float(cam->position[1]), k.y);
        EXPECT_EQ(float(quad->triple.translation[1]), k.y);
        EXPECT_EQ(float(cam->dolly.value), k.dolly);
        EXPECT_EQ(float(cam->dolly.lower_bound), k.dolly_low);
        EXPECT_EQ(float(cam->dolly.upper_bound), k.dolly_high);
        EXPECT_EQ(float(quad->second_offset[1]), k.kind == 2 ? kDefaultOffsetHeight : 0.0f);
        if (k.kind == 2) {
            EXPECT_EQ(float(cam->side.speed_limit), kChaseSpeedLimit);
        }
    }
}

}  // namespace
