/*
 * Exercises a table that hands out slots with one buffer per bank, so that a writing thread and a
 * reading thread can exchange records. A write takes a lock, stores into the current write bank
 * and marks that bank on unlock; the reader picks the value up when its read bank reaches the same
 * bank. The first tests stay on one thread and check handles, flags, locks and a full table. The
 * later ones use real threads and force the blocking cases, where a quit request or a read unlock
 * lets the blocked thread go.
 */
#include "generated/default/render/render_slot_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/render/render_slot_allocators.h"
#include "tests/support/render_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;
using namespace std::chrono_literals;

class RenderSlotTableTest : public test::RenderFixture {
  protected:
    // The low 16 bits of a handle are the slot index, so 0x88010001 looks up state 1. The
    // generation is ignored here: an old handle shows the state of whoever holds the slot now.
    uint32_t State(uint32_t handle) { return table->states[handle & 0xFFFF]; }
    // Copies the table's raw memory, so a before-and-after comparison catches a change in any
    // field. It is meaningful only while no other thread uses the table.
    std::vector<uint8_t> TableBytes() {
        const auto* bytes = reinterpret_cast<const uint8_t*>(table.get());
        return {bytes, bytes + sizeof(RenderSlotTable)};
    }
    // Writes `value` into the slot's write-bank buffer as a writer would.
    void WriteSlot(Guest& g, uint32_t handle, uint32_t value) {
        const uint32_t buffer = LockRenderSlotForWrite(g, table, handle);
        ASSERT_NE(buffer, 0u);
        Store32(buffer, value);
        UnlockRenderSlotWrite(g, table, handle);
    }
};

TEST_F(RenderSlotTableTest, FirstHandlesCarryGenerationOneAndTheSlotIndex) {
    const uint32_t first = AllocateRenderSlot(guest(), table, 16);
    const uint32_t second = AllocateRenderSlot(guest(), table, 16);
    // The top byte 0x88 is a fixed tag, the next byte is the generation and the low 16 bits are
    // the index, so the two handles differ only in their last digit.
    EXPECT_EQ(first, 0x88010000u);
    EXPECT_EQ(second, 0x88010001u);
    EXPECT_EQ(State(first), kRenderSlotAllocated);
    EXPECT_EQ(uint32_t(table->sizes[1]), 16u);
    EXPECT_EQ(uint32_t(table->used_count), 2u);
    for (uint32_t bank = 0; bank < kRenderSlotBanks; ++bank) {
        const uint32_t buffer = table->buffers[bank][1];
        ASSERT_NE(buffer, 0u);
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Load8(buffer + i), 0) << "bank " << bank;
    }
}

TEST_F(RenderSlotTableTest, NextHandleAdvancesTheGenerationByteOnly) {
    struct Case {
        uint32_t handle_word;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0x88010007},           // never used
        {0x88010007, 0x88020007},  // released once
        {0x88FE0007, 0x88FF0007},
        {0x88FF0007, 0x88000007},  // after 255 comes 0, the tag stays
    };
    for (const Case& c : cases) {
        // Planting the stored word directly reaches the wrap at 255 without hundreds of allocate
        // and release rounds.
        table->handles[7] = c.handle_word;
        EXPECT_EQ(MakeRenderSlotHandle(guest(), table, 7), c.expected) << std::hex << c.handle_word;
        EXPECT_EQ(uint32_t(table->handles[7]), c.handle_word) << "stores nothing";
    }
    EXPECT_EQ(MakeRenderSlotHandle(guest(), table, -1), kNoRenderSlotHandle);
}

TEST_F(RenderSlotTableTest, ReleasedSlotsOldHandleReadsNullAndTheNextOwnerGetsTheNextGeneration) {
    const uint32_t old_handle = AllocateRenderSlot(guest(), table, 8);
    WriteSlot(guest(), old_handle, 1);
    ReleaseRenderSlot(guest(), table, old_handle);
    EXPECT_EQ(State(old_handle), 0u);
    EXPECT_EQ(uint32_t(table->used_count), 0u);
    // The next generation is computed from this word, so clearing it on release would hand out
    // generation 1 again and make old handles valid.
    EXPECT_EQ(uint32_t(table->handles[0]), old_handle) << "the handle word stays";
    EXPECT_EQ(uint32_t(table->buffers[0][0]), 0u);
    EXPECT_EQ(LockRenderSlotForRead(guest(), table, old_handle), 0u) << "its buffers are gone";

    const uint32_t new_handle = AllocateRenderSlot(guest(), table, 8);
    // 0x88010000 ^ 0x88020000 leaves 01 ^ 02 = 03 in the generation byte; tag and index cancel
    // out.
    EXPECT_EQ(new_handle ^ old_handle, 0x00030000u) << "generation 1 -> 2, nothing else";
    EXPECT_EQ(LockRenderSlotForRead(guest(), table, old_handle), 0u);
    ClearReports();
    EXPECT_EQ(LockRenderSlotForWrite(guest(), table, old_handle), 0u) << "a stale handle writes nothing";
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(State(new_handle), kRenderSlotAllocated);
}

