// The graphics library stand-in: devices from presentation parameters,
// ownership, constants and vertices copied at the call, buffer draws decoded
// back, clears resolved and presented through the function table, and the
// calls it flags.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/gfx/pgl_texture_image.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title::pgl;

// Structures and arrays that the calls read are built in guest memory, and the helpers below hand
// them around as guest addresses in a plain uint32_t. The tests then look at both sides of a call:
// what it left in guest memory, read back with the Load helpers, and what the recorder kept of it.
class GraphicsLibrary : public test::GuestFixture {
  protected:
    // Several tests compare absolute totals, such as two bad-argument flags or no flags at all, so
    // they depend on a record that holds nothing from an earlier test.
    Recorder& recorder() { return TheRecorder(); }

    // Presentation parameters as the title fills them, in guest byte order.
    uint32_t MakeParameters(uint32_t width, uint32_t height) {
        // The fields are assigned through the guest pointer, and only the address leaves the
        // function. A zero width or height is passed on unchanged, which the refusal case of the
        // first test needs.
        auto pp = New<PresentParameters>();
        pp->back_buffer_width = width;
        pp->back_buffer_height = height;
        pp->back_buffer_format = kFormatA8R8G8B8;
        pp->back_buffer_count = 1u;
        pp->multisample_type = 2u;
        pp->swap_effect = 1u;
        pp->auto_depth_stencil_format = kFormatD24S8;
        pp->presentation_interval = 1u;
        pp->disable_auto_back_buffer = 1u;
        return pp.address();
    }

    // CreateDevice answers with a status and puts the device's address into a four-byte guest
    // cell, which is read back here. The status is checked with EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value, so after a failure the caller
    // still gets what the cell holds.
    uint32_t MakeDevice(uint32_t width = 1280, uint32_t height = 720) {
        const uint32_t out = Alloc(4);
        EXPECT_EQ(CreateDevice(guest(), 0, 1, 0, 1,
                               GuestPtr<PresentParameters>(MakeParameters(width, height)), out),
                  kOk);
        return Load32(out);
    }

    // Four bytes are reserved per value and the values are stored back to back, so 18 floats give
    // 72 bytes, which is also the size of three 24-byte vertices.
    uint32_t GuestFloats(const std::vector<float>& values) {
        const uint32_t a = Alloc(uint32_t(4 * values.size()));
        for (size_t i = 0; i < values.size(); ++i) StoreF32(a + uint32_t(4 * i), values[i]);
        return a;
    }

    // The 24-byte vertex of format 13: position, colour, one texture coordinate.
    uint32_t Format13Declaration(uint32_t device) {
        // Room for three elements of 12 bytes each and the end element after them.
        const uint32_t elements = Alloc(4 * 12);
        auto e = [&](uint32_t i) { return GuestPtr<VertexElement>(elements + 12 * i); };
        // The offsets must follow the sizes of the types: three floats fill bytes 0 to 11, the
        // colour 12 to 15 and two floats 16 to 23, which gives the stride of 24 that the draws
        // pass.
        auto set = [&](uint32_t i, uint16_t offset, uint32_t type, uint8_t usage) {
            e(i)->stream = uint16_t(0);
            e(i)->offset = offset;
            e(i)->type = type;
            e(i)->usage = usage;
        };
        set(0, 0, kTypeFloat3, kUsagePosition);
        set(1, 12, kTypeColor, kUsageColor);
        set(2, 16, kTypeFloat2, kUsageTexCoord);
        // The declaration is passed without a length, so this element is what tells
        // CreateVertexDeclaration where the list stops.
        e(3)->stream = kEndStream;
        e(3)->type = kTypeUnused;
        return CreateVertexDeclaration(guest(), device, elements);
    }

    // Writes one format-13 vertex at `at`.
    static void WriteVertex(uint32_t at, float x, float y, float z, uint32_t color, float u, float v) {
        // These offsets repeat the ones in Format13Declaration. If one side moves, the other has
        // to move with it, or decoded vertices no longer match what was written.
        StoreF32(at, x), StoreF32(at + 4, y), StoreF32(at + 8, z);
        Store32(at + 12, color);
        StoreF32(at + 16, u), StoreF32(at + 20, v);
    }
};

TEST_F(GraphicsLibrary, ADeviceReportsItsPresentationParametersAndItsOwner) {
    const uint32_t quality = Alloc(4);
    // The number of quality levels comes back through guest memory, apart from the status, and at
    // least one level is expected for this format.
    EXPECT_EQ(CheckDeviceMultiSampleType(guest(), 0, 1, kFormatA8R8G8B8Linear, 1, 2, quality), kOk);
    EXPECT_GE(Load32(quality), 1u);

    const uint32_t device = MakeDevice();
    ASSERT_NE(device, 0u);
    auto state = recorder().Device(device);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->width, 1280u);
    EXPECT_EQ(state->height, 720u);
    // The two formats are compared with plain numbers rather than with the constants used in
    // MakeParameters, so a changed constant shows up here instead of agreeing with itself.
    EXPECT_EQ(state->format, 0x18280186u);
    EXPECT_EQ(state->multisample, 2u);
    EXPECT_EQ(state->depth_format, 0x2D200196u);
    EXPECT_NE(state->render_targets[0], 0u) << "the device's own colour surface is bound";
    EXPECT_EQ(state->render_targets[0], state->default_color_surface);
    // The cell at 0x2A90 holds an address, not a count: it points at the next word of the same
    // device block. The polling test below works on that word directly.
    EXPECT_EQ(Load32(device + 0x2A90), device + 0x2A94) << "the progress counter lives in the device";

    // The thread value must not be 0, because 0 in the owner field stands for a device that nobody
    // owns and the comparisons below could not tell the two apart.
    const uint32_t me = CurrentGuestThread(guest());
    ASSERT_NE(me, 0u);
    EXPECT_EQ(Load32(device + 0x2A88), 0u);
    AcquireThreadOwnership(guest(), device);
    EXPECT_EQ(Load32(device + 0x2A88), me);
    // Ownership is kept twice, in the guest's device block and in the recorder's state, and both
    // have to name the same thread.
    EXPECT_EQ(recorder().Device(device)->owner, me);
    ReleaseThreadOwnership(guest(), device);
    EXPECT_EQ(Load32(device + 0x2A88), 0u);

    const uint32_t out = Alloc(4);
    // The cell starts with a value that is not 0, so reading 0 afterwards proves that the failing
    // call cleared it rather than left it alone.
    Store32(out, 0xDEADBEEF);
    EXPECT_NE(CreateDevice(guest(), 0, 1, 0, 1, GuestPtr<PresentParameters>(MakeParameters(0, 720)), out),
              kOk);
    EXPECT_EQ(Load32(out), 0u) << "a zero-sized back buffer makes no device";
}

