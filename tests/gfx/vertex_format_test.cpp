/*
 * Checks the vertex formats built from numeric codes, the binding of a mesh's buffers to them, and
 * a few small guest helpers: tick counter, quit flag, stopwatch and pointer table. The format
 * tests build a format, walk its declaration in guest memory and compare each element, while the
 * report count shows which codes were complained about. The binding test reads the calls back from
 * a recorder instead of drawing. The helper tests need no device and feed the clock from a
 * scripted list.
 */
#include "generated/default/gfx/vertex_format.h"

#include <gtest/gtest.h>

#include "generated/default/core/services_data.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/render_stopwatch.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "tests/gfx/gfx_device_fixture.h"

namespace {

using namespace title;

class VertexFormats : public test::GfxDeviceFixture {
  protected:
    // Steps through the declaration 12 bytes at a time and keeps the end marker in the result, so
    // three components give a size of 4. A null declaration gives an empty list. The walk stops
    // only at kEndStream, so the declaration must carry one.
    std::vector<pgl::VertexElement> Elements(GuestPtr<VertexFormat> format) {
        std::vector<pgl::VertexElement> out;
        GuestPtr<pgl::DeclarationBlock> decl(format->declaration);
        if (!decl) return out;
        for (uint32_t at = decl->elements;; at += 12) {
            out.push_back(*GuestPtr<pgl::VertexElement>(at));
            if (out.back().stream == pgl::kEndStream) break;
        }
        return out;
    }
};

TEST_F(VertexFormats, BuiltinFormatsInterleaveAndAreKept) {
    auto format = GetBuiltinVertexFormat(guest(), 13);
    ASSERT_TRUE(format);
    EXPECT_EQ(GetBuiltinVertexFormat(guest(), 13).address(), format.address());
    EXPECT_EQ(uint32_t(format->code), kBuiltinFormatCode);
    auto elements = Elements(format);
    ASSERT_EQ(elements.size(), 4u);
    // Position takes bytes 0 to 12 and colour 12 to 16, so the texture coordinates start at 16.
    const uint16_t offsets[3] = {0, 12, 16};
    const uint8_t usages[3] = {pgl::kUsagePosition, pgl::kUsageColor, pgl::kUsageTexCoord};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uint16_t(elements[i].stream), 0);
        EXPECT_EQ(uint16_t(elements[i].offset), offsets[i]);
        EXPECT_EQ(elements[i].usage, usages[i]);
    }
    // The stride: the texture coordinates end at 24.
    EXPECT_EQ(elements[2].offset + 8, 24);
    // The same code gives a different object here, so interleaved and per-stream formats must not
    // share a cache entry.
    EXPECT_NE(GetBuiltinStreamVertexFormat(guest(), 13).address(), format.address());
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(VertexFormats, StreamFormatsGiveOneStreamPerComponent) {
    // 0x780B has seven bits set, matching the seven elements expected before the end marker.
    auto format = GetBuiltinStreamVertexFormat(guest(), 0x780B);
    auto elements = Elements(format);
    ASSERT_EQ(elements.size(), 8u);
    const uint8_t usages[7] = {pgl::kUsagePosition,   pgl::kUsageNormal,   pgl::kUsageTexCoord,
                               pgl::kUsageTangent,    pgl::kUsageBinormal, pgl::kUsageBlendIndices,
                               pgl::kUsageBlendWeight};
    for (uint16_t i = 0; i < 7; ++i) {
        EXPECT_EQ(uint16_t(elements[i].stream), i);
        EXPECT_EQ(elements[i].usage, usages[i]);
    }
    EXPECT_EQ(uint16_t(elements[7].stream), pgl::kEndStream);
    EXPECT_EQ(uint32_t(elements[7].type), pgl::kTypeUnused);

    // 0x800D is 13 with bit 15 added: the elements match those of 13, but the extra bit is
    // reported.
    auto forbidden = GetBuiltinStreamVertexFormat(guest(), 0x800D);
    EXPECT_EQ(Elements(forbidden).size(), 4u) << "position, colour, texture coordinates 0 and the end";
    EXPECT_GT(ReportCount(), 0u);
}

