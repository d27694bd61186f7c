/*
 * Checks the draw calls, the clear colour and the vertex and index buffers through the commands
 * they send and the counters they keep. Model draws take their geometry from the bound effect,
 * while the draws ending in UP take vertices from guest memory and unbind that effect. Both need a
 * current draw description, which the fixture supplies. The buffer tests need no description and
 * follow the device's buffer counts through creation, locking and release, including null buffers.
 */
#include "generated/default/gfx/draws.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/gfx/gpu_buffers.h"
#include "generated/default/gfx/vertex_format.h"
#include "tests/gfx/gfx_draw_fixture.h"

namespace {

using namespace title;
using pgl::Op;

// A draw without a current description sends no command, so the constructor makes one current. It
// then clears the log, so a test counts just its own commands.
class Draws : public test::GfxDrawFixture {
  protected:
    Draws() {
        MakeCurrent(Description());
        recorder().ClearLog();
    }
    // An effect whose interleaved source has `indices` indices (0: none).
    GuestPtr<test::GfxTestEffect> ModelEffect(int32_t indices) {
        auto effect = Effect();
        // The index count decides whether a model draw is indexed. The tests look at the draw
        // command itself, so no real indices or vertices are supplied.
        auto part = New<InterleavedMeshPart>();
        part->indexCount = indices;
        effect->interleavedSource = part.address();
        return effect;
    }
    void Bind(GuestPtr<test::GfxTestEffect> effect) {
        GfxBindRenderEffect(guest(), GuestPtr<RenderEffect>(effect.address()));
    }
    uint32_t Primitives() { return device_->primitives; }
    uint32_t PassPrimitives() { return device_->passPrimitives; }
};

TEST_F(Draws, AModelDrawDrawsWholeTrianglesAndCountsEveryPrimitive) {
    Bind(ModelEffect(12));
    // 7 is not a multiple of three, so the platform is asked for 6 indices, two whole triangles.
    // The primitive counter still grows by the full 7.
    GfxDrawTriangles(guest(), 76, 0, 7);
    auto draw = recorder().Last(Op::kDrawIndexedPrimitive);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->args, (std::vector<uint32_t>{4, 0, 0, 6}));
    EXPECT_EQ(Count(Op::kPreDraw), 1u);
    EXPECT_EQ(Primitives(), 7u);
    EXPECT_EQ(uint32_t(device_->drawCalls), 1u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(Draws, WithoutIndicesTheModelDrawIsNotIndexed) {
    // The stream source decides when there is no interleaved one.
    auto effect = Effect();
    // The effect has no interleaved source here, so the index count of 0 comes from the stream
    // source and leads to the plain draw with start 3 and count 9.
    auto streams = New<StreamMeshPart>();
    streams->indexCount = 0;
    effect->streamSource = streams.address();
    Bind(effect);
    GfxDrawTriangles(guest(), 76, 3, 9);
    auto draw = recorder().Last(Op::kDrawPrimitive);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->args, (std::vector<uint32_t>{4, 3, 9}));
    EXPECT_EQ(Count(Op::kDrawIndexedPrimitive), 0u);
}

TEST_F(Draws, PassesMultiplyThePassPrimitives) {
    Bind(ModelEffect(30));
    // A pass count of 2 means two passes on top of the first, so pass primitives grow by three
    // times the primitives: 10 gives 30, and the single triangle after it gives 3 more.
    device_->passCount = 2u;
    GfxDrawTriangles(guest(), 76, 0, 10);
    EXPECT_EQ(Primitives(), 10u);
    EXPECT_EQ(PassPrimitives(), 30u);
    GfxDrawColoredTriangleListUP(guest(), Alloc(16 * 3), 1);
    EXPECT_EQ(PassPrimitives(), 33u);
}

TEST_F(Draws, ModelDrawsNeedAnEffectAndTheirFormat) {
    GfxDrawTriangles(guest(), 76, 0, 3);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(uint32_t(device_->drawCalls), 0u) << "nothing to draw from without an effect";
    Bind(ModelEffect(3));
    // Unlike a missing effect, an unexpected format does not stop the draw. It adds a report and
    // the draw call is still counted.
    GfxDrawTriangles(guest(), 75, 0, 3);
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(uint32_t(device_->drawCalls), 1u) << "a strange format is reported but drawn";
}

TEST_F(Draws, UserMemoryDrawsUseTheirFormatPrimitiveAndVertexCount) {
    struct Case {
        void (*draw)(Guest&, uint32_t, uint32_t);
        uint32_t primitives;
        uint32_t primitive;
        uint32_t vertices;
        uint32_t stride;
    };
    // Strips and fans need two vertices more than primitives, so 4 become 6, and lists need three
    // for each, so 3 become 9. A strip of 0 primitives still sends a draw with 2 vertices. The
    // stride follows the vertex kind: 16 bytes coloured, 24 textured and 32 dual textured.
    const Case cases[] = {
        {GfxDrawTexturedTriangleStripUP, 0, 6, 2, 24},     {GfxDrawTexturedTriangleStripUP, 4, 6, 6, 24},
        {GfxDrawTexturedTriangleFanUP, 3, 5, 5, 24},       {GfxDrawTexturedTriangleListUP, 2, 4, 6, 24},
        {GfxDrawColoredTriangleFanUP, 2, 5, 4, 16},        {GfxDrawColoredTriangleListUP, 3, 4, 9, 16},
        {GfxDrawDualTexturedTriangleStripUP, 1, 6, 3, 32}, {GfxDrawDualTexturedTriangleListUP, 1, 4, 3, 32},
    };
    // Room for 16 vertices of the widest stride, more than the 9 that the largest case draws.
    const uint32_t vertices = Alloc(32 * 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.primitive << " " << c.vertices);
        recorder().ClearLog();
        // The counter keeps growing over the cases, so each case is judged by its difference.
        const uint32_t before = Primitives();
        c.draw(guest(), vertices, c.primitives);
        auto draw = recorder().Last(Op::kDrawPrimitiveUP);
        ASSERT_TRUE(draw);
        EXPECT_EQ(draw->args, (std::vector<uint32_t>{c.primitive, c.vertices, vertices, c.stride}));
        EXPECT_EQ(Primitives() - before, c.primitives);
        EXPECT_EQ(Count(Op::kSetVertexDeclaration), 1u);
    }
    EXPECT_EQ(recorder().Flagged(~0u).size(), 0u);
}