// Each case sets a run of four-float registers, destroys the source and then compares three
// things: the floats in the recorded command, the clipped flag, and the register file in the
// device state.
TEST_F(GraphicsLibrary, ConstantsAreCopiedAtTheCallAndClippedToTheRegisterFile) {
    const uint32_t device = MakeDevice();
    struct Case {
        Op op;
        uint32_t start, count, kept;
    };
    // The vertex file ends after register 255 and the pixel file after 127. Start 254 with 4
    // registers therefore keeps 254 and 255, and 127 with 2 keeps one. In the last case start plus
    // count wraps around in 32 bits, 0xFFFFFFF0 + 32 = 16, so a bounds check on the plain sum
    // would let it through; nothing may be kept.
    const Case cases[] = {
        {Op::kSetVertexShaderConstants, 0, 4, 4},   {Op::kSetVertexShaderConstants, 254, 4, 2},
        {Op::kSetVertexShaderConstants, 256, 1, 0}, {Op::kSetPixelShaderConstants, 126, 2, 2},
        {Op::kSetPixelShaderConstants, 127, 2, 1},  {Op::kSetPixelShaderConstants, 0xFFFFFFF0u, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << OpName(c.op) << " " << c.start << "+" << c.count);
        std::vector<float> values;
        // The remainder keeps the base small enough for quarter steps to stay exact in a float.
        // For 0xFFFFFFF0 it is 280, while near four billion neighbouring floats lie 256 apart and
        // all the values would come out equal.
        for (uint32_t i = 0; i < 4 * c.count; ++i) values.push_back(float(c.start % 1000) + 0.25f * float(i));
        const uint32_t data = GuestFloats(values);
        if (c.op == Op::kSetVertexShaderConstants) {
            SetVertexShaderConstantF(guest(), device, c.start, data, c.count, 1ull << 63);
        } else {
            SetPixelShaderConstantF(guest(), device, c.start, data, c.count, 1ull << 63);
        }
        // Overwriting the source afterwards changes nothing recorded.
        for (uint32_t i = 0; i < 4 * c.count; ++i) StoreF32(data + 4 * i, -1.0f);
        auto last = recorder().Last(c.op);
        ASSERT_TRUE(last);
        ASSERT_EQ(last->floats.size(), 4u * c.kept);
        for (uint32_t i = 0; i < 4 * c.kept; ++i) EXPECT_EQ(last->floats[i], values[i]);
        // The flag has to be there when registers were dropped and absent when the whole run
        // fitted, so both directions are tested with one comparison.
        EXPECT_EQ((last->flags & kFlagConstantsClipped) != 0, c.kept < c.count);
        auto state = recorder().Device(device);
        const std::array<float, 4>* file =
            c.op == Op::kSetVertexShaderConstants ? state->vs_constants.data() : state->ps_constants.data();
        // Component 1 of register r is value 4 * r + 1 of the source. With nothing kept the loop
        // body does not run, so the huge start value is not used as an index.
        for (uint32_t r = 0; r < c.kept; ++r) EXPECT_EQ(file[c.start + r][1], values[4 * r + 1]);
    }
    // All the calls passed the same mask, so the collected dirty bits must be exactly that one
    // bit.
    EXPECT_EQ(recorder().Device(device)->vs_dirty, 1ull << 63);
}

TEST_F(GraphicsLibrary, UserMemoryVerticesAreCopiedAtTheCall) {
    const uint32_t device = MakeDevice();
    // Without an owner the draw would carry the not-owner flag, and the check for flags equal to 0
    // below would fail.
    AcquireThreadOwnership(guest(), device);
    SetVertexDeclaration(guest(), device, Format13Declaration(device));
    const uint32_t vertices = Alloc(3 * 24);
    // The x coordinate and the colour both change with i, so vertices that were swapped or read
    // with a wrong stride are noticed.
    for (uint32_t i = 0; i < 3; ++i)
        WriteVertex(vertices + 24 * i, float(i), 2.0f, 0.5f, 0xFF102030 + i, 0.1f, 0.9f);
    DrawPrimitiveUP(guest(), device, kPrimitiveTriangleList, 3, vertices, 24);
    // The source is overwritten after the draw. A decoder that went back to guest memory would now
    // see 0xAB bytes instead of the vertices.
    std::memset(GuestToHost(vertices), 0xAB, 3 * 24);

    auto draw = recorder().Last(Op::kDrawPrimitiveUP);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->flags, 0u);
    auto decoded = DecodeVertices(*draw);
    ASSERT_EQ(decoded.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded[i].position[0], float(i));
        EXPECT_EQ(decoded[i].position[1], 2.0f);
        EXPECT_EQ(decoded[i].color, 0xFF102030 + i);
        EXPECT_EQ(decoded[i].texcoord[0][1], 0.9f);
    }
}