TEST_F(RenderSlotTableTest, ANewOwnerIsNotReadAsWrittenByTheOldOne) {
    // Both banks are 0: what is written now is what the reader would read.
    const uint32_t old_handle = AllocateRenderSlot(guest(), table, 8);
    WriteSlot(guest(), old_handle, 0xAAAA);
    const uint32_t seen = LockRenderSlotForRead(guest(), table, old_handle);
    ASSERT_NE(seen, 0u);
    // The read lock has to go back before the release, because ReleaseRenderSlot waits for readers
    // and would wait here for its own thread.
    UnlockRenderSlotRead(guest(), table, old_handle);

    ReleaseRenderSlot(guest(), table, old_handle);
    for (uint32_t bank = 0; bank < kRenderSlotBanks; ++bank) EXPECT_EQ(table->written[bank][0], 0) << bank;
    const uint32_t new_handle = AllocateRenderSlot(guest(), table, 8);
    // The check below means something only if the new owner got slot 0 back, the slot whose bank
    // the old owner wrote.
    ASSERT_EQ(new_handle & 0xFFFF, 0u);
    EXPECT_EQ(LockRenderSlotForRead(guest(), table, new_handle), 0u) << "nothing written by the new owner";
}

TEST_F(RenderSlotTableTest, WritingMarksOnlyTheCurrentWriteBank) {
    const uint32_t handle = AllocateRenderSlot(guest(), table, 4);
    AdvanceWriteBank(guest(), table);  // write bank 1, read bank 0
    WriteSlot(guest(), handle, 5);
    EXPECT_EQ(table->written[0][0], 0);
    EXPECT_EQ(table->written[1][0], 1);
    EXPECT_EQ(table->written[2][0], 0);
    EXPECT_EQ(LockRenderSlotForRead(guest(), table, handle), 0u) << "the read bank was not written";
    AdvanceWriteBank(guest(), table);  // bank 1 is finished
    EXPECT_EQ(table->written[1][0], 1) << "finishing a bank keeps its flags";
    // The read bank can move from 0 to 1 only because the writer has gone on to bank 2. With the
    // writer still in bank 1 this call would block the test's only thread.
    AdvanceReadBank(guest(), table);
    const uint32_t buffer = LockRenderSlotForRead(guest(), table, handle);
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(Load32(buffer), 5u);
    UnlockRenderSlotRead(guest(), table, handle);
}

TEST_F(RenderSlotTableTest, TwoReadLocksGiveState0x201AndBothMustBeGivenBack) {
    const uint32_t handle = AllocateRenderSlot(guest(), table, 4);
    WriteSlot(guest(), handle, 9);
    const uint32_t a = LockRenderSlotForRead(guest(), table, handle);
    const uint32_t b = LockRenderSlotForRead(guest(), table, handle);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Load32(a), 9u);
    // Read locks are shared and counted above the low byte of the state: two holders give 0x200 on
    // top of the 1 of an allocated slot. Each successful lock therefore needs its own unlock.
    EXPECT_EQ(State(handle), 0x201u);
    EXPECT_EQ(uint32_t(table->read_lock_count), 2u);
    UnlockRenderSlotRead(guest(), table, handle);
    UnlockRenderSlotRead(guest(), table, handle);
    EXPECT_EQ(State(handle), kRenderSlotAllocated);
    EXPECT_EQ(uint32_t(table->read_lock_count), 0u);
}