TEST_F(Draws, AUserMemoryDrawUnbindsTheModelsEffect) {
    auto effect = ModelEffect(3);
    Bind(effect);
    GfxDrawTriangles(guest(), 76, 0, 3);
    // The unbinding is counted as a bind too, which is why effectBinds reaches 2. The model draw
    // that follows finds no effect and is not counted, and the effect itself was applied just
    // once.
    GfxDrawTexturedTriangleStripUP(guest(), Alloc(24 * 4), 2);
    EXPECT_EQ(uint32_t(device_->currentEffect), 0u);
    EXPECT_EQ(uint32_t(device_->effectBinds), 2u);
    GfxDrawTriangles(guest(), 76, 0, 3);
    EXPECT_EQ(uint32_t(device_->drawCalls), 2u) << "the next model draw needs its effect bound again";
    EXPECT_EQ(uint32_t(effect->applies), 1u);
}

TEST_F(Draws, NothingIsDrawnOrCountedWithoutADescription) {
    MakeCurrent(GuestPtr<DrawDescription>());
    Bind(ModelEffect(3));
    recorder().ClearLog();
    GfxDrawTriangles(guest(), 76, 0, 3);
    GfxDrawTexturedTriangleStripUP(guest(), Alloc(24 * 4), 2);
    EXPECT_TRUE(recorder().Commands().empty());
    EXPECT_EQ(Primitives(), 0u);
    // A draw without a description stops before it unbinds, so the effect stays current even after
    // the user-memory draw.
    EXPECT_NE(uint32_t(device_->currentEffect), 0u);
}

