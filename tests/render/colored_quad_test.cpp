// The coloured quad's render method (projection, view, shared row, the black
// triangle list, the camera's projection) and the screen sprite's vertices.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "generated/default/core/node_tree_table.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/render/objects/colored_quad_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/screen_sprite.h"
#include "tests/render/render_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using pgl::Op;

// Copies the sixteen floats out by value, so a matrix taken before a render can be compared with
// the same guest address afterwards.
std::array<float, 16> QuadMatrixOf(MatrixPtr m) { return LoadMatrix(m); }

// Holds one constructed quad and two node trees with different projections, so a test can tell
// which tree the render restored from.
class ColoredQuad : public test::RenderObjectFixture {
  protected:
    ColoredQuad() {
        quad = New<RenderObject>();
        ConstructColoredQuadObject(guest(), quad);
        trees = GetNodeTreeTable(guest());
        for (int i = 0; i < 2; ++i) {
            rigs[i] = New<NodeTree>();
            // Tree 0 gets the values 100 to 115 and tree 1 gets 200 to 215, so no element of one
            // matches the other. The perspective bytes differ too, 0 and 1.
            for (int k = 0; k < 16; ++k) rigs[i]->projection.m[k] = float(100 * (i + 1) + k);
            rigs[i]->perspective = uint8_t(i);
        }
        trees->current_tree = rigs[0].address();
        trees->alternate_tree = rigs[1].address();
        // Drops whatever the setup above logged or reported, so the tests count only their own
        // calls.
        recorder().ClearLog();
        ClearReports();
    }
    ~ColoredQuad() override { DestroyColoredQuadObject(guest(), quad); }

    void Render() { RenderColoredQuad(guest(), quad, 0); }
    // The writer sets nothing: for this object it is the presence of a record in the frame that
    // makes the render draw.
    void Written() {
        WriteRecord<uint8_t>(quad->slot, [](GuestPtr<uint8_t>) {});
    }
    // The vertex-constant upload that GfxSetFrustumProjection makes for these values.
    pgl::Command FrustumUpload(float w, float h, float n, float f) {
        // Runs the real function and keeps its first upload as the expected value. This overwrites
        // the device's projection and empties the log twice, so call it before the render under
        // test, not between the render and its checks.
        recorder().ClearLog();
        GfxSetFrustumProjection(guest(), w, h, n, f);
        auto uploads = Uploads();
        EXPECT_FALSE(uploads.empty());
        recorder().ClearLog();
        return uploads.empty() ? pgl::Command{} : uploads.front();
    }
    // Takes a byte offset inside GraphicsDevice and gives the guest address of that matrix, so the
    // tests read the device's live state and not a copy.
    MatrixPtr DeviceMatrix(size_t offset) { return MatrixPtr(device_.address() + uint32_t(offset)); }

    RenderObjectPtr quad;
    GuestPtr<NodeTreeTable> trees;
    NodeTreePtr rigs[2];
};

TEST_F(ColoredQuad, AFrameWithoutItsRecordMakesNoCallAndChangesNothing) {
    // Both matrices are copied first, because a render that skips its frame must leave them equal
    // to these values.
    const auto projection = QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, projection)));
    const auto view = QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, view)));
    Render();
    EXPECT_TRUE(recorder().Commands().empty());
    EXPECT_EQ(QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, projection))), projection);
    EXPECT_EQ(QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, view))), view);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ColoredQuad, AWrittenFrameDrawsTheBlackListBetweenItsOwnAndTheCamerasProjection) {
    struct Case {
        uint8_t wide;
        uint32_t width;
        uint8_t alternate;
    };
    // The two widths differ, so choosing the wrong one for the wide-screen byte would change the
    // expected upload.
    StoreF32(kQuadWidthNarrow, 640.0f);
    StoreF32(kQuadWidthWide, 960.0f);
    // The last two cases share the wide width but differ in the flag, which shows that the width
    // and the camera are chosen independently.
    for (const Case c :
         {Case{0, kQuadWidthNarrow, 0}, Case{1, kQuadWidthWide, 1}, Case{1, kQuadWidthWide, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.wide) << " " << int(c.alternate));
        device_->wideScreen = c.wide;
        trees->flag = c.alternate;
        // Computed before the record is written and rendered, since the helper clears the log that
        // the checks below read.
        const pgl::Command frustum =
            FrustumUpload(LoadF32(c.width), LoadF32(kQuadHeight), LoadF32(kQuadNear), LoadF32(kQuadFar));
        // Zeroing the shared row on each pass means the ones found afterwards were written by this
        // render and not left by the previous case.
        for (int i = 0; i < 4; ++i) StoreF32(render_data::kSharedTransform + 4 * i, 0.0f);
        Written();
        Render();

        // Its own projection comes first, among the uploads.
        auto uploads = Uploads();
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(uploads.front().args, frustum.args);
        EXPECT_EQ(uploads.front().floats, frustum.floats);

        for (int i = 0; i < 4; ++i) EXPECT_EQ(LoadF32(render_data::kSharedTransform + 4 * i), 1.0f);
        EXPECT_EQ(uint32_t(device_->currentDrawDesc), descriptions[kColoredVertexFormat]);
        ASSERT_EQ(Count(Op::kDrawPrimitiveUP), 1u);
        auto draw = recorder().Last(Op::kDrawPrimitiveUP);
        // Six vertices of 16 bytes make 96 bytes: words 0 to 2 are the position, all zero here,
        // and word 3 is the colour, opaque black.
        ASSERT_EQ(draw->vertex_bytes.size(), 6u * 16u);
        for (uint32_t v = 0; v < 6; ++v) {
            for (uint32_t w = 0; w < 3; ++w) EXPECT_EQ(test::VertexFloat(*draw, v, 16, w), 0.0f);
            EXPECT_EQ(test::VertexWord(*draw, v, 16, 3), 0xFF000000u);
        }

        // The camera's projection is the one left, with its perspective byte.
        NodeTreePtr rig = rigs[c.alternate];
        // With the flag at 0 the device must end with 100 to 115, and with the flag at 1 with 200
        // to 215. Leaving the quad's own projection in place would fail here.
        EXPECT_EQ(QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, projection))),
                  QuadMatrixOf(rig.At(&NodeTree::projection)));
        EXPECT_EQ(device_->perspective, rig->perspective);
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    }
}

