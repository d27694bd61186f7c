/*
 * Checks that typed title functions and raw translated ones agree on registers, in both
 * directions. CallGuest puts typed arguments into guest registers and fetches the result, while
 * the registered entries unpack those registers and store what the C++ function returns.
 * RecordRegisters keeps in g_seen what a raw callee finds. The last tests cover buffers on the
 * guest stack and the thread's own blocks.
 */
#include <gtest/gtest.h>

#include "generated/default/title_function.h"
#include "tests/support/guest_fixture.h"

namespace {

using tern::memory::kTestCodeBase;

// A typed title function: (pointer, float, pointer) -> word.
uint32_t ScaleInto(Guest&, GuestPtr<be<uint32_t>> in, float k, GuestPtr<be<uint32_t>> out) {
    // 8 times 1.5 stores 12 and returns 13, so the written word and the result cannot be confused.
    uint32_t v = uint32_t(float(*in) * k);
    *out = v;
    return v + 1;
}
TITLE_FUNCTION(0x82290000, ScaleInto);

// A typed function with only float arguments and a float result.
float Average(Guest&, float a, float b) { return (a + b) * 0.5f; }
// No guest address is given here, so callers must ask GuestAddressOf for the one assigned from the
// synthetic range.
TITLE_FUNCTION_SYNTHETIC(Average);

// What a raw translated function saw in its registers.
struct SeenRegisters {
    uint64_t r3, r4, r5;
    double f1;
} g_seen;
void RecordRegisters(PPCContext& ctx, uint8_t*) {
    g_seen = {ctx.r3.u64, ctx.r4.u64, ctx.r5.u64, ctx.f[1].f64};
    ctx.r3.u64 = 0xABCD;
}
const title::EntryRegistrar kRecorder{0x82290010, &RecordRegisters, "RecordRegisters", nullptr};

// A callee that reads its caller's stack buffer through the guest address.
uint32_t SumWords(Guest&, GuestPtr<be<uint32_t>> words, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += words[i];
    return sum;
}
TITLE_FUNCTION(0x82290020, SumWords);

uint32_t SumThroughStack(Guest& g) {
    // Takes 16 bytes of guest stack and gives them back when the buffer goes out of scope, so it
    // must stay alive during the call below.
    title::StackBuffer buffer(g, 4 * 4);
    auto words = buffer.As<be<uint32_t>>();
    // The words are 10, 20, 30 and 40, which sum to 100.
    for (uint32_t i = 0; i < 4; ++i) words[i] = 10 * (i + 1);
    return title::CallGuest<uint32_t>(g, title::GuestAddressOf<&SumWords>(), words, 4u);
}

class TypedFunction : public test::GuestFixture {};

TEST_F(TypedFunction, CallerPassesPointerFloatPointerInR3F1R5) {
    ctx().r4.u64 = 0x5555;  // must be left alone
    // Registers follow argument position: the pointer in place one takes r3, the float in place
    // two takes f1 but uses up r4, and the pointer in place three takes r5.
    uint32_t result = title::CallGuest<uint32_t>(guest(), 0x82290010, GuestPtr<void>(0x40001000), 2.5f,
                                                 GuestPtr<void>(0x40002000));
    EXPECT_EQ(g_seen.r3, 0x40001000u);
    EXPECT_EQ(g_seen.r4, 0x5555u) << "a float argument leaves its general register empty";
    EXPECT_EQ(g_seen.r5, 0x40002000u);
    EXPECT_EQ(g_seen.f1, 2.5);
    EXPECT_EQ(result, 0xABCDu);
}

TEST_F(TypedFunction, EntryUnpacksRegistersAndReturnsInR3) {
    auto in = New<be<uint32_t>>();
    auto out = New<be<uint32_t>>();
    *in = 8;
    ctx().r3.u64 = in.address();
    ctx().r4.u64 = 0xDEADBEEF;  // ignored: the float travels in f1
    ctx().f[1].f64 = 1.5;
    ctx().r5.u64 = out.address();
    CallIndirect(ctx(), base(), 0x82290000);
    EXPECT_EQ(uint32_t(*out), 12u);
    EXPECT_EQ(ctx().r3.u32, 13u);
    EXPECT_EQ(title::GuestAddressOf<&ScaleInto>(), 0x82290000u);
}

TEST_F(TypedFunction, FloatOnlySignatureUsesF1F2AndReturnsInF1) {
    uint32_t address = title::GuestAddressOf<&Average>();
    EXPECT_GE(address, tern::memory::kSyntheticCodeBase);
    EXPECT_LT(address, tern::memory::kSyntheticCodeEnd);
    float r = title::CallGuest<float>(guest(), address, 1.0f, 4.0f);
    EXPECT_EQ(r, 2.5f);
}

TEST_F(TypedFunction, CalleeReadsCallersStackBuffer) {
    uint64_t r1 = ctx().r1.u64;
    EXPECT_EQ(SumThroughStack(guest()), 100u);
    EXPECT_EQ(ctx().r1.u64, r1) << "the stack is given back";
}

TEST_F(TypedFunction, ThreadHasItsOwnStackAndProcessorBlock) {
    uint32_t r1 = ctx().r1.u32;
    EXPECT_GE(r1, tern::memory::kStackRegionBase);
    EXPECT_LT(r1, tern::memory::kProcessorBlockBase);
    uint32_t r13 = ctx().r13.u32;
    EXPECT_GE(r13, tern::memory::kProcessorBlockBase);
    // The first word of the block holds an address computed from r13 itself, so a block copied
    // from another address would fail here.
    EXPECT_EQ(Load32(r13), r13 + tern::kernel::GuestThreadState::kLocalStorageOffset);
}

}  // namespace
