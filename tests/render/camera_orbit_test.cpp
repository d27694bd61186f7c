/*
 * Checks the pad orbit camera's pivot and distance, the fixed-tilt camera's matrix, and the parser
 * that turns text into a float. The orbit tests run one Update first, because that call creates
 * the ramped quad whose first offset is the pivot. They then script camera_pad, update again and
 * compare the quad, the node or the dolly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/render/camera_controller.h"
#include "tests/render/camera_fixture.h"

namespace {

using namespace title;
using namespace title::camera_data;

class OrbitCameraTest : public test::CameraFixture {
  protected:
    CameraControllerPtr NewOrbit() {
        return Bound(ConstructPadOrbitCamera(guest(), New<CameraController>()));
    }
};

TEST_F(OrbitCameraTest, PivotMovesBitExactlyAsTheFusedReference) {
    auto c = NewOrbit();
    Update(c.address());
    auto quad = RampedQuadPtr(c->base.ramp);
    auto node = NodeOf(c.address());
    // Entries 1 and 7 give the right and forward axes a height, which the pivot must ignore.
    const float axes[9] = {0.70710677f, 0.1f, 0.70710677f, 0, 1, 0, -0.6f, 0.3f, 0.8f};
    quad->first_offset[0] = 1.25f;
    quad->first_offset[1] = 3.5f;
    quad->first_offset[2] = -2.75f;
    test::camera_pad.sticks[0] = 1.0f;
    test::camera_pad.sticks[1] = -1.0f;
    for (int frame = 0; frame < 5; ++frame) {
        for (int i = 0; i < 9; ++i) node->axes[i] = axes[i];
        // The old pivot is read before the update and the speeds after it, because a frame moves
        // by the speed it has just computed.
        const float px = quad->first_offset[0], pz = quad->first_offset[2];
        Update(c.address());
        const float s4 = c->side.speed, d4 = float(int32_t(c->side.direction));
        const float s5 = c->ahead.speed, d5 = float(int32_t(c->ahead.direction));
        // The reference follows the order of the arithmetic: the side move is subtracted first,
        // then the ahead move is added. A fused step rounds once, so a separate multiply and add
        // could differ in the last bit and fail the exact comparison.
        const float x1 = std::fma(-(s4 * axes[0]), d4, px);
        const float z1 = std::fma(-(axes[2] * s4), d4, pz);
        EXPECT_EQ(float(quad->first_offset[2]), std::fma(axes[8] * s5, d5, z1)) << frame;
        // The grouping differs from the z line on purpose. There axis times speed is rounded
        // before the fused step; here the axis is multiplied inside it.
        EXPECT_EQ(float(quad->first_offset[0]), std::fma(d5 * s5, axes[6], x1)) << frame;
        EXPECT_EQ(float(quad->first_offset[1]), 3.5f) << "the pivot never changes height";
    }
}

TEST_F(OrbitCameraTest, ControlsFourAndFiveTogetherPullInAndNeitherHoldsTheDistance) {
    auto c = NewOrbit();
    Update(c.address());
    test::camera_pad.down[4] = test::camera_pad.down[5] = true;
    for (int i = 0; i < 10; ++i) Update(c.address());
    EXPECT_EQ(int32_t(c->dolly.direction), -1);
    EXPECT_LT(float(c->dolly.value), kOrbitDistanceStart);
    test::camera_pad = {};
    // This is read before any update sees the released pad, so even the first frame afterwards may
    // not move the distance.
    const float held = c->dolly.value;
    for (int i = 0; i < 10; ++i) Update(c.address());
    EXPECT_EQ(float(c->dolly.value), held) << "released, the distance stops at once";
}

// The sticks are held during the update, so unchanged bytes show that the cleared bit stopped the
// work and not a lack of input.
TEST_F(OrbitCameraTest, AClearEnableBitFreezesQuadNodeAndMatrix) {
    auto c = NewOrbit();
    Update(c.address());
    auto quad = RampedQuadPtr(c->base.ramp);
    auto node = NodeOf(c.address());
    c->base.flags = 0u;
    test::camera_pad.sticks[0] = test::camera_pad.sticks[3] = 1.0f;
    std::vector<uint8_t> quad_before(172), node_before(420);
    std::memcpy(quad_before.data(), quad.get(), 172);
    std::memcpy(node_before.data(), node.get(), 420);
    EXPECT_EQ(Update(c.address()), 0u);
    EXPECT_EQ(0, std::memcmp(quad_before.data(), quad.get(), 172));
    EXPECT_EQ(0, std::memcmp(node_before.data(), node.get(), 420));
}

TEST_F(OrbitCameraTest, FixedTiltWritesTheNodeMatrixAndChangeByte) {
    auto c = Bound(ConstructFixedTiltCamera(guest(), New<FixedTiltCamera>()));
    c->scale = 2.0f;
    c->tilt = 0.5f;
    auto node = NodeOf(c.address());
    node->changed = 0;
    EXPECT_EQ(Update(c.address()), 1u);
    EXPECT_EQ(node->changed, 1);
    // With scale 2 and tilt 0.5 the expected values are about 1.755 and 0.959. The last diagonal
    // element stays 1, so the scale does not reach it. The sign of the sine term is left open.
    const float cs = std::cos(0.5f) * 2.0f, sn = std::sin(0.5f) * 2.0f;
    EXPECT_NEAR(float(node->view.m[0]), 2.0f, 1e-6);
    EXPECT_NEAR(float(node->view.m[5]), cs, 1e-5);
    EXPECT_NEAR(std::fabs(float(node->view.m[6])), sn, 1e-5);
    EXPECT_NEAR(float(node->view.m[15]), 1.0f, 1e-6);
}

// Text without a leading number gives 0, and anything after the number is ignored. The last two
// cases pin the limit: after 126 spaces the 7 is the 127th character and counts, after 127 it is
// cut off.
TEST_F(OrbitCameraTest, ParseFloatTextReadsAtMost127Characters) {
    struct Case {
        std::string text;
        float value;
    } cases[] = {
        {"", 0.0f},
        {"x", 0.0f},
        {"2.5", 2.5f},
        {"-0.75 rest", -0.75f},
        {"2.5" + std::string(197, '0'), 2.5f},  // 200 characters
        {std::string(127, ' ') + "7", 0.0f},    // the number lies past the 127th character
        {std::string(126, ' ') + "7", 7.0f},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(ParseFloatText(guest(), GuestPtr<char>(GuestText(k.text))), k.value) << k.text.size();
    }
}

}  // namespace
