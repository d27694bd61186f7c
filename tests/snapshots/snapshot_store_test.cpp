/*
 * Covers the life of a snapshot store: construction, registration of blocks and record fields,
 * allocation of frame storage, and release. A registered block gets an entry with its address,
 * size and offset in the image, and total_size grows by its size; a refused block is counted in
 * dropped_blocks and its bytes are left alone. Allocating the frames fixes the image size, so
 * registration has to come before it. Modes 2 and 3 also keep label copies and frame storage. Some
 * tests use up the entry table or the heap to see what the store still does then.
 */
#include "generated/default/snapshots/snapshot_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/memory/guest_text.h"
#include "tests/snapshots/snapshot_fixture.h"

namespace {

using namespace title;
using title::ReportKind;

class SnapshotStoreTest : public test::SnapshotFixture {
  protected:
    // Gives a reference into guest memory, with no check of k against entry_count.
    SnapshotBlockEntry& Entry(GuestPtr<MatchSnapshotStore> store, int k) {
        return GuestPtr<SnapshotBlockEntry>(store->entries.get())[uint32_t(k)];
    }
    std::string EntryLabel(GuestPtr<MatchSnapshotStore> store, int k) {
        uint32_t label = Entry(store, k).label;
        return label ? tern::memory::ReadGuestString(label, 1024) : std::string("(none)");
    }
};

TEST_F(SnapshotStoreTest, ConstructionClearsTheStoreAndTheModeDecidesActivity) {
    for (int32_t mode : {0, 1, 2, 3, 7, -1}) {
        auto store = New<MatchSnapshotStore>();
        // Filled with 0xCD first, so a count, size or frame pointer that the constructor skipped
        // would fail the checks below.
        std::memset(store.get(), 0xCD, sizeof(MatchSnapshotStore));
        EXPECT_EQ(ConstructMatchSnapshotStore(guest(), store, mode), store);
        EXPECT_EQ(store->mode, mode);
        EXPECT_EQ(store->total_size, 0u);
        EXPECT_EQ(store->entry_count, 0);
        EXPECT_EQ(store->recorded_frame_count, 0);
        EXPECT_EQ(store->restore_pending, 0);
        EXPECT_EQ(store->frame_data, 0u);
        EXPECT_EQ(store->frame_sums, 0u);
        EXPECT_EQ(store->frame_pointers, 0u);
        EXPECT_NE(store->entries, 0u);
        EXPECT_NE(store->input_frames, 0u);
        EXPECT_EQ(IsSnapshotStoreActive(guest(), store), mode != 0 ? 1u : 0u) << mode;
        ReleaseSnapshotStore(guest(), store);
    }
}

TEST_F(SnapshotStoreTest, EntriesFollowEachOtherInRegistrationOrderAndAreCleared) {
    auto store = MakeStore(0);
    uint32_t first = Alloc(100);
    uint32_t record = Alloc(8);
    std::memset(GuestToHost(record), 0x5A, 8);
    RegisterSnapshotBlock(guest(), store, first, 100, nullptr);
    RegisterRecord(store, record, "rec", {{"a", 0, 4}, {"b", 4, 2}}, 8);

    ASSERT_EQ(store->entry_count, 3);
    // Image offsets are running sums of the sizes: 100, then 100 + 4, and 104 + 2 gives the total
    // of 106.
    EXPECT_EQ(Entry(store, 1).offset, 100u);
    EXPECT_EQ(Entry(store, 1).address, record);
    EXPECT_EQ(Entry(store, 1).size, 4u);
    EXPECT_EQ(Entry(store, 2).offset, 104u);
    EXPECT_EQ(Entry(store, 2).address, record + 4);
    EXPECT_EQ(store->total_size, 106u);
    EXPECT_EQ(SaveMatchSnapshot(guest(), store, 0), 106u);
    EXPECT_EQ(Bytes(record, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x5A, 0x5A}))
        << "registered fields are cleared, the bytes after them are not";
    // The 2 bytes between the end of b and the declared size of 8 are too few for a warning.
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SnapshotStoreTest, GapWarnings) {
    struct Case {
        const char* what;
        std::vector<test::FieldRow> rows;
        uint32_t declared;
        // Expected reports. A gap of 4 bytes or more gives one, measured from the end of the rows
        // so far, disabled ones included, to the next row or to the declared size. In the tail
        // cases 7 - 4 = 3 passes and 8 - 4 = 4 warns.
        size_t warnings;
    } cases[] = {
        {"disabled row covers 0-7", {{"pad", 0, 8, false}, {"x", 8, 4}}, 12, 0},
        {"no row for 0-7", {{"x", 8, 4}}, 12, 1},
        {"3 bytes of alignment", {{"a", 0, 1}, {"b", 4, 4}}, 8, 0},
        {"4 bytes missing", {{"a", 0, 4}, {"b", 8, 4}}, 12, 1},
        {"overlap", {{"a", 0, 8}, {"b", 4, 4}}, 8, 0},
        {"disabled row moves the end", {{"a", 0, 4}, {"off", 4, 12, false}, {"b", 16, 4}}, 20, 0},
        {"tail of 3", {{"a", 0, 4}}, 7, 0},
        {"tail of 4", {{"a", 0, 4}}, 8, 1},
    };
    for (const Case& c : cases) {
        ClearReports();
        auto store = MakeStore(0);
        RegisterRecord(store, Alloc(32), "rec", c.rows, c.declared);
        EXPECT_EQ(ReportTexts(ReportKind::AssertMsgValue).size(), c.warnings) << c.what;
    }
    ClearReports();
    auto store = MakeStore(0);
    // Offset 8 leaves 8 bytes before x, and its end at 12 leaves 4 before the declared 16, so one
    // record gives two warnings, the gap first.
    RegisterRecord(store, Alloc(32), "ball", {{"x", 8, 4}}, 16);
    auto texts = ReportTexts(ReportKind::AssertMsgValue);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("ball"), std::string::npos);
    EXPECT_NE(texts[0].find("x"), std::string::npos);
    EXPECT_NE(texts[1].find("ball"), std::string::npos);
}

