/*
 * Drives a family of slot creators through one table and checks the handles, the table words and
 * the buffers they leave behind. The low half of a handle is the slot index and the byte above it
 * a generation that starts at 1. Slots are taken in order, a released slot is reused first, and a
 * full table yields all ones plus one report. The fixture reads the table by raw offsets, so these
 * tests also pin its layout.
 */
#include "generated/default/app/render_slot_creators.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/render_fixture.h"

namespace {

using namespace title;

struct SlotCreatorKind {
    uint32_t (*create)(Guest&, RenderSlotTablePtr);
    uint32_t size;
};
const SlotCreatorKind kSlotCreatorKinds[] = {
    {CreateHandleObject68, 68},     {CreateHandleObject8364, 8364},   {CreateHandleObject2076, 2076},
    {CreateHandleObject964, 964},   {CreateHandleObject2244, 2244},   {CreateHandleObject4292, 4292},
    {CreateHandleObject6340, 6340}, {CreateHandleObject10436, 10436}, {CreateHandleObject6932, 6932},
};

class RenderSlotCreatorsTest : public test::RenderFixture {
  protected:
    uint32_t AllocatedCount() { return Load32(table.address() + 6916); }
    std::vector<uint8_t> TableBytes() {
        const auto* bytes = reinterpret_cast<const uint8_t*>(table.get());
        return {bytes, bytes + sizeof(RenderSlotTable)};
    }
};

TEST_F(RenderSlotCreatorsTest, EachSizeTakesTheNextSlotWithThreeZeroedBuffersAndIsCounted) {
    uint32_t index = 0;
    for (const SlotCreatorKind& kind : kSlotCreatorKinds) {
        const uint32_t handle = kind.create(guest(), table);
        EXPECT_EQ(handle, 0x88010000u | index) << kind.size;
        EXPECT_EQ(Load32(table.address() + 4100 + 4 * index), kind.size);
        EXPECT_EQ(Load32(table.address() + 5124 + 4 * index) & 1, 1u);
        for (uint32_t bank = 0; bank < 3; ++bank) {
            // Each bank is 256 words, so bank 2 of slot 3 lies at 1028 + 2048 + 12 = 3088. The
            // sizes at 4100 start right after the third bank.
            const uint32_t buffer = Load32(table.address() + 1028 + 1024 * bank + 4 * index);
            ASSERT_NE(buffer, 0u) << kind.size;
            EXPECT_EQ(Load8(buffer), 0);
            // Only the first and last bytes are sampled, enough to catch clearing that stops short
            // of the size.
            EXPECT_EQ(Load8(buffer + kind.size - 1), 0);
        }
        ++index;
        EXPECT_EQ(AllocatedCount(), index) << kind.size;
    }
}

TEST_F(RenderSlotCreatorsTest, ReleaseAndCreateAgainChangesOnlyTheGenerationByte) {
    const uint32_t first = CreateHandleObject68(guest(), table);
    const uint32_t second = CreateHandleObject8364(guest(), table);
    EXPECT_EQ(first, 0x88010000u);
    EXPECT_EQ(second, 0x88010001u);
    ReleaseRenderSlot(guest(), table, first);
    const uint32_t again = CreateHandleObject2076(guest(), table);
    // Slot 0 is reused although the new size differs; its generation goes from 01 to 02.
    EXPECT_EQ(again, 0x88020000u);
    EXPECT_EQ(again & 0xFF00FFFF, first & 0xFF00FFFF);
    EXPECT_EQ(AllocatedCount(), 2u);
}

TEST_F(RenderSlotCreatorsTest, OnAFullTableEveryCreatorReturnsMinusOneAndChangesNothing) {
    for (uint32_t i = 0; i < kRenderSlotCount; ++i)
        ASSERT_NE(CreateHandleObject68(guest(), table), kNoRenderSlotHandle);
    // Taken once the table is full, so that the final comparison covers every byte of it.
    const auto before = TableBytes();
    for (const SlotCreatorKind& kind : kSlotCreatorKinds) {
        ClearReports();
        EXPECT_EQ(kind.create(guest(), table), 0xFFFFFFFFu) << kind.size;
        EXPECT_EQ(ReportCount(), 1u) << "the full table is reported";
    }
    EXPECT_TRUE(TableBytes() == before);
}

}  // namespace