TEST_F(RenderSlotTableTest, MisusedLocksAreReportedAndChangeNothing) {
    const uint32_t handle = AllocateRenderSlot(guest(), table, 4);
    // Same slot index with a generation one ahead, 0x88020000 against the live 0x88010000, so only
    // the generation check can refuse it.
    const uint32_t stale = handle + 0x00010000;
    struct Case {
        const char* what;
        void (*misuse)(Guest&, RenderSlotTablePtr, uint32_t handle, uint32_t stale);
    };
    const Case cases[] = {
        {"write unlock without a write lock",
         [](Guest& g, RenderSlotTablePtr t, uint32_t h, uint32_t) { UnlockRenderSlotWrite(g, t, h); }},
        {"read unlock without a read lock",
         [](Guest& g, RenderSlotTablePtr t, uint32_t h, uint32_t) { UnlockRenderSlotRead(g, t, h); }},
        {"write unlock with a stale handle",
         [](Guest& g, RenderSlotTablePtr t, uint32_t, uint32_t s) { UnlockRenderSlotWrite(g, t, s); }},
        {"release with a stale handle",
         [](Guest& g, RenderSlotTablePtr t, uint32_t, uint32_t s) { ReleaseRenderSlot(g, t, s); }},
        {"release of no slot", [](Guest& g, RenderSlotTablePtr t, uint32_t,
                                  uint32_t) { ReleaseRenderSlot(g, t, kNoRenderSlotHandle); }},
    };
    for (const Case& c : cases) {
        // A new snapshot for each case keeps a change made by one misuse from being blamed on the
        // next.
        const auto before = TableBytes();
        ClearReports();
        c.misuse(guest(), table, handle, stale);
        EXPECT_EQ(ReportCount(), 1u) << c.what;
        EXPECT_TRUE(TableBytes() == before) << c.what;
    }
    // The slot must be write-locked before the snapshot, so that the comparison shows what the
    // refused second lock did and not what the first one changed.
    ASSERT_NE(LockRenderSlotForWrite(guest(), table, handle), 0u);
    const auto before = TableBytes();
    ClearReports();
    EXPECT_EQ(LockRenderSlotForWrite(guest(), table, handle), 0u) << "already write-locked";
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(TableBytes() == before);
    UnlockRenderSlotWrite(guest(), table, handle);
}

TEST_F(RenderSlotTableTest, FullTableAllocationGivesMinusOneAndLeavesEveryByte) {
    // Slots are handed out lowest index first, and the loop leaves none free. The ASSERT stops the
    // test at the first allocation that does not follow this order.
    for (uint32_t i = 0; i < kRenderSlotCount; ++i)
        ASSERT_EQ(AllocateRenderSlot(guest(), table, 4) & 0xFFFF, i);
    const auto before = TableBytes();
    ClearReports();
    EXPECT_EQ(AllocateRenderSlot(guest(), table, 4), kNoRenderSlotHandle);
    EXPECT_EQ(AllocateManagerRenderSlot(guest(), table), kNoRenderSlotHandle);
    EXPECT_EQ(AllocateImpostorGridSlot(guest(), table), kNoRenderSlotHandle);
    EXPECT_EQ(ReportCount(), 3u) << "each search reports the full table";
    EXPECT_TRUE(TableBytes() == before);
}

TEST_F(RenderSlotTableTest, EachClassAllocatorGivesBuffersOfItsRecordSize) {
    struct Case {
        uint32_t (*allocate)(Guest&, RenderSlotTablePtr);
        uint32_t size;
    };
    const Case cases[] = {
        {AllocateManagerRenderSlot, 156},  {AllocateUiFrameHookSlot, 1},
        {AllocateColoredQuadSlot, 156},    {AllocateArenaModelSlot, 44},
        {AllocateCompositeSceneSlot, 260}, {AllocateImpostorGridSlot, 20480},
        {AllocateSceneModelSlot, 6936},    {AllocateScreenFilterSlot, 12},
        {AllocateBlendedModelSlot, 408},   {AllocateTexturedBandSlot, 56},
    };
    uint32_t index = 0;
    for (const Case& c : cases) {
        const uint32_t handle = c.allocate(guest(), table);
        // In a fresh table the n-th allocation takes slot n - 1 at generation 1, so the fifth row,
        // size 260, must come back as 0x88010004.
        EXPECT_EQ(handle, 0x88010000u | index) << c.size;
        EXPECT_EQ(uint32_t(table->sizes[index]), c.size);
        ++index;
    }
    EXPECT_EQ(uint32_t(table->used_count), index);
    DestroyRenderSlotTable(guest(), table);
    for (uint32_t i = 0; i < index; ++i) EXPECT_EQ(uint32_t(table->buffers[2][i]), 0u);
}