TEST_F(VertexFormats, CodesPastTheCachesGiveNull) {
    EXPECT_FALSE(GetBuiltinVertexFormat(guest(), 0x10000));
    EXPECT_FALSE(GetBuiltinStreamVertexFormat(guest(), 0x12345));
    EXPECT_EQ(ReportCount(), 2u);
    // Unlike a code past 0xFFFF, 7 gives a format object, but one with a null declaration, and
    // adds the third report.
    auto unknown = GetBuiltinVertexFormat(guest(), 7);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(uint32_t(unknown->declaration), 0u);
    EXPECT_EQ(ReportCount(), 3u);
}

TEST_F(VertexFormats, BindsSetStreamsAndIndicesOnlyWhenGiven) {
    GfxAcquireDevice(guest());
    auto format = GetBuiltinStreamVertexFormat(guest(), 13);
    // Cleared after the format is built, so the counts below cover only the binding calls.
    recorder().ClearLog();
    ApplyBuiltinGpuBuffer(guest(), format, GuestPtr<StreamMeshPart>(uint32_t(0)));
    EXPECT_EQ(recorder().Count(pgl::Op::kSetVertexDeclaration), 1u);
    EXPECT_EQ(recorder().Count(pgl::Op::kSetStreamSource), 0u);
    auto mesh = New<StreamMeshPart>();
    mesh->position = 0x100u;
    mesh->colour = 0x200u;
    mesh->texCoords[0] = 0x300u;
    ApplyBuiltinGpuBuffer(guest(), format, mesh);
    auto commands = recorder().Commands();
    std::vector<std::vector<uint32_t>> streams;
    for (auto& c : commands)
        if (c.op == pgl::Op::kSetStreamSource) streams.push_back(c.args);
    // The log still holds the null mesh's call, which set no stream, so all three come from this
    // mesh.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[1][0], 1u);
    EXPECT_EQ(streams[1][1], 0x200u);
    EXPECT_EQ(streams[2][3], 8u);
    EXPECT_EQ(recorder().Count(pgl::Op::kSetIndices), 0u) << "no indices for a count of 0";
    GfxReleaseDevice(guest());
}

class ClockAndTables : public test::GuestFixture {
  protected:
    // The clock installed by a test captures its locals by reference, so it must not outlive that
    // test.
    ~ClockAndTables() override { xapi::SetPerformanceClock(nullptr, 0); }
};

TEST_F(ClockAndTables, ATickWithALowWordOfZeroIsReadAgain) {
    // The first reading has a zero low word and is dropped for the second. The raw read then takes
    // the third and returns its low 32 bits, 7.
    std::vector<uint64_t> ticks = {0x500000000ull, 0x600000000ull, 0x700000007ull};
    size_t next = 0;
    xapi::SetPerformanceClock([&] { return ticks[std::min(next++, ticks.size() - 1)]; }, 1000);
    EXPECT_EQ(ReadTickCounter(), 0x600000000ull) << "the second reading is kept even with a zero low word";
    EXPECT_EQ(ReadTickCounterRaw(guest()), 7);
}

TEST_F(ClockAndTables, RequestQuitSetsTheFlag) {
    EXPECT_EQ(QuitRequested(), 0);
    RequestQuit(guest());
    EXPECT_EQ(Load8(services_data::kQuitRequestFlag), 1);
    EXPECT_EQ(QuitRequested(), 1);
}

TEST_F(ClockAndTables, StopwatchAndPointerTable) {
    auto watch = New<RenderStopwatch>();
    InitStopwatch(guest(), watch);
    for (auto& stamp : watch->stamps) EXPECT_EQ(double(stamp), double(watch->stamp4));
    EXPECT_EQ(uint32_t(watch->renderFrameCount), 0u);
    CountRenderFrame(guest(), watch);
    EXPECT_EQ(uint32_t(watch->renderFrameCount), 1u);

    auto table = New<PtrTable64>();
    InitPtrTable64(guest(), table);
    EXPECT_EQ(int32_t(table->count), 0);
    ASSERT_NE(uint32_t(table->slots.data), 0u);
    EXPECT_EQ(uint32_t(table->slots.count), 64u);
    // The slots are 32-bit words, 4 bytes apart, and all 64 must start as zero although count is
    // 0.
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(Load32(table->slots.data + 4 * i), 0u);
}

}  // namespace
