/*
 * Checks what the constant-setting calls of the graphics layer send to the shader registers and
 * keep in the device record. The fixture holds the device for the length of a test, the test calls
 * an entry, and the recorder's log then shows the first register, the floats and the dirty mask of
 * an upload. The log and the report count both add up over a test, so they are cleared before a
 * step that has to be measured alone.
 */
#include "generated/default/gfx/shader_constants.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/gfx/view_projection.h"
#include "tests/gfx/gfx_device_fixture.h"

namespace {

using namespace title;

class Constants : public test::GfxDeviceFixture {
  protected:
    // Acquiring the device may record commands of its own, so the log is cleared after it and a
    // test sees just what it causes.
    Constants() {
        GfxAcquireDevice(guest());
        recorder().ClearLog();
    }
    ~Constants() override { GfxReleaseDevice(guest()); }
    std::vector<float> Registers(const pgl::Command& c) { return c.floats; }
    std::vector<float> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    // Gives the sixteen elements in stored order, so they compare directly with the floats of an
    // upload.
    std::vector<float> Rows(MatrixPtr m) {
        auto v = LoadMatrix(m);
        return {v.begin(), v.end()};
    }
};

// A group is four registers, and bit 63 stands for registers 0 to 3, with later groups on lower
// bits. Start 2 with count 4 covers registers 2 to 5, hence bits 63 and 62. Start 252 is group 63,
// bit 0, and start 256 is group 64, which has no bit.
TEST_F(Constants, DirtyMasksNameTheTouchedGroups) {
    struct Case {
        uint32_t start, count;
        uint64_t mask;
    };
    const Case cases[] = {{0, 4, 1ull << 63}, {2, 4, (1ull << 63) | (1ull << 62)}, {256, 4, 0}, {252, 4, 1}};
    const uint32_t data = Alloc(16 * 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(ConstantDirtyMask(c.start, c.count), c.mask);
    }
    GfxSetVertexShaderConstants(guest(), 2, data, 4);
    auto last = recorder().Last(pgl::Op::kSetVertexShaderConstants);
    ASSERT_TRUE(last);
    // The command carries the 64-bit mask as two words, high half first.
    EXPECT_EQ((uint64_t(last->args[2]) << 32) | last->args[3], (1ull << 63) | (1ull << 62));
    EXPECT_EQ(ReportCount(), 0u);
    GfxSetPixelShaderConstants(guest(), 127, data, 2);
    EXPECT_EQ(ReportCount(), 1u) << "129 registers is past the pixel file";
}

TEST_F(Constants, BoneMatricesUploadOncePerPointer) {
    const uint32_t pointers = Alloc(8);
    Store32(pointers, Alloc(64));
    Store32(pointers + 4, Alloc(64));
    GfxUploadBoneMatrices(guest(), GuestPtr<be<uint32_t>>(pointers), 2);
    // The same two pointers again: two uploads in total, not four, show that the repeat sent
    // nothing.
    GfxUploadBoneMatrices(guest(), GuestPtr<be<uint32_t>>(pointers), 2);
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].args[0], 124u);
}

TEST_F(Constants, ColourConstantsAreRedGreenBlueAlpha) {
    const FloatPtr colour(Alloc(16));
    // Alpha comes first in the input. The first upload moves it to the end, giving (1, 0, 0, 0.5);
    // the second halves the colour but not the alpha, giving (0.5, 0, 0, 0.5).
    const float argb[4] = {0.5f, 1, 0, 0};
    for (int i = 0; i < 4; ++i) colour[i] = argb[i];
    GfxSetColorConstants(guest(), colour);
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[0], 0u);
    EXPECT_EQ(uploads[0].floats, (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(uploads[1].floats, (std::vector<float>{0.5f, 0, 0, 0.5f}));
    EXPECT_EQ(float(device_->modulateColor[0]), 0.5f);
}

TEST_F(Constants, TheAuxiliarySwitchUploadsOnChangeOnly) {
    device_->auxVector[0] = 3.0f;
    GfxSetVertexConstantMode(guest(), 1);
    GfxSetVertexConstantMode(guest(), 1);
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[0], 20u);
    EXPECT_EQ(uploads[0].floats[0], 3.0f);
}

