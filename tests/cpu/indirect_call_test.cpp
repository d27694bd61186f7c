#include <gtest/gtest.h>

#include "generated/default/function_table.h"
#include "generated/default/image_info.h"
#include "generated/default/title_function.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using tern::memory::kTestCodeBase;

// Each stand-in records how it was reached.
uint32_t g_reached = 0;
void LastTableSlot(PPCContext& ctx, uint8_t*) { g_reached = 1, ctx.r3.u64 = 11; }
void JustPastTable(PPCContext& ctx, uint8_t*) { g_reached = 2, ctx.r3.u64 = 22; }
void BelowCode(PPCContext& ctx, uint8_t*) { g_reached = 3, ctx.r3.u64 = 33; }

// Registered at namespace scope, so the entries exist before a test body runs. The first two are
// neighbours, one 4-byte guest instruction apart, which pins the exact end of the range.
const title::EntryRegistrar kLast{0x8229FEEC, &LastTableSlot, "LastTableSlot", nullptr};
const title::EntryRegistrar kPast{0x8229FEF0, &JustPastTable, "JustPastTable", nullptr};
const title::EntryRegistrar kBelow{0x82080000, &BelowCode, "BelowCode", nullptr};

class IndirectCall : public test::GuestFixture {};

TEST_F(IndirectCall, LastSlotOfTheRangeGoesThroughTheLookupTable) {
    uint64_t entry;
    // Each 4-byte instruction address owns an 8-byte host pointer, so a slot lies at twice the
    // distance from kCodeBase: code at +0x10 has its slot at +0x20.
    std::memcpy(&entry, base() + tern::memory::kLookupTableBase + 2 * (0x8229FEEC - tern::memory::kCodeBase),
                8);
    EXPECT_EQ(entry, reinterpret_cast<uint64_t>(&LastTableSlot));

    ctx().indirect_target = 0;
    CallIndirect(ctx(), base(), 0x8229FEEC);
    EXPECT_EQ(g_reached, 1u);
    EXPECT_EQ(ctx().ctr.u32, 0x8229FEECu);
    EXPECT_EQ(ctx().indirect_target, 0u) << "the table path never asks the resolver";
}

TEST_F(IndirectCall, TargetsOutsideTheRangeGoToTheResolver) {
    struct Case {
        uint32_t target;
        uint32_t reached;
        uint64_t result;
    };
    for (Case c : {Case{0x8229FEF0, 2, 22}, Case{0x82080000, 3, 33}}) {
        ctx().indirect_target = 0;
        CallIndirect(ctx(), base(), c.target);
        EXPECT_EQ(g_reached, c.reached) << std::hex << c.target;
        EXPECT_EQ(ctx().r3.u64, c.result);
        EXPECT_EQ(ctx().indirect_target, c.target);
    }
}

TEST_F(IndirectCall, EmptyTableSlotFallsBackToTheResolver) {
    test::LogCapture log;
    uint32_t target = kTestCodeBase + 0x100;  // nothing registered there
    // A nonzero start value shows that the call itself sets r3 to 0 when nothing is found.
    ctx().r3.u64 = 77;
    CallIndirect(ctx(), base(), target);
    EXPECT_EQ(ctx().indirect_target, target);
    EXPECT_EQ(ctx().r3.u64, 0u);
    auto lines = log.Texts("cpu");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("8228FFF0"), std::string::npos) << lines[0];
}

// A host hook in place of a table entry, calling the entry it replaced.
PPCFunc* g_replaced = nullptr;
void HookOfLastSlot(PPCContext& ctx, uint8_t* base) {
    // g_replaced must be set before the hook can run. The replaced function puts 11 in r3, and the
    // hook makes it 111.
    g_replaced(ctx, base);
    ctx.r3.u64 += 100;
}

TEST_F(IndirectCall, AnOverrideReachesEveryCallerUntilTheReplacedFunctionIsPutBack) {
    g_replaced = tern::runtime::OverrideFunction(0x8229FEEC, &HookOfLastSlot);
    ASSERT_EQ(g_replaced, &LastTableSlot);
    EXPECT_EQ(tern::runtime::FindFunction(0x8229FEEC), &HookOfLastSlot);
    CallIndirect(ctx(), base(), 0x8229FEEC);
    EXPECT_EQ(ctx().r3.u64, 111u) << "through the lookup table";
    // Called directly, because CallIndirect would take the table path for this address.
    tern::runtime::ResolveIndirectFunction(0x8229FEEC)(ctx(), base());
    EXPECT_EQ(ctx().r3.u64, 111u) << "through the resolver";

    // A table installed again (a new guest memory) keeps the override.
    {
        tern::memory::Memory other;
        other.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        ASSERT_TRUE(tern::runtime::InstallFunctionTable(title::MakeImageInfo(), other));
        uint64_t entry;
        std::memcpy(
            &entry,
            other.Translate(tern::memory::kLookupTableBase) + 2 * (0x8229FEEC - tern::memory::kCodeBase), 8);
        EXPECT_EQ(entry, reinterpret_cast<uint64_t>(&HookOfLastSlot));
    }
    // The other memory is gone by now, so the table is installed into the fixture's own memory
    // again before the next calls.
    ASSERT_TRUE(tern::runtime::InstallFunctionTable(title::MakeImageInfo(), memory()));

    // Restoring returns the function it displaces, here the hook. Left out, later tests would find
    // the hook at this address.
    EXPECT_EQ(tern::runtime::OverrideFunction(0x8229FEEC, g_replaced), &HookOfLastSlot);
    CallIndirect(ctx(), base(), 0x8229FEEC);
    EXPECT_EQ(ctx().r3.u64, 11u);
    EXPECT_EQ(tern::runtime::FindFunction(0x8229FEEC), &LastTableSlot);

    EXPECT_EQ(tern::runtime::OverrideFunction(kTestCodeBase + 0x100, &HookOfLastSlot), nullptr)
        << "nothing registered there: nothing to replace";
    EXPECT_EQ(tern::runtime::FindFunction(kTestCodeBase + 0x100), nullptr);
}

TEST(FunctionTable, IsSortedAndTerminated) {
    const PPCFuncMapping* table = title::FunctionTable();
    size_t n = title::FunctionTableSize();
    ASSERT_GT(n, 0u);
    // Strict order also rules out two entries for one guest address.
    for (size_t i = 1; i < n; ++i) EXPECT_LT(table[i - 1].guest, table[i].guest);
    EXPECT_EQ(table[n].guest, 0u);
    EXPECT_EQ(table[n].host, nullptr);
}

}  // namespace
