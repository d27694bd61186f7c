// The textured band's render method over its mode table, the read lock on
// every path, the vertices it builds and the render flags it leaves.

#include <gtest/gtest.h>

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "tests/render/render_object_fixture.h"

namespace {

using namespace title;
using pgl::Op;

// Each test constructs a fresh band, publishes a record into the band's slot with Write, calls
// Render, then reads the recorded device calls, the report count and the slot state. The order
// matters: Render works on the record last written, so a test that changes the mode must write
// before it renders.
class TexturedBand : public test::RenderObjectFixture {
  protected:
    // Gives each texture place its own guest resource, so the address bound to stage 0 tells which
    // place was picked. The places are filled after the constructor has run, so the test's
    // addresses are the ones that stay.
    TexturedBand() {
        band = New<TexturedBandObject>();
        ConstructTexturedBandObject(guest(), band);
        for (uint32_t i = 0; i < kBandTextureCount; ++i) {
            textures[i] = New<TextureResource>().address();
            band->textures[i] = textures[i];
        }
        // Drops whatever construction recorded, so that the counts in a test start from zero.
        recorder().ClearLog();
        ClearReports();
    }
    ~TexturedBand() override { DestroyTexturedBandObject(guest(), band); }

    // Publishes one record with the given mode and fixed points. The fourth component of each
    // vector is 99, a value that appears in no expected vertex, so using it by mistake would show.
    void Write(int32_t mode) {
        WriteRecord<TexturedBandFrame>(band->base.slot, [mode](GuestPtr<TexturedBandFrame> r) {
            r->mode = mode;
            const float offset[4] = {1.0f, 2.0f, 3.0f, 99.0f};
            const float b[4] = {10.0f, 20.0f, 30.0f, 99.0f};
            const float c[4] = {-5.0f, 6.0f, -7.0f, 99.0f};
            for (int i = 0; i < 4; ++i) {
                r->offset[i] = offset[i];
                r->pointB[i] = b[i];
                r->pointC[i] = c[i];
            }
            r->colour = 0x80FF4020u;
        });
    }
    void Render() { RenderTexturedBand(guest(), band, 0); }
    // The slot holds no read lock and the table counts none.
    void ExpectNoReadLock() {
        // An exact match with the allocated state also rules out a read lock left in the slot's
        // state word.
        EXPECT_EQ(SlotState(band->base.slot), kRenderSlotAllocated);
        EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
    }

