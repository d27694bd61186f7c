// The counted pointer array {count, words}.

#include "generated/default/app/pointer_array.h"

#include <gtest/gtest.h>

#include "generated/default/core/core_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class PointerArrayTest : public test::GuestFixture {
  protected:
    GuestPtr<PointerArray> array_ = New<PointerArray>();
    uint32_t AllocCalls() { return Load32(core_data::kAllocCount); }
};

TEST_F(PointerArrayTest, WordsStartAtZeroAndKeepWhatIsSet) {
    EXPECT_EQ(InitPointerArray(guest(), array_, 3).address(), array_.address());
    EXPECT_EQ(int32_t(array_->count), 3);
    ASSERT_NE(uint32_t(array_->words), 0u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(GetPointerArrayAt(guest(), array_, i), 0u);
    SetPointerArrayAt(guest(), array_, 2, 0x82001234);
    EXPECT_EQ(GetPointerArrayAt(guest(), array_, 2), 0x82001234u);
    EXPECT_EQ(ReportCount(), 0u);
    FreePointerArray(guest(), array_);
}

TEST_F(PointerArrayTest, CountZeroMakesOneCountedRequestAndWritesNothing) {
    array_->words = 0x1234u;
    const uint32_t calls = AllocCalls();
    InitPointerArray(guest(), array_, 0);
    EXPECT_EQ(AllocCalls(), calls + 1);
    EXPECT_EQ(int32_t(array_->count), 0);
    EXPECT_EQ(uint32_t(array_->words), 0u);
    FreePointerArray(guest(), array_);  // frees nothing: the count is not above 0
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PointerArrayTest, ACountPastThirtyBitsAsksForAllBytesAndFailsReported) {
    const uint32_t bytes = Load32(core_data::kAllocBytes);
    InitPointerArray(guest(), array_, 0x40000000);
    EXPECT_EQ(int32_t(array_->count), 0x40000000);
    EXPECT_EQ(uint32_t(array_->words), 0u);
    EXPECT_EQ(Load32(core_data::kAllocBytes) - bytes, 0xFFFFFFFFu) << "the request was for 0xFFFFFFFF bytes";
    EXPECT_GE(ReportCount(), 1u);
    // In range by the count, but there are no words to touch.
    ClearReports();
    SetPointerArrayAt(guest(), array_, 5, 7);
    EXPECT_EQ(GetPointerArrayAt(guest(), array_, 5), 0u);
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(PointerArrayTest, AnIndexOutsideTheArrayIsReportedAndTouchesNothing) {
    // Guard words on both sides of the array show any stray write.
    const uint32_t block = Alloc(4 * 4);
    for (uint32_t i = 0; i < 4; ++i) Store32(block + 4 * i, 0xAAAA0000 + i);
    array_->count = 2;
    array_->words = block + 4;
    for (int32_t index : {2, -1, 0x40000000}) {
        SCOPED_TRACE(index);
        ClearReports();
        SetPointerArrayAt(guest(), array_, index, 0x55);
        EXPECT_EQ(GetPointerArrayAt(guest(), array_, index), 0u);
        EXPECT_EQ(ReportCount(), 2u);
    }
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Load32(block + 4 * i), 0xAAAA0000 + i);
}

}  // namespace
