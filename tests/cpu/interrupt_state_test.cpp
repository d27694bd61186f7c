#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "generated/default/keltalvane_pch.h"

namespace {

TEST(InterruptState, EnabledOutsideAnyDisabledSection) {
    EXPECT_EQ(InterruptDisableCount(), 0);
    EXPECT_EQ(ReadGuestMsr(), 0x8000u);
}

TEST(InterruptState, NestedDisablesOnOneThreadReadZeroUntilTheLastEnable) {
    PPCContext ctx{};
    GuestDisableInterrupts(ctx, 0);
    GuestDisableInterrupts(ctx, 0);
    EXPECT_EQ(ReadGuestMsr(), 0u);
    GuestEnableInterrupts(ctx, 0x8000);
    EXPECT_EQ(ReadGuestMsr(), 0u);
    GuestEnableInterrupts(ctx, 0x8000);
    EXPECT_EQ(ReadGuestMsr(), 0x8000u);
}

TEST(InterruptState, MachineStateWordTakesOnlyTheInterruptBitsOfTheSource) {
    PPCContext ctx{};
    ctx.msr = 0x1234;
    GuestDisableInterrupts(ctx, 0xFFFF7FDF);  // every bit but 0x8020 set
    EXPECT_EQ(ctx.msr, 0x1234u & ~0x8020u);
    GuestEnableInterrupts(ctx, 0x8020);
    EXPECT_EQ(ctx.msr, (0x1234u & ~0x8020u) | 0x8020u);
}

// Another thread's read waits for the disabled section to end (the section holds
// the global critical region), so it can only ever see the enabled state.
TEST(InterruptState, OtherThreadReadsAfterTheSectionEnds) {
    PPCContext ctx{};
    std::atomic<bool> section_ended{false};
    std::atomic<bool> section_open{false};
    uint64_t seen = 1;
    bool ended_before_read_returned = false;

    std::thread holder([&] {
        GuestDisableInterrupts(ctx, 0);
        section_open = true;
        // Give the reader every chance to be blocked on the region.
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();
        section_ended = true;
        GuestEnableInterrupts(ctx, 0x8000);
    });
    while (!section_open) std::this_thread::yield();
    std::thread reader([&] {
        seen = ReadGuestMsr();
        ended_before_read_returned = section_ended.load();
    });
    holder.join();
    reader.join();
    EXPECT_TRUE(ended_before_read_returned);
    EXPECT_EQ(seen, 0x8000u);
}

}  // namespace