TEST_F(SnapshotStoreTest, LabelsAreOwnCopiesInVerifyingModesOnly) {
    for (int32_t mode : {0, 1, 2, 3}) {
        auto store = MakeStore(mode);
        RegisterRecord(store, Alloc(8), "slot3", {{"speed", 0, 4}, {"off", 4, 4, false}}, 8);
        uint32_t label = GuestText("caller");
        RegisterSnapshotBlock(guest(), store, Alloc(4), 4, label);
        const bool kept = mode == 2 || mode == 3;
        EXPECT_EQ(EntryLabel(store, 0), kept ? "slot3.speed" : "(none)") << mode;
        // The caller's text is overwritten after registration; a store that kept the address
        // instead of a copy would now show the new text. Entry 1 is the caller's block, since the
        // disabled field takes no entry.
        tern::memory::WriteGuestString(label, "later", 6);
        EXPECT_EQ(EntryLabel(store, 1), kept ? "caller" : "(none)") << mode;
    }
}

TEST_F(SnapshotStoreTest, LongLabelsAreCutToTheLabelBuffer) {
    auto store = MakeStore(2);
    const std::string record_label(300, 'r');
    RegisterRecord(store, Alloc(4), record_label, {{std::string(300, 'f'), 0, 4}}, 4);
    const std::string label = EntryLabel(store, 0);
    // The full label would be 300 + 1 + 300 characters. The cut falls inside the record label and
    // leaves room for the terminator, so neither the dot nor the field name remains.
    EXPECT_EQ(label.size(), kSnapshotLabelBufferSize - 1);
    EXPECT_EQ(label, std::string(kSnapshotLabelBufferSize - 1, 'r'));
}