    GuestPtr<TexturedBandObject> band;
    uint32_t textures[kBandTextureCount] = {};
};

TEST_F(TexturedBand, ModesZeroToFourPickTheirTextureAndDrawOneStrip) {
    // Mode -> texture A to E.
    const std::pair<int32_t, uint32_t> cases[] = {{1, 0}, {0, 1}, {2, 2}, {3, 3}, {4, 4}};
    for (auto [mode, texture] : cases) {
        SCOPED_TRACE(mode);
        Write(mode);
        // Cleared for each mode, so the count of one draw below belongs to this render alone.
        recorder().ClearLog();
        Render();
        EXPECT_EQ(uint32_t(device_->stageTextures[0]), textures[texture]);
        EXPECT_EQ(Count(Op::kDrawPrimitiveUP), 1u);
        EXPECT_EQ(uint32_t(device_->currentDrawDesc), descriptions[kBandVertexFormat]);
        ExpectNoReadLock();
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TexturedBand, ModesThatSelectNoTextureReleaseTheLockAndDrawNothing) {
    struct Case {
        int32_t mode;
        size_t reports;
    };
    // Mode 5 is accepted silently with nothing to draw, while -1 and 7 are reported once each. All
    // three must still give the read lock back.
    for (const Case c : {Case{5, 0}, Case{-1, 1}, Case{7, 1}}) {
        SCOPED_TRACE(c.mode);
        ClearReports();
        Write(c.mode);
        recorder().ClearLog();
        Render();
        EXPECT_EQ(ReportCount(), c.reports);
        EXPECT_EQ(Count(Op::kDrawPrimitiveUP), 0u);
        ExpectNoReadLock();
    }
}

TEST_F(TexturedBand, AMissingTextureDrawsNothing) {
    // Mode 2 picks texture place 2, so emptying that place leaves a valid mode without a texture.
    // That is skipped without a report, unlike a bad mode.
    band->textures[2] = 0u;
    Write(2);
    Render();
    EXPECT_EQ(Count(Op::kDrawPrimitiveUP), 0u);
    ExpectNoReadLock();
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TexturedBand, InViewModeOneTheRecordIsNotRead) {
    manager->view_mode = 1u;
    // A good mode would draw and a bad one would be reported: neither happens.
    for (int32_t mode : {1, 7}) {
        Write(mode);
        Render();
        EXPECT_EQ(Count(Op::kDrawPrimitiveUP), 0u) << mode;
        EXPECT_EQ(ReportCount(), 0u) << mode;
    }
}

TEST_F(TexturedBand, TheStripRunsFromBMinusAToCWithTheRecordsColour) {
    Write(0);
    Render();
    auto draw = recorder().Last(Op::kDrawPrimitiveUP);
    ASSERT_TRUE(draw);
    // Each vertex takes 24 bytes: three position floats, one colour word and two texture
    // coordinates, so the strip is 96 bytes.
    ASSERT_EQ(draw->vertex_bytes.size(), 4u * sizeof(BandVertex));
    // x, y, z, u, v of each vertex.
    const float expected[4][5] = {
        {9.0f, 18.0f, 27.0f, 0.0f, 1.0f},
        {10.0f, 20.0f, 30.0f, 1.0f, 1.0f},
        {-6.0f, 4.0f, -10.0f, 0.0f, 0.0f},
        {-5.0f, 6.0f, -7.0f, 1.0f, 0.0f},
    };
    // The first and third vertices are the points less the offset: B - A is 10-1, 20-2, 30-3 = 9,
    // 18, 27, and C - A is -5-1, 6-2, -7-3 = -6, 4, -10. The second and fourth are B and C
    // unchanged.
    for (uint32_t v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(test::VertexFloat(*draw, v, 24, 0), expected[v][0]);
        EXPECT_EQ(test::VertexFloat(*draw, v, 24, 1), expected[v][1]);
        EXPECT_EQ(test::VertexFloat(*draw, v, 24, 2), expected[v][2]);
        // Read as a raw word, because the colour must arrive bit for bit and not as a float.
        EXPECT_EQ(test::VertexWord(*draw, v, 24, 3), 0x80FF4020u);
        EXPECT_EQ(test::VertexFloat(*draw, v, 24, 4), expected[v][3]);
        EXPECT_EQ(test::VertexFloat(*draw, v, 24, 5), expected[v][4]);
    }
}

TEST_F(TexturedBand, AfterTheDrawCullingBlendingAndTheAlwaysDepthTestAreOffAndDepthWritesOn) {
    const uint32_t watched = kRenderFlagNoCull | kRenderFlagAlphaBlend | kRenderFlagBlendAdditive |
                             kRenderFlagDepthWrite | kRenderFlagDepthAlways;
    for (uint8_t blend_option : {0, 1}) {
        // Starts once with all the watched flags clear and once with all but depth write set.
        // Depth write is off in both cases, so the render itself has to turn it on and the others
        // off.
        for (uint32_t before : {0u, watched & ~uint32_t(kRenderFlagDepthWrite)}) {
            SCOPED_TRACE(testing::Message() << int(blend_option) << " " << before);
            Store8(objects_data::kBandBlendOption, blend_option);
            GfxApplyRenderFlags(guest(), before, watched);
            Write(3);
            Render();
            EXPECT_EQ(uint32_t(device_->renderFlags) & watched, uint32_t(kRenderFlagDepthWrite));
        }
    }
}

TEST_F(TexturedBand, TheSameTextureIsBoundOnce) {
    // Both renders draw, but the second finds its texture already on the stage and records no
    // further bind.
    for (int i = 0; i < 2; ++i) {
        Write(4);
        Render();
    }
    EXPECT_EQ(Count(Op::kDrawPrimitiveUP), 2u);
    EXPECT_EQ(Count(Op::kSetTexture), 1u);
}

}  // namespace