// Follows the buffered path from end to end: create, lock, write, unlock, bind, draw, and decode
// from the recorded draw alone. The vertices come back in index order, which shows that the
// indices were captured along with the vertex bytes.
TEST_F(GraphicsLibrary, AVertexBufferFilledThroughItsLockDecodesBackIndexed) {
    const uint32_t device = MakeDevice();
    AcquireThreadOwnership(guest(), device);
    // Four vertices of 24 bytes make 96 bytes, and six 16-bit indices make 12.
    const uint32_t vb = CreateVertexBuffer(guest(), device, 4 * 24, 0, 0);
    const uint32_t ib = CreateIndexBuffer(guest(), device, 6 * 2, 0, kIndexFormat16, 0);
    ASSERT_NE(vb, 0u);
    ASSERT_NE(ib, 0u);
    const uint32_t v = LockVertexBuffer(guest(), vb, 0, 4 * 24, 0);
    ASSERT_NE(v, 0u);
    for (uint32_t i = 0; i < 4; ++i) {
        WriteVertex(v + 24 * i, 10.0f * float(i), -1.5f * float(i), 0.25f, 0x80000000 | i, float(i) / 4,
                    1.0f);
    }
    UnlockVertexBuffer(guest(), vb);
    // Two triangles that share the edge between vertices 1 and 2. Repeated and out-of-order
    // indices make an index-based result differ from reading the four vertices in sequence.
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    // Offset and size are both 0 here, and the address returned is used to write all 12 bytes of
    // the buffer.
    const uint32_t indices = LockIndexBuffer(guest(), ib, 0, 0, 0);
    for (uint32_t i = 0; i < 6; ++i) Store16(indices + 2 * i, quad[i]);
    UnlockIndexBuffer(guest(), ib);
    // Offset 90 lies inside the 96 bytes, but 90 + 8 = 98 does not, so the end of the range has to
    // be checked as well as its start.
    EXPECT_EQ(LockVertexBuffer(guest(), vb, 90, 8, 0), 0u) << "a range past the end is refused";

    SetVertexDeclaration(guest(), device, Format13Declaration(device));
    // The stride of 24 must agree with the declaration set just before, since the elements only
    // give offsets within one vertex.
    SetStreamSource(guest(), device, 0, vb, 0, 24);
    SetIndices(guest(), device, ib);
    PreDraw(guest(), device, 0);
    DrawIndexedPrimitive(guest(), device, kPrimitiveTriangleList, 0, 0, 6);
    // The buffer's own memory is zeroed after the draw, so the values checked below can only come
    // from copies taken when the draw was made.
    std::memset(GuestToHost(v), 0, 4 * 24);

    auto draw = recorder().Last(Op::kDrawIndexedPrimitive);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->flags, 0u);
    auto decoded = DecodeVertices(*draw);
    ASSERT_EQ(decoded.size(), 6u);
    // One decoded vertex is expected per index, six and not four, and entry i is vertex quad[i].
    // Entry 3, for example, is vertex 2 with x = 20 and y = -3. The values are exact in binary,
    // which allows comparison without a tolerance.
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t k = quad[i];
        EXPECT_EQ(decoded[i].position[0], 10.0f * float(k));
        EXPECT_EQ(decoded[i].position[1], -1.5f * float(k));
        EXPECT_EQ(decoded[i].position[2], 0.25f);
        EXPECT_EQ(decoded[i].color, 0x80000000 | k);
        EXPECT_EQ(decoded[i].texcoord[0][0], float(k) / 4);
    }

    // Release returns the references that remain. Both buffers are still set on the device, yet
    // the count reaches 0, so binding one does not add to it.
    EXPECT_EQ(Release(guest(), vb), 0u);
    EXPECT_EQ(Release(guest(), ib), 0u);
    EXPECT_EQ(recorder().LiveObjects(ObjectKind::kVertexBuffer), 0u);
}

// A hook placed on Present as the host places its own: it sees the arguments
// and calls the replaced body.
std::atomic<PPCFunc*> g_replaced_present{nullptr};
// The hooks are plain function pointers and cannot capture anything, so what they see has to be
// kept at namespace scope.
std::vector<uint64_t> g_present_arguments;
void PresentHookForTest(PPCContext& ctx, uint8_t* base) {
    // The guest passes its first integer arguments in r3, r4 and r5. They are saved before the
    // replaced body runs, because that body works on the same context and may change the
    // registers.
    g_present_arguments = {ctx.r3.u64, ctx.r4.u64, ctx.r5.u64};
    g_replaced_present.load()(ctx, base);
}

std::atomic<int> g_ring_waits{0};
std::atomic<PPCFunc*> g_replaced_ring_wait{nullptr};
// Counts the calls and still runs the replaced body, so the wait itself behaves as it does without
// the hook.
void RingWaitHookForTest(PPCContext& ctx, uint8_t* base) {
    ++g_ring_waits;
    g_replaced_ring_wait.load()(ctx, base);
}

TEST_F(GraphicsLibrary, AClearIsResolvedAndPresentedThroughTheFunctionTable) {
    const uint32_t device = MakeDevice();
    const uint32_t front = CreateTexture(guest(), 1280, 720, 1, 1, 0, kFormatFrontBuffer, 0, 3);
    ASSERT_NE(front, 0u);
    std::vector<PresentedFrame> frames;
    SetFrameSink([&](const PresentedFrame& f) { frames.push_back(f); });
    // OverrideFunction returns the function that was in the table, and the hook calls it through
    // this pointer. It has to be set before the first CallPresent below, or the hook would call
    // null.
    g_replaced_present = tern::runtime::OverrideFunction(kPresentAddress, &PresentHookForTest);
    ASSERT_NE(g_replaced_present.load(), nullptr);
    g_replaced_ring_wait = tern::runtime::OverrideFunction(kRingWaitAddress, &RingWaitHookForTest);
    // The counter outlives a single test, so it is reset in case the test runs more than once in
    // the same process.
    g_ring_waits = 0;

    AcquireThreadOwnership(guest(), device);
    // The colour takes three steps to reach the sink: the clear fills the render target, the
    // resolve carries it into the front buffer texture, and the present reports that texture.
    // Finding 0xFF336699 in the frame means none of the links was lost.
    Clear(guest(), device, 0, 0, 0x1F, 0xFF336699, 1.0f, 0);
    Resolve(guest(), device, 0x100, 0, front, 0, 0, 0, 0, 0.0f, 0, 0);
    KickOff(guest(), device, 0);
    CallPresent(guest(), device, front, 0);

    EXPECT_EQ(g_present_arguments, (std::vector<uint64_t>{device, front, 0}));
    EXPECT_EQ(g_ring_waits.load(), 1) << "the submission waited for ring space through the table";
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].color, 0xFF336699u);
    EXPECT_EQ(frames[0].width, 1280u);
    EXPECT_EQ(frames[0].height, 720u);
    EXPECT_EQ(recorder().Device(device)->presents, 1u);
    // The mask has every bit set, so this asks for commands with any flag at all. The whole
    // sequence, made by the owning thread, must be free of them.
    EXPECT_EQ(recorder().Flagged(~0u).size(), 0u);

    // Putting the old function back returns the one it replaces. Getting the hook here proves it
    // was still the entry in the table up to this point.
    EXPECT_EQ(tern::runtime::OverrideFunction(kPresentAddress, g_replaced_present), &PresentHookForTest);
    EXPECT_EQ(tern::runtime::OverrideFunction(kRingWaitAddress, g_replaced_ring_wait), &RingWaitHookForTest);
    // The list is emptied first, so that it can only fill again if the hook runs. The second frame
    // in the sink shows that the present itself still happened.
    g_present_arguments.clear();
    CallPresent(guest(), device, front, 0);
    EXPECT_TRUE(g_present_arguments.empty()) << "the replaced body is back for every caller";
    EXPECT_EQ(frames.size(), 2u);
}