TEST_F(Constants, PerspectiveProjectionElements) {
    // Width 2, height 1.5, near 1, far 100: the scales are 2*1/2 = 1 and 2*1/1.5 = 4/3, and the
    // depth scale is 100/(100 - 1).
    GfxSetPerspectiveProjection(guest(), 2, 1.5f, 1, 100);
    auto m = LoadMatrix(MatrixPtr(device_.address() + offsetof(GraphicsDevice, projection)));
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[5], 4.0f / 3.0f);
    EXPECT_EQ(m[10], 100.0f / 99.0f);
    EXPECT_EQ(m[11], 1.0f);
    // About -2.02. The comparison is exact, so the expected value keeps this order of float
    // operations; a rearranged formula could differ in the last bit.
    EXPECT_EQ(m[14], ((1.0f / -99.0f) * 100.0f) * 2.0f);
    EXPECT_EQ(m[15], 0.0f);
    EXPECT_EQ(device_->perspective, 1);
    auto last = recorder().Last(pgl::Op::kSetVertexShaderConstants);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->args[0], 8u);
    // The derived eye position of the identity view is the origin.
    EXPECT_EQ(float(device_->derivedConstants[0]), 0.0f);
    EXPECT_TRUE(std::isfinite(float(device_->derivedConstants[17])));

    struct Degenerate {
        float w, h, n, f;
    };
    // Near equal to far, zero width and zero height would each lead to a division by zero. Such a
    // call reports once, uploads nothing and leaves the kind at 1 from the valid call above.
    for (const Degenerate& d :
         {Degenerate{2, 1.5f, 5, 5}, Degenerate{0, 1, 1, 100}, Degenerate{2, 0, 1, 100}}) {
        recorder().ClearLog();
        ClearReports();
        GfxSetPerspectiveProjection(guest(), d.w, d.h, d.n, d.f);
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_TRUE(Uploads().empty()) << "c8-c11 keep the previous projection";
        EXPECT_EQ(device_->perspective, 1);
    }
}

TEST_F(Constants, ANullViewIsTheIdentityAndItsInverse) {
    // A scaled and moved view goes in first, so the identity seen afterwards has to come from the
    // null call and not from the state before it.
    GfxSetViewMatrix(guest(), Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}));
    recorder().ClearLog();
    GfxSetViewMatrix(guest(), MatrixPtr(uint32_t(0)));
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args[0], 4u);
    EXPECT_EQ(uploads[0].floats, Identity());
    EXPECT_EQ(uploads[1].args[0], 53u);
    EXPECT_EQ(uploads[1].floats, Identity());
}

TEST_F(Constants, TheDefaultViewTakesTheOrthographicSize) {
    // This projection sets the kind to 0, and its 640 by 480 is where the default view finds its
    // centre when it is called with 0, 0.
    GfxSetFrustumProjection(guest(), 640, 480, 0, 1);
    EXPECT_EQ(device_->perspective, 0);
    recorder().ClearLog();
    GfxSetDefaultView(guest(), 0, 0);
    EXPECT_EQ(ReportCount(), 0u);
    // Eye at (320, 240, 1) looking down z: the translation row moves it to the origin.
    auto v = LoadMatrix(MatrixPtr(device_.address() + offsetof(GraphicsDevice, view)));
    // Row vector times matrix: columns 0, 1 and 2 give x, y and z, and the eye's fourth element of
    // 1 adds the translation in v[12] to v[14].
    EXPECT_FLOAT_EQ(v[0] * 320 + v[4] * 240 + v[8] * 1 + v[12], 0.0f);
    EXPECT_FLOAT_EQ(v[1] * 320 + v[5] * 240 + v[9] * 1 + v[13], 0.0f);
    EXPECT_FLOAT_EQ(v[2] * 320 + v[6] * 240 + v[10] * 1 + v[14], 0.0f);
    EXPECT_EQ(v[15], 1.0f);

    GfxSetPerspectiveProjection(guest(), 2, 1.5f, 1, 100);
    GfxSetDefaultView(guest(), 10, 10);
    EXPECT_EQ(ReportCount(), 1u) << "a default view under a perspective projection";
}

}  // namespace

namespace {

// The camera node's projection and kind, taken through the entry as the render frame calls it.
TEST_F(Constants, TheCameraProjectionIsTakenWithItsKindFromTheNode) {
    struct Case {
        uint8_t perspective;
        float corner;  // m33 of the node's matrix
    };
    for (const Case& c : {Case{1, 0.0f}, Case{0, 1.0f}}) {
        auto camera = New<NodeTree>();
        // The elements count up from 1, so a transposed or shifted copy would show.
        for (int i = 0; i < 16; ++i) camera->projection.m[i] = float(i + 1);
        camera->projection.m[15] = c.corner;
        camera->view.m[0] = 99.0f;  // the view beside it is not the projection
        camera->perspective = c.perspective;
        // Starts as the opposite kind, so the check below passes only if the call writes the flag.
        device_->perspective = c.perspective ^ 1;
        recorder().ClearLog();
        CallGuest(guest(), 0x82113da0u, camera.address());

        auto stored = LoadMatrix(MatrixPtr(device_.address() + offsetof(GraphicsDevice, projection)));
        EXPECT_EQ(std::vector<float>(stored.begin(), stored.end()), Rows(camera.At(&NodeTree::projection)));
        EXPECT_EQ(device_->perspective, c.perspective);
        const auto uploads = Uploads();
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(uploads[0].args[0], 8u) << "the projection goes to c8-c11";
        EXPECT_EQ(uploads[0].floats, Rows(camera.At(&NodeTree::projection)));
    }
}

}  // namespace