TEST_F(ColoredQuad, TheDefaultViewIsTheOneOfItsOwnVolume) {
    device_->wideScreen = 0;
    // The default view is derived from the projection that is current when it is set, so the
    // quad's volume has to go in first to get the expected view.
    GfxSetFrustumProjection(guest(), LoadF32(kQuadWidthNarrow), LoadF32(kQuadHeight), LoadF32(kQuadNear),
                            LoadF32(kQuadFar));
    GfxSetDefaultView(guest(), 0, 0);
    const auto expected = QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, view)));
    // Wipes the expected view from the device, so a match after the render cannot be a leftover.
    // The 1 by 1 volume set next would give a wrong view if the render set its view before its own
    // projection.
    MatrixInit(guest(), DeviceMatrix(offsetof(GraphicsDevice, view)), MatrixModeIdentity);
    GfxSetFrustumProjection(guest(), 1.0f, 1.0f, LoadF32(kQuadNear), LoadF32(kQuadFar));
    Written();
    Render();
    EXPECT_EQ(QuadMatrixOf(DeviceMatrix(offsetof(GraphicsDevice, view))), expected);
    EXPECT_EQ(ReportCount(), 0u);
}

class ScreenSprite : public test::RenderObjectFixture {
  protected:
    // The block has 16 bytes, room for four floats, so a list may hold at most four values.
    FloatPtr Floats(std::initializer_list<float> values) {
        FloatPtr p(Alloc(16));
        int i = 0;
        for (float v : values) p[i++] = v;
        return p;
    }
};

TEST_F(ScreenSprite, FourVerticesAtThePointWithTheirCornersAndCoordinates) {
    // The factor turns the size pair 2 by 4 into offsets of 1 and 2, which puts the corners at x 9
    // or 11 and y 18 or 22.
    StoreF32(kSpriteHalfSize, 0.5f);
    auto texture = New<TextureResource>();
    // The fourth position value, 99, must not reach the vertices: word 3 is expected to be the
    // white colour word instead.
    DrawScreenSprite(guest(), texture, Floats({7, 8, 9, 99}), Floats({2, 4}), Floats({10, 20}));
    auto draw = recorder().Last(Op::kDrawPrimitiveUP);
    ASSERT_TRUE(draw);
    ASSERT_EQ(draw->vertex_bytes.size(), 4u * 32u);
    // Coordinate pair, then corner offset: half sizes 1 and 2 around (10, 20).
    const float expected[4][4] = {{0, 1, 9, 18}, {0, 0, 9, 22}, {1, 1, 11, 18}, {1, 0, 11, 22}};
    for (uint32_t v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(test::VertexFloat(*draw, v, 32, 0), 7.0f);
        EXPECT_EQ(test::VertexFloat(*draw, v, 32, 1), 8.0f);
        EXPECT_EQ(test::VertexFloat(*draw, v, 32, 2), 9.0f);
        EXPECT_EQ(test::VertexWord(*draw, v, 32, 3), 0xFFFFFFFFu);
        for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(test::VertexFloat(*draw, v, 32, 4 + w), expected[v][w]);
    }
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), descriptions[kSpriteVertexFormat]);
    EXPECT_EQ(uint32_t(device_->stageTextures[0]), texture.address());
}

TEST_F(ScreenSprite, ARepeatedTextureBindsOnceAndAZeroSizeDrawsAPoint) {
    auto texture = New<TextureResource>();
    // A size of zero gives zero offsets whatever the half-size factor is, so all four corners fall
    // on (5, 6). The second, identical call must still draw but find its texture already bound.
    DrawScreenSprite(guest(), texture, Floats({1, 2, 3, 0}), Floats({0, 0}), Floats({5, 6}));
    DrawScreenSprite(guest(), texture, Floats({1, 2, 3, 0}), Floats({0, 0}), Floats({5, 6}));
    EXPECT_EQ(Count(Op::kSetTexture), 1u);
    ASSERT_EQ(Count(Op::kDrawPrimitiveUP), 2u);
    auto draw = recorder().Last(Op::kDrawPrimitiveUP);
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(test::VertexFloat(*draw, v, 32, 6), 5.0f);
        EXPECT_EQ(test::VertexFloat(*draw, v, 32, 7), 6.0f);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