TEST_F(GraphicsLibrary, WaitingForTheGpuPollsUntilTheDeviceIsIdle) {
    const uint32_t device = MakeDevice();
    KickOff(guest(), device, 0);
    // The poll takes a guest record that names the device rather than the device itself.
    auto record = New<GpuPollRecord>();
    record->device = device;
    EXPECT_EQ(PollGpuBusy(guest(), record), 0u) << "the submission is already finished";
    // A submission the GPU has not reached yet keeps the poll busy, unless the
    // device no longer waits for the GPU.
    Store32(device + 0x2A98, Load32(device + 0x2A94) + 1);
    // The word at 0x2A98 is now one ahead of the progress counter at 0x2A94, which the poll reads
    // as work still outstanding. Equal words mean idle.
    EXPECT_EQ(PollGpuBusy(guest(), record), 1u);
    Store8(device + 0x2ABD, kGpuFlagNoWait);
    EXPECT_EQ(PollGpuBusy(guest(), record), 0u);
    // The flag is removed and the two words are made equal again, so that the device is idle by
    // its counters when BlockUntilIdle is called.
    Store8(device + 0x2ABD, 0);
    Store32(device + 0x2A98, Load32(device + 0x2A94));
    BlockUntilIdle(guest(), device);
    EXPECT_EQ(recorder().Count(Op::kBlockUntilIdle), 1u);
}

// The flag counts are running totals, so the order of the calls matters: the expected numbers
// include the flags raised by earlier steps of the same test.
TEST_F(GraphicsLibrary, UnownedDrawsAndReleasesOfTexturesBoundThisFrameAreFlagged) {
    const uint32_t device = MakeDevice();
    const uint32_t vertices = Alloc(3 * 16);
    DrawPrimitiveUP(guest(), device, kPrimitiveTriangleFan, 3, vertices, 16);
    ASSERT_EQ(recorder().Flagged(kFlagNotOwner).size(), 1u) << "nobody owns the device";

    // Another guest thread owns it.
    tern::kernel::GuestThreadState other(memory());
    // The second guest has a thread context of its own but the same memory base, so both threads
    // see the same device and differ only in who is calling.
    Guest other_guest{other.context(), base()};
    AcquireThreadOwnership(other_guest, device);
    DrawPrimitiveUP(guest(), device, kPrimitiveTriangleFan, 3, vertices, 16);
    Clear(guest(), device, 0, 0, 0x0F, 0, 1.0f, 0);
    // One draw with no owner, then a draw and a clear from a thread that is not the owner: 1 + 2 =
    // 3. Clears are thus held to the same rule as draws.
    EXPECT_EQ(recorder().Flagged(kFlagNotOwner).size(), 3u);
    DrawPrimitiveUP(other_guest, device, kPrimitiveTriangleFan, 3, vertices, 16);
    EXPECT_EQ(recorder().Flagged(kFlagNotOwner).size(), 3u) << "the owner's draw is not flagged";

    const uint32_t drawn = CreateTexture(guest(), 64, 64, 1, 1, 0, kFormatA8R8G8B8, 0, 0);
    const uint32_t earlier = CreateTexture(guest(), 64, 64, 1, 1, 0, kFormatA8R8G8B8, 0, 0);
    // This texture is bound and unbound before the present, which ends the frame. Its release
    // further down falls into the next frame and must not be flagged.
    SetTexture(other_guest, device, 0, earlier);
    SetTexture(other_guest, device, 0, 0);
    CallPresent(other_guest, device, 0, 0);
    SetTexture(other_guest, device, 1, drawn);
    DrawPrimitiveUP(other_guest, device, kPrimitiveTriangleFan, 3, vertices, 16);
    // The texture is no longer bound when it is released, yet the release is flagged: what counts
    // is that it was bound at some time in the current frame.
    SetTexture(other_guest, device, 1, 0);
    EXPECT_EQ(Release(other_guest, drawn), 0u);
    EXPECT_EQ(Release(other_guest, earlier), 0u);
    auto flagged = recorder().Flagged(kFlagReleasedWhileBound);
    ASSERT_EQ(flagged.size(), 1u) << "only the texture bound in this frame";
    EXPECT_EQ(flagged[0].args[0], drawn);
    // Release also returns 0 for a handle it refuses, just as for the last reference, so the
    // bad-object flag is what tells the two apart.
    EXPECT_EQ(Release(guest(), drawn), 0u);
    EXPECT_EQ(recorder().Flagged(kFlagBadObject).size(), 1u) << "a released handle is refused, not followed";
    // Ownership is given back while the second thread's state still exists; that state is
    // destroyed at the end of the test.
    ReleaseThreadOwnership(other_guest, device);
}

