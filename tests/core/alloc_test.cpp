/*
 * Runs the tracked allocate, free and duplicate calls against a guest heap and reads their effect
 * back from two counters in guest memory, one of calls and one of requested bytes. A size of 0
 * raises the call counter alone, and freeing lowers neither. The free call leaves null and one
 * protected object alone, and it looks up that object through a global that can be pointed
 * elsewhere.
 */
#include "generated/default/core/alloc.h"

#include <gtest/gtest.h>

#include "generated/default/core/core_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class CountingAllocator : public test::GuestFixture {
  protected:
    uint32_t Count() { return Load32(core_data::kAllocCount); }
    uint32_t Bytes() { return Load32(core_data::kAllocBytes); }
};

TEST_F(CountingAllocator, SizeZeroCountsTheCallOnlyAndReturnsNull) {
    EXPECT_EQ(AllocTracked(guest(), 0), 0u);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Bytes(), 0u);
    EXPECT_EQ(ReportCount(), 0u) << "size 0 is not a failure";

    uint32_t block = AllocTracked(guest(), 16);
    EXPECT_NE(block, 0u);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(Bytes(), 16u);
    FreeTracked(guest(), block);
    EXPECT_EQ(Count(), 2u) << "freeing never lowers the counters";
    EXPECT_EQ(Bytes(), 16u);
}

TEST_F(CountingAllocator, ByteCounterWrapsAndAFailedAllocationIsReported) {
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    Store32(core_data::kAllocBytes, 0xFFFFFFF0);
    uint32_t block = AllocTracked(guest(), 0x20);
    EXPECT_NE(block, 0u);
    EXPECT_EQ(Bytes(), 0x10u);

    EXPECT_EQ(AllocTracked(guest(), 0xFFFFFFFF), 0u);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsg);
    // The refused request is counted as a call as well.
    EXPECT_EQ(Count(), 2u);
}

TEST_F(CountingAllocator, FreeIgnoresNullAndTheProtectedObject) {
    uint32_t protected_object = Load32(core_data::kProtectedObjectPointer);
    ASSERT_NE(protected_object, 0u);
    Store32(protected_object, 0x12345678);
    size_t in_use = heap().bytes_in_use();
    FreeTracked(guest(), 0);
    FreeTracked(guest(), protected_object);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(Load32(protected_object), 0x12345678u);

    // Pointing the global at a heap block protects that block instead.
    uint32_t block = AllocTracked(guest(), 32);
    Store32(core_data::kProtectedObjectPointer, block);
    FreeTracked(guest(), block);
    // A block size other than 0 means the heap still holds the block.
    EXPECT_EQ(heap().BlockSize(block) != 0, true);
}

TEST_F(CountingAllocator, DuplicateStringCopiesThroughTheCounter) {
    uint32_t empty = DuplicateString(guest(), GuestPtr<char>(GuestText("")));
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(Load8(empty), 0);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Bytes(), 1u);

    uint32_t copy = DuplicateString(guest(), GuestPtr<char>(GuestText("court/floor.png")));
    EXPECT_EQ(tern::memory::ReadGuestString(copy), "court/floor.png");
    // 15 characters and a terminator make 16; the 1 is the empty string's terminator from before.
    EXPECT_EQ(Bytes(), 1u + 16u);
}

TEST_F(CountingAllocator, GuestEntriesUseTheSameCounters) {
    // Calls by guest address: this entry allocates, and the one at 0x820edcc8 frees.
    uint32_t block = title::CallGuest<uint32_t>(guest(), 0x820edcc0, 24u);
    EXPECT_NE(block, 0u);
    title::CallGuest(guest(), 0x820edcc8, block);
    EXPECT_EQ(heap().BlockSize(block), 0u);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Bytes(), 24u);
}

}  // namespace
