#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/shared_word.h"
#include "tests/support/wait_until.h"

namespace {

using tern::kernel::GuestThreadState;

class ThreadRecordTest : public test::GuestFixture {
  protected:
    uint32_t RecordOf(uint32_t processor_block) {
        return Load32(processor_block + GuestThreadState::kThreadRecordPointerOffset);
    }
};

// Guest code finds its thread record through the processor block, compares the
// record's identity with owner words and measures waits with its tick, which
// must move without anyone calling into the kernel.
TEST_F(ThreadRecordTest, EveryThreadHasARecordWithAMovingTick) {
    const uint32_t block = ctx().r13.u32;
    const uint32_t record = RecordOf(block);
    ASSERT_NE(record, 0u);
    EXPECT_GE(record, block);
    EXPECT_LT(record + GuestThreadState::kThreadIdentityOffset + 4,
              block + GuestThreadState::kLocalStorageOffset);
    EXPECT_EQ(Load32(record + GuestThreadState::kThreadIdentityOffset), block)
        << "a lent context is named by r13";

    const uint32_t first = test::LoadSharedWord(record + GuestThreadState::kThreadTickOffset);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return test::LoadSharedWord(record + GuestThreadState::kThreadTickOffset) != first; },
        std::chrono::seconds(20)))
        << "the tick never moved";
}

TEST_F(ThreadRecordTest, KernelThreadsAreNamedByTheirThreadId) {
    tern::system::KernelState kernel(&memory());
    tern::system::XThread::CreateParams params;
    params.start_address = 0x8228FF20;  // any registered entry: the thread only has to end
    params.suspended = true;
    auto thread = tern::system::XThread::Create(&kernel, params);
    ASSERT_TRUE(thread);
    const uint32_t record = thread->guest_state().thread_record();
    EXPECT_EQ(RecordOf(thread->guest_state().processor_block()), record);
    EXPECT_EQ(Load32(record + GuestThreadState::kThreadIdentityOffset), thread->thread_id());
    thread->Resume();
    thread->Wait(0, 0, false, nullptr);
}

}  // namespace