TEST_F(GraphicsLibrary, StagesKeepTheirTextureAndFetchFields) {
    const uint32_t device = MakeDevice();
    const uint32_t texture = CreateTexture(guest(), 32, 16, 1, 0, 0, kFormatA8R8G8B8, 0, 0);
    ASSERT_NE(texture, 0u);
    // The sides halve down to 1, following the larger one: 32, 16, 8, 4, 2, 1 makes six levels.
    EXPECT_EQ(uint32_t(GuestPtr<TextureBlock>(texture)->levels), 6u) << "0 levels: the whole chain";
    SetTexture(guest(), device, 3, texture);
    EditFetchField(guest(), device, 3, FetchField::kClampU, 2);
    EditFetchField(guest(), device, 3, FetchField::kMagFilter, 4);
    EditFetchField(guest(), device, 3, FetchField::kMaxAnisotropy, 8);
    auto stage = recorder().Device(device)->stages[3];
    EXPECT_EQ(stage.texture, texture);
    EXPECT_EQ(stage.fetch[uint32_t(FetchField::kClampU)], 2u);
    // This field was not edited, so it shows that an edit of one field leaves its neighbour at 0.
    EXPECT_EQ(stage.fetch[uint32_t(FetchField::kClampV)], 0u);
    EXPECT_EQ(FetchFieldValue(guest(), device, 3, FetchField::kMaxAnisotropy), 8u);
    EXPECT_EQ(FetchFieldValue(guest(), device, 3, FetchField::kMagFilter), 4u);
    EXPECT_EQ(Load32(device + 0x280) & (1u << 3), 1u << 3) << "the stage's fetch constant is dirty";

    // Two calls with a bad argument, a stage number of 16 and a filter value of 9. Each adds one
    // flag to the total checked below.
    SetTexture(guest(), device, 16, texture);
    EditFetchField(guest(), device, 0, FetchField::kMagFilter, 9);
    EXPECT_EQ(recorder().Flagged(kFlagBadArgument).size(), 2u);

    UnbindAll(guest(), device);
    auto state = recorder().Device(device);
    EXPECT_EQ(state->stages[3].texture, 0u);
    // Unbinding clears the texture stages to 0, but render target 0 goes back to the device's own
    // colour surface instead of becoming empty.
    EXPECT_EQ(state->render_targets[0], state->default_color_surface);
}

TEST_F(GraphicsLibrary, TextureLevelsLockAtTheirOwnAddressAndPitch) {
    const uint32_t texture = CreateTexture(guest(), 8, 4, 1, 3, 0, kFormatR5G6B5, 0, 0);
    const uint32_t dxt = CreateTexture(guest(), 16, 16, 1, 2, 0, kFormatDxt1, 0, 0);
    // The lock fills two words here: the pitch in bytes, then the guest address of the level.
    const uint32_t locked = Alloc(8);
    struct Case {
        uint32_t texture, level, pitch, offset;
    };
    // Levels follow each other without gaps. The 8 x 4 texture has 2 bytes a pixel: level 0 takes
    // 16 * 4 = 64 bytes, level 1 takes 8 * 2 = 16, so level 2 starts at 80. For DXT1 the pitch
    // covers a row of 4 x 4 blocks of 8 bytes: level 0 is 4 * 4 * 8 = 128 bytes, and level 1 is
    // two blocks wide, so its pitch is 16.
    const Case cases[] = {{texture, 0, 16, 0}, {texture, 1, 8, 64}, {texture, 2, 4, 80}, {dxt, 1, 16, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_EQ(LockTextureRect(guest(), c.texture, c.level, locked, 0, 0), kOk);
        EXPECT_EQ(Load32(locked), c.pitch);
        EXPECT_EQ(Load32(locked + 4), GuestPtr<TextureBlock>(c.texture)->data + c.offset);
        UnlockTextureRect(guest(), c.texture, c.level);
    }
    // The texture was made with three levels, so 2 is the last valid one.
    EXPECT_NE(LockTextureRect(guest(), texture, 3, locked, 0, 0), kOk);
    EXPECT_EQ(CreateTexture(guest(), 8, 8, 1, 1, 0, 0x12345678, 0, 0), 0u) << "an unknown format";
    EXPECT_EQ(CreateTexture(guest(), 0, 8, 1, 1, 0, kFormatL8, 0, 0), 0u);
}

TEST_F(GraphicsLibrary, SurfacesTakeTheirTilesOfSurfaceMemory) {
    struct Case {
        uint32_t width, height, format, multisample, tiles;
    };
    // At 4 bytes a pixel, 1280 x 720 is 3,686,400 bytes, or 720 tiles of 5120 bytes. A single
    // pixel still takes a whole tile. Multisample type 2 needs four times the space, 2880 tiles,
    // and the format with its low six bits replaced by 32 needs twice the space, 1440.
    const Case cases[] = {
        {1280, 720, kFormatA8R8G8B8, 0, 720},
        {1, 1, kFormatA8R8G8B8, 0, 1},
        {1280, 720, kFormatA8R8G8B8, 2, 2880},
        {1280, 720, (kFormatA8R8G8B8 & ~0x3Fu) | 32, 0, 1440},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SurfaceTileCount(c.width, c.height, c.format, c.multisample), c.tiles);
    }
    auto params = New<SurfaceParameters>();
    // The surface is placed at tile 720, directly behind the space a 1280 x 720 colour surface of
    // 720 tiles would take from tile 0.
    params->surface_base = 720u;
    const uint32_t surface = CreateSurface(guest(), 1280, 720, kFormatD24S8, 0, params);
    ASSERT_NE(surface, 0u);
    EXPECT_EQ(GetSurfaceSize(guest(), surface), 720u * 5120u);
    EXPECT_EQ(uint32_t(GuestPtr<SurfaceBlock>(surface)->surface_base), 720u);
    // A new object starts with one reference, so the first AddRef returns 2 and it takes two
    // releases to reach 0.
    EXPECT_EQ(AddRef(guest(), surface), 2u);
    EXPECT_EQ(Release(guest(), surface), 1u) << "a release that leaves references keeps the object";
    EXPECT_EQ(Release(guest(), surface), 0u);
}