TEST_F(Draws, TheClearColourPacksAlphaFirstAndWrapsPastTheByte) {
    struct Case {
        float a, r, g, b;
        uint32_t packed;
    };
    // Each channel is multiplied by 255, cut to a whole number and reduced to its low byte. 0.5
    // gives 127.5 and so 0x7F, 0.25 gives 63.75 and so 0x3F, and -1/255 gives -1 and so 0xFF.
    // Values are not clamped to the range 0 to 1.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 0.0f, 0xFF000000},
        {0.0f, 1.0f, 0.5f, 0.25f, 0x00FF7F3F},
        {0.0f, 2.0f, 0.0f, 0.0f, 0x00FE0000},  // 510 keeps its low byte
        {0.0f, 0.0f, -1.0f / 255.0f, 0.0f, 0x0000FF00},
        {std::nanf(""), 0.0f, 0.0f, 1e12f, 0x000000FF},  // NaN gives 0x80000000, huge 0x7FFFFFFF
    };
    for (const Case& c : cases) {
        GfxSetClearColor(guest(), c.a, c.r, c.g, c.b);
        EXPECT_EQ(PackClearColour(guest()), c.packed) << c.a << " " << c.r << " " << c.g << " " << c.b;
    }
    GfxSetClearColor(guest(), 1.0f, 0.0f, 0.0f, 0.0f);
    GfxClearRenderTargets(guest());
    GfxClearDepthTarget(guest());
    // The two clears must arrive as separate commands with different flags, 15 for the render
    // targets and 16 for depth, so neither clears what belongs to the other.
    auto clears = recorder().Commands();
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].args[2], 15u);
    EXPECT_EQ(clears[0].args[3], 0xFF000000u);
    EXPECT_EQ(clears[1].args[2], 16u);
}

class GpuBuffers : public test::GfxDeviceFixture {};

TEST_F(GpuBuffers, CountsFollowCreateAndReleaseEvenForNull) {
    // The size is stride times count: 32 * 4 = 128 bytes.
    const uint32_t vb = GfxCreateVertexBuffer(guest(), 32, 4);
    // An index size of 2 selects the 16-bit format and 4 the 32-bit one.
    const uint32_t ib16 = GfxCreateIndexBuffer(guest(), 2, 6);
    const uint32_t ib32 = GfxCreateIndexBuffer(guest(), 4, 6);
    ASSERT_NE(vb, 0u);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::BufferBlock>(vb)->length), 128u);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::BufferBlock>(ib16)->format), pgl::kIndexFormat16);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::BufferBlock>(ib32)->format), pgl::kIndexFormat32);
    EXPECT_EQ(int32_t(device_->vertexBufferCount), 1);
    EXPECT_EQ(int32_t(device_->indexBufferCount), 2);

    // Writes through a lock reach the buffer.
    const uint32_t data = GfxLockVertexBuffer(guest(), vb, 0, 128);
    Store32(data + 4, 0x12345678);
    GfxUnlockVertexBuffer(guest(), vb);
    EXPECT_EQ(Load32(uint32_t(GuestPtr<pgl::BufferBlock>(vb)->data) + 4), 0x12345678u);

    // Index-buffer work forgets the current effect; vertex-buffer work does not.
    device_->currentEffect = 0x1000u;
    GfxLockVertexBuffer(guest(), vb, 0, 0);
    EXPECT_EQ(uint32_t(device_->currentEffect), 0x1000u);
    GfxLockIndexBuffer(guest(), ib16, 0, 0);
    EXPECT_EQ(uint32_t(device_->currentEffect), 0u);

    GfxReleaseVertexBuffer(guest(), vb);
    GfxReleaseIndexBuffer(guest(), ib16);
    GfxReleaseIndexBuffer(guest(), ib32);
    recorder().ClearLog();
    // Releasing null sends no release to the platform but still lowers the count, here from 0 to
    // -1. Callers must keep creations and releases paired even when a buffer is null.
    GfxReleaseVertexBuffer(guest(), 0);
    EXPECT_EQ(recorder().Count(Op::kRelease), 0u);
    EXPECT_EQ(int32_t(device_->vertexBufferCount), -1);
    EXPECT_EQ(int32_t(device_->indexBufferCount), 0);
    EXPECT_EQ(recorder().LiveObjects(pgl::ObjectKind::kVertexBuffer), 0u);
    // Puts back the count that the unpaired release took below zero.
    device_->vertexBufferCount = 0;
    EXPECT_FALSE(GraphicsLockHeld());
}

TEST_F(GpuBuffers, AFailedCreationStillCountsUntilItsNullIsReleased) {
    ClearReports();
    // Asks for 0x4000 * 0x10000 = 2^30 bytes, which fails with one report and returns 0. The count
    // has gone up all the same, so the null result must be released to bring it back to 0.
    const uint32_t vb = GfxCreateVertexBuffer(guest(), 0x4000, 0x10000);
    EXPECT_EQ(vb, 0u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(int32_t(device_->vertexBufferCount), 1);
    GfxReleaseVertexBuffer(guest(), vb);
    EXPECT_EQ(int32_t(device_->vertexBufferCount), 0);
}

}  // namespace