TEST_F(SnapshotStoreTest, TheBlockAfterAFullTableOnlyWarnsAndIsCounted) {
    auto store = MakeStore(0);
    uint32_t bytes = Alloc(kSnapshotEntryCapacity + 1);
    for (int i = 0; i < kSnapshotEntryCapacity; ++i)
        RegisterSnapshotBlock(guest(), store, bytes + i, 1, nullptr);
    EXPECT_EQ(ReportCount(), 0u);
    Store8(bytes + kSnapshotEntryCapacity, 0x77);
    // One block more than the table holds: it takes no entry and adds nothing to total_size, so
    // the image size still matches the entries.
    RegisterSnapshotBlock(guest(), store, bytes + kSnapshotEntryCapacity, 1, nullptr);
    EXPECT_EQ(store->entry_count, kSnapshotEntryCapacity);
    EXPECT_EQ(store->total_size, uint32_t(kSnapshotEntryCapacity));
    EXPECT_EQ(Load8(bytes + kSnapshotEntryCapacity), 0x77) << "a block not registered is not cleared";
    EXPECT_EQ(ReportTexts(ReportKind::AssertMsgValue).size(), 1u);
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).dropped_blocks, 1u);
}

// The frames and the match's buffers are sized when the frames are allocated:
// a block that came later would make every recorded image run into the next.
TEST_F(SnapshotStoreTest, ABlockRegisteredAfterTheFramesIsRefusedAndCounted) {
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        auto store = MakeStore(mode);
        const uint32_t early = Alloc(24);
        std::memset(GuestToHost(early), 0x11, 24);
        RegisterSnapshotBlock(guest(), store, early, 24, nullptr);
        // This closes registration in mode 0 too, where no frame storage is allocated.
        AllocateSnapshotFrames(guest(), store);
        const uint32_t late = Alloc(8);
        std::memset(GuestToHost(late), 0x77, 8);
        RegisterSnapshotBlock(guest(), store, late, 8, nullptr);
        EXPECT_EQ(store->entry_count, 1);
        EXPECT_EQ(store->total_size, 24u);
        EXPECT_EQ(SaveMatchSnapshot(guest(), store, 0), 24u);
        EXPECT_EQ(Load8(late), 0x77) << "a block not registered is not cleared";
        EXPECT_EQ(GetSnapshotStoreDiagnostics(store).dropped_blocks, 1u);
        if (mode != 2) continue;
        const uint32_t frame = Alloc(kMatchInputFrameSize);
        std::memset(GuestToHost(late), 0x77, 8);
        Store8(early, 0x22);
        RecordStateFrame(guest(), store, frame);
        // frame_pointers holds 4-byte addresses, so this is the image of frame 1, 24 bytes after
        // frame 0. It has not been recorded and must still be zero; a 32-byte image including the
        // late block would have put 0x77 into its first 8 bytes.
        const uint32_t image1 = Load32(store->frame_pointers + 4);
        EXPECT_EQ(Bytes(image1, 24), std::vector<uint8_t>(24, 0)) << "frame 0 ran into frame 1";
        EXPECT_EQ(Load8(Load32(store->frame_pointers)), 0x22);
    }
}

TEST_F(SnapshotStoreTest, FrameStorageInVerifyingModesOnly) {
    for (int32_t mode : {0, 1, 2, 3}) {
        auto store = MakeStore(mode);
        RegisterSnapshotBlock(guest(), store, Alloc(24), 24, nullptr);
        AllocateSnapshotFrames(guest(), store);
        if (mode == 2 || mode == 3) {
            ASSERT_NE(store->frame_data, 0u);
            EXPECT_NE(store->frame_sums, 0u);
            for (uint32_t k : {0u, 1u, 999u}) {
                // Images lie back to back, so frame 999 starts 24 * 999 = 23976 bytes in.
                EXPECT_EQ(Load32(store->frame_pointers + 4 * k), store->frame_data + 24 * k);
            }
        } else {
            EXPECT_EQ(store->frame_data, 0u);
            EXPECT_EQ(store->frame_sums, 0u);
            EXPECT_EQ(store->frame_pointers, 0u);
        }
    }
}