TEST_F(GraphicsLibrary, DeclarationsAndShadersComeFromGuestBytes) {
    const uint32_t device = MakeDevice();
    // Seventy elements are more than the 64 that are searched, so the search gives up while it is
    // still inside this block.
    const uint32_t unended = Alloc(12 * 70);
    EXPECT_EQ(CreateVertexDeclaration(guest(), device, unended), 0u) << "no end element within 64";
    // A list with nothing but the end element is valid and gives a declaration without elements.
    // Only the two bytes of the stream field have to be written for that.
    const uint32_t empty = Alloc(12);
    Store16(empty, kEndStream);
    EXPECT_NE(CreateVertexDeclaration(guest(), device, empty), 0u);

    const uint32_t blob = GuestText("compiled shader bytes");
    // The length 21 is that of the text without its terminator. Shader blobs are handed over with
    // an explicit length, and a length of 0 is refused below.
    const uint32_t vs = CreateVertexShader(guest(), device, blob, 21);
    const uint32_t ps = CreatePixelShader(guest(), device, blob, 21);
    ASSERT_NE(vs, 0u);
    ASSERT_NE(ps, 0u);
    // The hash depends on the bytes and not on the kind of shader, so the same blob gives both
    // objects the same low word.
    EXPECT_EQ(uint32_t(GuestPtr<ShaderBlock>(vs)->hash_low), uint32_t(GuestPtr<ShaderBlock>(ps)->hash_low));
    EXPECT_EQ(CreatePixelShader(guest(), device, blob, 0), 0u);
    SetVertexShader(guest(), device, vs);
    // The vertex shader is passed here on purpose: the call must check the kind of object behind
    // the handle.
    SetPixelShader(guest(), device, vs);
    auto state = recorder().Device(device);
    EXPECT_EQ(state->vertex_shader, vs);
    EXPECT_EQ(state->pixel_shader, 0u) << "a vertex shader is not a pixel shader";
    const uint32_t table = Alloc(4);
    EXPECT_EQ(helper::GetShaderConstantTable(guest(), blob, 21, table), kOk);
    EXPECT_NE(Load32(table), 0u);
}