// The main thread and the render thread, for real: each pass stamps its number
// into the slot; each frame reads what the last finished pass wrote.
TEST_F(RenderSlotTableTest, EveryPassIsReadOnceInOrderAndTheWriterStaysWithinTwoPasses) {
    const uint32_t handle = AllocateRenderSlot(guest(), table, 4);
    constexpr uint32_t kPasses = 200;
    std::atomic<uint32_t> finished{0};
    std::vector<uint32_t> read;
    uint32_t most_ahead = 0;

    std::thread writer = GuestThread([&](Guest& g) {
        for (uint32_t pass = 1; pass <= kPasses + 1; ++pass) {
            // Advancing comes before writing, so pass 1 goes into bank 1 and not into bank 0,
            // where the reader starts.
            AdvanceWriteBank(g, table);
            if (pass > kPasses) break;  // moving on finishes the last pass
            WriteSlot(g, handle, pass);
            finished.store(pass);
        }
    });
    std::thread reader = GuestThread([&](Guest& g) {
        while (read.empty() || read.back() < kPasses) {
            AdvanceReadBank(g, table);
            const uint32_t buffer = LockRenderSlotForRead(g, table, handle);
            // No lock is held after a null result, so the loop goes round without an unlock, which
            // would be reported.
            if (!buffer) continue;  // a bank no pass wrote (start-up)
            // A pass is finished before its bank can be read, so finished is at least pass and the
            // unsigned difference cannot wrap. With the reader on pass 1 in bank 1, passes 2 and 3
            // can fill banks 2 and 0; pass 4 needs bank 1 and waits, so the lead is at most 3 - 1
            // = 2.
            const uint32_t pass = Load32(buffer);
            // While this bank is read the writer cannot start a third pass past it.
            most_ahead = std::max(most_ahead, finished.load() - pass);
            read.push_back(pass);
            UnlockRenderSlotRead(g, table, handle);
        }
    });
    writer.join();
    reader.join();

    ASSERT_EQ(read.size(), kPasses);
    // Exactly 200 entries, each i + 1, rule out a skipped pass as well as one read twice.
    for (uint32_t i = 0; i < kPasses; ++i) ASSERT_EQ(read[i], i + 1);
    EXPECT_LE(most_ahead, 2u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RenderSlotTableTest, WriterBlocksTwoPassesAheadOfAStalledReaderUntilQuit) {
    std::atomic<uint32_t> passes{0};
    test::BlockingPoint third_pass;
    std::thread writer = GuestThread([&](Guest& g) {
        for (uint32_t pass = 0; pass < 10; ++pass) {
            if (pass == 2) third_pass.Reach();
            AdvanceWriteBank(g, table);
            passes.store(pass + 1);
        }
    });
    // The two passes the writer may finish, then the third, which must block
    // (a loaded machine can start the thread late).
    EXPECT_TRUE(test::WaitUntil([&] { return passes.load() >= 2; }, 20s));
    EXPECT_TRUE(third_pass.WaitBlocked());
    EXPECT_EQ(passes.load(), 2u) << "banks 1 and 2 finished, bank 0 is the reader's";
    EXPECT_EQ(uint32_t(table->write_bank), 2u);
    // Nothing moves the read bank in this test, so only the quit request can free the writer;
    // without it the join would hang.
    RequestQuit(guest());
    writer.join();
    EXPECT_EQ(passes.load(), 10u) << "every further advance returns at once";
    EXPECT_EQ(uint32_t(table->write_bank), 2u) << "and changes nothing";
}

TEST_F(RenderSlotTableTest, ReaderThatCaughtUpWaitsUntilQuit) {
    AdvanceWriteBank(guest(), table);  // write 1, read 0: the reader has nothing finished to read
    std::atomic<bool> returned{false};
    test::BlockingPoint reading;
    std::thread reader = GuestThread([&](Guest& g) {
        reading.Reach();
        AdvanceReadBank(g, table);
        returned = true;
    });
    EXPECT_TRUE(reading.WaitBlocked());
    EXPECT_FALSE(returned.load());
    RequestQuit(guest());
    reader.join();
    // The wait was ended by quitting, not by a finished bank, so the read bank must stay where it
    // was.
    EXPECT_EQ(uint32_t(table->read_bank), 0u);
}

TEST_F(RenderSlotTableTest, ReleaseWaitsForTheReadersUnlock) {
    const uint32_t handle = AllocateRenderSlot(guest(), table, 4);
    WriteSlot(guest(), handle, 3);
    std::atomic<bool> locked{false};
    std::atomic<bool> unlock{false};
    std::thread reader = GuestThread([&](Guest& g) {
        // A failure here leaves only the lambda; locked then stays false and the main thread's 20
        // s wait fails.
        ASSERT_NE(LockRenderSlotForRead(g, table, handle), 0u);
        locked = true;
        EXPECT_TRUE(test::WaitUntil([&] { return unlock.load(); }, 60s));
        UnlockRenderSlotRead(g, table, handle);
    });
    EXPECT_TRUE(test::WaitUntil([&] { return locked.load(); }, 20s));
    std::atomic<bool> released{false};
    test::BlockingPoint releasing;
    // The release blocks, so it needs a thread of its own while the main thread stays free to look
    // at the buffers and then let the reader go.
    std::thread releaser = GuestThread([&](Guest& g) {
        releasing.Reach();
        ReleaseRenderSlot(g, table, handle);
        released = true;
    });
    EXPECT_TRUE(releasing.WaitBlocked());
    EXPECT_FALSE(released.load());
    EXPECT_NE(uint32_t(table->buffers[0][0]), 0u) << "buffers kept while the reader holds one";
    unlock = true;
    reader.join();
    releaser.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(State(handle), 0u);
    EXPECT_EQ(uint32_t(table->buffers[0][0]), 0u);
}

}  // namespace