// A store whose frames do not fit the heap records and replays nothing.
TEST_F(SnapshotStoreTest, FramesThatCannotBeAllocatedTurnTheReplayOff) {
    auto store = MakeStore(2);
    const uint32_t size = 128 * 1024;  // 1000 frames of it exceed the test heap
    uint32_t block = Alloc(size);
    RegisterSnapshotBlock(guest(), store, block, size, nullptr);
    AllocateSnapshotFrames(guest(), store);
    // The three pointers stand or fall together: after a failure all of them read 0, and the
    // recording and the restore request below leave the store unchanged.
    EXPECT_EQ(store->frame_data, 0u);
    EXPECT_EQ(store->frame_sums, 0u);
    EXPECT_EQ(store->frame_pointers, 0u);

    uint32_t input = Alloc(kMatchInputFrameSize);
    RecordStateFrame(guest(), store, input);
    EXPECT_EQ(store->recorded_frame_count, 0);
    EXPECT_EQ(RequestSnapshotRestore(guest(), store), 0u);
    EXPECT_EQ(store->restore_pending, 0);
    VerifyReplayFrame(guest(), store);
    // The rollback snapshot does not need the frames.
    uint32_t image = Alloc(size);
    Store8(block + 5, 9);
    EXPECT_EQ(SaveMatchSnapshot(guest(), store, image), size);
    EXPECT_EQ(Load8(image + 5), 9);
}

TEST_F(SnapshotStoreTest, AStoreWithoutItsTablesRegistersAndRecordsNothing) {
    auto store = New<MatchSnapshotStore>();
    // Allocated before the heap is used up, along with the store, since both are needed
    // afterwards.
    uint32_t word = GuestText("abc");
    // Use up the heap so that the constructor's allocations fail.
    while (Alloc(1 << 20) != 0) {
    }
    // Smaller requests take what the 1 MiB ones left over.
    while (Alloc(64) != 0) {
    }
    ConstructMatchSnapshotStore(guest(), store, 2);
    EXPECT_EQ(store->entries, 0u);
    EXPECT_EQ(store->input_frames, 0u);
    RegisterSnapshotBlock(guest(), store, word, 4, nullptr);
    EXPECT_EQ(store->entry_count, 0);
    // A refused block is not cleared, so the text keeps its first letter.
    EXPECT_EQ(Load8(word), 'a');
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).dropped_blocks, 1u);
    AllocateSnapshotFrames(guest(), store);
    EXPECT_EQ(SaveMatchSnapshot(guest(), store, word), 0u);
    RecordStateFrame(guest(), store, word);
    EXPECT_EQ(store->recorded_frame_count, 0);
    EXPECT_EQ(RequestSnapshotRestore(guest(), store), 0u);
    ReleaseSnapshotStore(guest(), store);
}

TEST_F(SnapshotStoreTest, GuestCallersReachTheStoreThroughItsEntries) {
    auto store = New<MatchSnapshotStore>();
    // These calls go by guest address and have to give what the host functions give. The order is
    // fixed: construct, register, then allocate the frames.
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x8209ec78, store, 3), store.address());
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x8209ec68, store), 1u);
    uint32_t record = Alloc(8);
    CallGuest(guest(), 0x8209e5e8, store, record, GuestText("r"), FieldTable({{"a", 0, 8}}), 1, 8u);
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x8209e920, store, 0u), 8u);
    CallGuest(guest(), 0x8209e878, store);
    EXPECT_NE(store->frame_data, 0u);
    CallGuest(guest(), 0x8209edb8, store);
}

}  // namespace