TEST_F(GraphicsLibrary, TheHelperReadsSizeAndFormatFromImageHeaders) {
    // The length is given explicitly because the bytes contain zeros. These 24 bytes are the
    // signature, the start of the IHDR chunk, and the big-endian width 0x140 = 320 and height 0xF0
    // = 240.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x40\0\0\0\xF0", 24);
    // A short APP0 segment comes first and has to be skipped by its own length. The FFC0 frame
    // header then stores the height, 0x30 = 48, before the width, 0x40 = 64.
    std::string jpeg("\xFF\xD8\xFF\xE0\0\x04xx\xFF\xC0\0\x11\x08\0\x30\0\x40\x03", 19);
    std::string dds(128, '\0');
    // DDS fields are little-endian and the value is copied in host order, so this helper relies on
    // a little-endian host.
    auto le = [&](size_t at, uint32_t v) { std::memcpy(dds.data() + at, &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    // Offsets count from the start of the file, including the four magic bytes: height at 12,
    // width at 16, number of levels at 28, pixel format flags at 80. Flag 4 says that the
    // four-character code at 84 is valid.
    le(12, 64), le(16, 128), le(28, 4), le(80, 4);
    std::memcpy(dds.data() + 84, "DXT5", 4);
    // Its first level: 32 x 16 blocks of 16 bytes. Without it the header is not believed.
    const std::string dds_header_only = dds;
    dds += std::string(32 * 16 * 16, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t width, height, format, levels;
    };
    // A width of 0 marks input that must be refused. The PNG cut to 20 bytes still has its width
    // but has lost its height.
    const Case cases[] = {
        {"png", png, 320, 240, kFormatA8R8G8B8, 1},
        {"jpeg", jpeg, 64, 48, kFormatA8R8G8B8, 1},
        {"dds", dds, 128, 64, kFormatDxt5, 4},
        {"short png", png.substr(0, 20), 0, 0, 0, 0},
        {"dds without its data", dds_header_only, 0, 0, 0, 0},
        {"text", "plain text, not an image", 0, 0, 0, 0},
    };
    const uint32_t out = Alloc(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t data = Alloc(uint32_t(c.bytes.size()));
        std::memcpy(GuestToHost(data), c.bytes.data(), c.bytes.size());
        const uint32_t result =
            helper::CreateTextureFromFileInMemory(guest(), 0, data, uint32_t(c.bytes.size()), 0, 0,
                                                  0xFFFFFFFF, 0, kFormatUnknown, 0, 0x80004, 5, 0, 0, 0, out);
        if (c.width == 0) {
            EXPECT_NE(result, kOk);
            // The cell is shared by all the cases, and the refused ones follow ones that
            // succeeded, so a 0 here means the failing call cleared the older address.
            EXPECT_EQ(Load32(out), 0u);
            continue;
        }
        ASSERT_EQ(result, kOk);
        GuestPtr<TextureBlock> t(Load32(out));
        EXPECT_EQ(uint32_t(t->width), c.width);
        EXPECT_EQ(uint32_t(t->height), c.height);
        EXPECT_EQ(uint32_t(t->format), c.format);
        EXPECT_EQ(uint32_t(t->levels), c.levels);
    }
}

TEST_F(GraphicsLibrary, TheLogKeepsTheNewestCallsWithinItsLimit) {
    const uint32_t device = MakeDevice();
    recorder().SetLogLimit(3);
    // Five calls with the values 0 to 4 against a limit of 3 leave 2, 3 and 4, oldest first.
    for (uint32_t i = 0; i < 5; ++i) SetRenderState(guest(), device, RenderState::kZFunc, i);
    auto commands = recorder().Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands.back().args[1], 4u);
    EXPECT_EQ(commands.front().args[1], 2u);
    EXPECT_LT(commands.front().sequence, commands.back().sequence);
    EXPECT_EQ(recorder().Device(device)->render_states[uint32_t(RenderState::kZFunc)], 4u)
        << "the shadow does not depend on the log";
}

// An image file made by ImageMagick in a fresh folder.
std::string MadeImage(const test::TempDir& dir, const std::string& make, const std::string& file) {
    // The command runs inside the folder, so the file names stay relative. It needs a shell and
    // ImageMagick's convert command on the machine.
    const std::string line = "cd '" + dir.path() + "' && " + make + file;
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    // The name may carry a format prefix for ImageMagick, as in PNG32:p.png, which is not part of
    // the name on disk. Without a colon, find returns npos, npos + 1 wraps to 0, and the whole
    // name is used.
    return test::TempDir::Read(dir / file.substr(file.find(':') + 1));
}

TEST_F(GraphicsLibrary, TheHelperFillsTheTextureWithTheFilesPixelsAndTheyReadAsRgba) {
    test::TempDir dir;
    std::string dds(128, '\0');
    auto le = [&](size_t at, uint32_t v) { std::memcpy(dds.data() + at, &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    // An uncompressed file of 2 x 1 pixels at 32 bits each. The flags 0x41 announce RGB data with
    // alpha. The channel masks stay 0 here, and the bytes are expected to be read as B, G, R, A.
    le(12, 1), le(16, 2), le(28, 1), le(80, 0x41), le(88, 32);
    dds += std::string("\x1e\xc8\x0a\x80\x01\x02\x03\xff", 8);  // B, G, R, A twice
    std::string dds_rgb24(128, '\0');
    std::memcpy(dds_rgb24.data(), dds.data(), 128);
    auto le24 = [&](size_t at, uint32_t v) { std::memcpy(dds_rgb24.data() + at, &v, 4); };
    // The flag for alpha is gone and a pixel has 24 bits. The masks at 92, 96 and 100 put red into
    // the lowest byte, which is the first one in the file.
    le24(80, 0x40), le24(88, 24), le24(92, 0x0000FF), le24(96, 0x00FF00), le24(100, 0xFF0000), le24(104, 0);
    dds_rgb24 += std::string("\x0a\xc8\x1e\x01\x02\x03", 6);  // R, G, B twice
    std::string dds_no_order = dds_rgb24;
    // Only the three colour masks are erased; the size, flags and pixels stay the same as in the
    // file before.
    std::memset(dds_no_order.data() + 92, 0, 12);
    const std::string png =
        MadeImage(dir, "convert -size 2x1 xc:'rgba(10,200,30,0.5019608)' ", "PNG32:p.png");
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> rgba;  // the first pixel as read; empty: nothing of the file shows
        // JPEG is lossy even at full quality, so its colours may be off by a few steps. The other
        // formats must match exactly.
        int tolerance;
    };
    const Case cases[] = {
        {"png", png, {10, 200, 30, 128}, 0},
        {"jpeg",
         MadeImage(dir, "convert -size 8x8 xc:'rgb(200,40,90)' -quality 100 ", "JPEG:j.jpg"),
         {200, 40, 90, 255},
         4},
        {"dds", dds, {10, 200, 30, 128}, 0},
        // Three bytes a pixel, opaque: ImageMagick's uncompressed file of a picture without alpha.
        {"24-bit dds",
         MadeImage(dir, "convert -size 2x1 xc:'rgb(10,200,30)' -alpha off -define dds:compression=none ",
                   "DDS:d24.dds"),
         {10, 200, 30, 255},
         0},
        {"24-bit dds in R, G, B order", dds_rgb24, {10, 200, 30, 255}, 0},
        {"24-bit dds of channel masks that are no byte order", dds_no_order, {}, 0},
        {"png cut in its pixels", png.substr(0, 45), {}, 0},
    };
    const uint32_t out = Alloc(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t data = Alloc(uint32_t(c.bytes.size()));
        std::memcpy(GuestToHost(data), c.bytes.data(), c.bytes.size());
        // Creation must succeed for every case, including those whose pixels cannot be used, since
        // their headers still give a size and a format. Whether the pixels arrived is decided by
        // the reading below.
        ASSERT_EQ(helper::CreateTextureFromFileInMemory(guest(), 0, data, uint32_t(c.bytes.size()), 0, 0, 0,
                                                        0, kFormatUnknown, 0, 0x80004, 5, 0, 0, 0, out),
                  kOk);
        auto image = TextureImage(Load32(out));
        ASSERT_TRUE(image);
        ASSERT_GE(image->rgba.size(), 4u);
        const std::vector<int> first(image->rgba.begin(), image->rgba.begin() + 4);
        if (c.rgba.empty()) {
            EXPECT_NE(first, (std::vector<int>{10, 200, 30, 128})) << "nothing of a broken file is taken";
            continue;
        }
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(first[size_t(k)], c.rgba[size_t(k)], c.tolerance) << k;
    }
}

TEST_F(GraphicsLibrary, ATextureReadingIsKeptUntilItsPixelsAreWrittenAgain) {
    struct Case {
        uint32_t format;
        std::vector<uint8_t> pixel;  // guest bytes of one pixel
        std::vector<uint8_t> rgba;
    };
    // Pixels are stored in guest byte order, high byte first. 0xF81F has red and blue at 31 and
    // green at 0, and 31 widens to 255. 0x7C00 has only red set, with the alpha bit clear, so
    // alpha is 0. A luminance of 77 goes into all three colours with full alpha.
    const Case cases[] = {
        {kFormatA8R8G8B8, {0x80, 10, 20, 30}, {10, 20, 30, 0x80}},
        {kFormatR5G6B5, {0xF8, 0x1F}, {255, 0, 255, 255}},
        {kFormatA1R5G5B5, {0x7C, 0x00}, {255, 0, 0, 0}},
        {kFormatL8, {77}, {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const uint32_t texture = CreateTexture(guest(), 1, 1, 1, 1, 0, c.format, 0, 0);
        ASSERT_NE(texture, 0u);
        const uint32_t locked = Alloc(8);
        ASSERT_EQ(LockTextureRect(guest(), texture, 0, locked, 0, 0), kOk);
        std::memcpy(GuestToHost(Load32(locked + 4)), c.pixel.data(), c.pixel.size());
        UnlockTextureRect(guest(), texture, 0);
        auto first = TextureImage(texture);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->rgba, c.rgba);
        EXPECT_EQ(TextureImage(texture), first) << "read once while unchanged";
        // The new write goes through a second lock and unlock, as a title would do it. None of the
        // sample pixels is all zero, so zeroing it really changes the contents.
        ASSERT_EQ(LockTextureRect(guest(), texture, 0, locked, 0, 0), kOk);
        std::memset(GuestToHost(Load32(locked + 4)), 0, c.pixel.size());
        UnlockTextureRect(guest(), texture, 0);
        EXPECT_NE(TextureImage(texture), first) << "read again after a write";
        Release(guest(), texture);
        EXPECT_FALSE(TextureImage(texture)) << "a released texture has nothing to show";
    }
    // One DXT1 block: colour 0 red, colour 1 blue, the first pixel colour 1, the rest colour 0.
    const uint32_t dxt = CreateTexture(guest(), 4, 4, 1, 1, 0, kFormatDxt1, 0, 0);
    // The two colours are stored low byte first: 0xF800 is red and 0x001F is blue. The next four
    // bytes hold two bits per pixel, starting with the lowest bits, so 0x01 gives the first pixel
    // index 1 and the others index 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x01, 0x00, 0x00, 0x00};
    std::memcpy(GuestToHost(uint32_t(GuestPtr<TextureBlock>(dxt)->data)), block, 8);
    auto blocks = TextureImage(dxt);
    ASSERT_TRUE(blocks);
    // Eight bytes are two pixels, enough to see one of each colour: blue, then red.
    EXPECT_EQ(std::vector<uint8_t>(blocks->rgba.begin(), blocks->rgba.begin() + 8),
              (std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));
    EXPECT_FALSE(TextureImage(0));
}

// What a frame drew reaches the window only through Present: the steps in call
// order, each draw with what was in force and copies of what it read.
TEST_F(GraphicsLibrary, APresentHandsOverTheFramesStepsWithTheStateOfEachDraw) {
    std::vector<PresentedFrame> frames;
    // The sink is installed before any call that draws, because steps are gathered only while
    // frames have somewhere to go, as the last test shows.
    SetFrameSink([&](const PresentedFrame& f) { frames.push_back(f); });
    const uint32_t device = MakeDevice(320, 180);
    AcquireThreadOwnership(guest(), device);
    SetVertexDeclaration(guest(), device, Format13Declaration(device));
    const std::string blob = "pgl-shader vertex\nvoid main() {}\n";
    const uint32_t blob_at = Alloc(uint32_t(blob.size()));
    std::memcpy(GuestToHost(blob_at), blob.data(), blob.size());
    SetVertexShader(guest(), device, CreateVertexShader(guest(), device, blob_at, uint32_t(blob.size())));
    std::memset(GuestToHost(blob_at), 0, blob.size());  // the title lets its copy go
    SetVertexShaderConstantF(guest(), device, 2, GuestFloats({1, 2, 3, 4}), 1, ~0ull);
    SetRenderState(guest(), device, RenderState::kZFunc, 6);
    const uint32_t rect = Alloc(16);
    // The rectangle is four words, 10, 20, 30 and 40, and must arrive in the clear step in the
    // same order.
    for (uint32_t i = 0; i < 4; ++i) Store32(rect + 4 * i, 10 * (i + 1));
    Clear(guest(), device, 1, rect, 0x11, 0xFF102030, 0.5f, 0);
    const uint32_t vertices = GuestFloats(std::vector<float>(18, 0.0f));
    DrawPrimitiveUP(guest(), device, kPrimitiveTriangleList, 3, vertices, 24);
    DrawPrimitiveUP(guest(), device, kPrimitiveTriangleList, 3, vertices, 24);
    // Register 2 changes between the second and the third draw. The first two draws should
    // therefore agree on their constants and the third should not.
    SetVertexShaderConstantF(guest(), device, 2, GuestFloats({5, 6, 7, 8}), 1, ~0ull);
    DrawPrimitiveUP(guest(), device, kPrimitiveTriangleList, 3, vertices, 24);
    const uint32_t front = CreateTexture(guest(), 320, 180, 1, 1, 0, kFormatFrontBuffer, 0, 3);
    Resolve(guest(), device, 0x100, 0, front, 0, 0, 0, 0, 0.0f, 0, 0);
    CallPresent(guest(), device, front, 0);
    // A second present with no drawing in between checks that the first one used up the gathered
    // steps.
    CallPresent(guest(), device, front, 0);
    // The sink refers to the local vector, so it is removed before that vector goes away.
    SetFrameSink(nullptr);

    ASSERT_EQ(frames.size(), 2u);
    ASSERT_TRUE(frames[0].draws);
    EXPECT_FALSE(frames[1].draws) << "a frame that drew nothing hands nothing over";
    const auto& steps = frames[0].draws->steps;
    EXPECT_EQ(frames[0].draws->presented_texture, front);
    using Kind = tern::ui::GuestDrawStep::Kind;
    // One clear, three draws and one resolve. Setting shaders, constants or render states adds no
    // step of its own but shows up in the draws that follow.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].kind, Kind::kClear);
    EXPECT_EQ(steps[0].clear_color, 0xFF102030u);
    EXPECT_EQ(steps[0].clear_rects, (std::vector<std::array<int32_t, 4>>{{10, 20, 30, 40}}));
    EXPECT_EQ(steps[0].color.width, 320u);
    EXPECT_NE(steps[0].depth.surface, 0u);
    const auto& draw = steps[1];
    EXPECT_EQ(draw.kind, Kind::kDraw);
    ASSERT_TRUE(draw.vertex_shader.blob);
    EXPECT_EQ(*draw.vertex_shader.blob, blob) << "the blob as it was at its creation";
    EXPECT_EQ(draw.render_states[uint32_t(RenderState::kZFunc)], 6u);
    // Three vertices with a stride of 24 bytes. The declaration gives three elements, so its end
    // element is not counted.
    EXPECT_EQ(draw.vertex_bytes.size(), 72u);
    EXPECT_EQ(draw.elements.size(), 3u);
    ASSERT_TRUE(draw.vertex_constants);
    EXPECT_EQ((*draw.vertex_constants)[2], (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(steps[2].vertex_constants, draw.vertex_constants) << "unchanged constants are shared";
    EXPECT_EQ((*steps[3].vertex_constants)[2], (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ((*draw.vertex_constants)[2], (std::array<float, 4>{1, 2, 3, 4}))
        << "an earlier draw keeps its own";
    EXPECT_EQ(steps[4].kind, Kind::kResolve);
    EXPECT_EQ(steps[4].resolve_texture, front);
}

// The clears are made with no sink in place, and one is attached just before the present. The
// frame must still be delivered, but without draws, since steps from before the sink are not made
// up afterwards.
TEST_F(GraphicsLibrary, NothingIsGatheredWhileFramesGoNowhere) {
    SetFrameSink(nullptr);
    const uint32_t device = MakeDevice(320, 180);
    AcquireThreadOwnership(guest(), device);
    for (int i = 0; i < 3; ++i) Clear(guest(), device, 0, 0, 0x31, 0xFF000000, 1.0f, 0);
    std::vector<PresentedFrame> frames;
    SetFrameSink([&](const PresentedFrame& f) { frames.push_back(f); });
    CallPresent(guest(), device, 0, 0);
    SetFrameSink(nullptr);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].draws);
}

}  // namespace
