/*
 * Exercises saving, restoring, recording and replaying of registered guest memory. A save packs
 * the enabled fields into one image in registration order, and a restore copies them back to their
 * live addresses. In modes 2 and 3 each recorded frame keeps an input frame, an image and a byte
 * sum; after a restore request, NextRecordedInputFrame hands out the inputs in order and
 * VerifyReplayFrame compares the live state with the frame last handed out. That comparison looks
 * at the sums first and goes into single bytes only when they differ. Tests write the live bytes
 * after registering, because registration clears them.
 */
#include "generated/default/snapshots/snapshot_replay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/snapshots/snapshot_fixture.h"

namespace {

using namespace title;
using title::ReportKind;

class SnapshotReplayTest : public test::SnapshotFixture {
  protected:
    // A 16-byte record: a word, a disabled word, a 2-byte field, 2 free bytes, a word.
    uint32_t record = Alloc(16);
    // A second record holding one 12-byte vector.
    uint32_t vector_record = Alloc(12);

    // Frames are allocated last because the store takes no further blocks afterwards. The image is
    // 22 bytes: a, b and c give 4 + 2 + 4 and the vector 12.
    GuestPtr<MatchSnapshotStore> StoreWithRecords(int32_t mode) {
        auto store = MakeStore(mode);
        RegisterRecord(store, record, "rec", {{"a", 0, 4}, {"live", 4, 4, false}, {"b", 8, 2}, {"c", 12, 4}},
                       16);
        RegisterRecord(store, vector_record, "ball", {{"pos", 0, 12}}, 12);
        AllocateSnapshotFrames(guest(), store);
        return store;
    }
    void Fill(uint32_t address, uint32_t size, uint8_t first) {
        for (uint32_t i = 0; i < size; ++i) Store8(address + i, uint8_t(first + i));
    }
    // Runs the verification of one replayed frame whose recorded state was `recorded`.
    void RecordThenVerify(GuestPtr<MatchSnapshotStore> store) {
        // Two frames hold the same state. After the request, frame 0 is the one handed out, and
        // the caller then changes live bytes and calls VerifyReplayFrame itself. The store has to
        // be in mode 2 or 3, since modes 0 and 1 refuse the request.
        RecordStateFrame(guest(), store, Alloc(kMatchInputFrameSize));
        RecordStateFrame(guest(), store, Alloc(kMatchInputFrameSize));
        ASSERT_EQ(RequestSnapshotRestore(guest(), store), 1u);
        NextRecordedInputFrame(guest(), store);
    }
};

TEST_F(SnapshotReplayTest, SaveScribbleRestoreGivesBackEveryRegisteredByte) {
    auto store = StoreWithRecords(0);
    Fill(record, 16, 0x10);
    Fill(vector_record, 12, 0x40);
    const auto before = Bytes(record, 16);
    const auto before_vector = Bytes(vector_record, 12);

    // Address 0 asks only for the size, so the caller can allocate the image first.
    const uint32_t total = SaveMatchSnapshot(guest(), store, 0);
    EXPECT_EQ(total, 4u + 2 + 4 + 12);
    uint32_t image = Alloc(total + 4);
    Store32(image + total, 0xA5A5A5A5);
    EXPECT_EQ(SaveMatchSnapshot(guest(), store, image), total);
    EXPECT_EQ(Load32(image + total), 0xA5A5A5A5u) << "nothing past the image";
    EXPECT_EQ(Load32(image), 0x10111213u);
    // The image is packed: b, at offset 8 of the record, follows a at once, and its bytes are 0x10
    // + 8 and 0x10 + 9.
    EXPECT_EQ(Load16(image + 4), 0x1819u) << "the disabled field is not in the image";
    EXPECT_EQ(CaptureSnapshotFrame(guest(), store, 0), total);

    std::memset(GuestToHost(record), 0xEE, 16);
    std::memset(GuestToHost(vector_record), 0xEE, 12);
    RestoreMatchSnapshot(guest(), store, image);
    auto after = Bytes(record, 16);
    for (int i : {0, 1, 2, 3, 8, 9, 12, 13, 14, 15}) EXPECT_EQ(after[i], before[i]) << i;
    for (int i : {4, 5, 6, 7, 10, 11}) EXPECT_EQ(after[i], 0xEE) << "unregistered byte " << i << " untouched";
    EXPECT_EQ(Bytes(vector_record, 12), before_vector);

    RestoreMatchSnapshot(guest(), store, 0);
    EXPECT_EQ(Bytes(vector_record, 12), before_vector);
}

// Blocks go into the image in table order even where the table is not in
// address order, and a block registered after a save is in the next one.
TEST_F(SnapshotReplayTest, TheImageFollowsRegistrationOrder) {
    auto store = MakeStore(0);
    uint32_t r = Alloc(12);
    RegisterRecord(store, r, "r", {{"second", 4, 4}, {"first", 0, 4}, {"third", 8, 4}}, 12);
    // Written only now, since registering the fields cleared them. The table lists offset 4 first,
    // so the image holds 2, 1, 3.
    Store32(r, 1);
    Store32(r + 4, 2);
    Store32(r + 8, 3);
    uint32_t image = Alloc(16);
    ASSERT_EQ(SaveMatchSnapshot(guest(), store, image), 12u);
    EXPECT_EQ(Load32(image), 2u);
    EXPECT_EQ(Load32(image + 4), 1u);
    EXPECT_EQ(Load32(image + 8), 3u);

    uint32_t extra = Alloc(4);
    RegisterSnapshotBlock(guest(), store, extra, 4, nullptr);
    Store32(extra, 4);
    ASSERT_EQ(SaveMatchSnapshot(guest(), store, image), 16u);
    EXPECT_EQ(Load32(image + 12), 4u);
    std::memset(GuestToHost(r), 0, 12);
    RestoreMatchSnapshot(guest(), store, image);
    EXPECT_EQ(Load32(r), 1u);
    EXPECT_EQ(Load32(r + 4), 2u);
}

// Blocks that share live bytes are restored in table order: the later one wins.
TEST_F(SnapshotReplayTest, OverlappingBlocksRestoreInTableOrder) {
    auto store = MakeStore(0);
    uint32_t r = Alloc(40);
    RegisterRecord(store, r, "r", {{"whole", 0, 40}, {"tail", 36, 4}, {"b", 1, 1}}, 40);
    uint32_t image = Alloc(45);
    ASSERT_EQ(SaveMatchSnapshot(guest(), store, image), 45u);
    // Image bytes count from 1: the whole record takes 1 to 40, the tail 41 to 44 and b the last,
    // 45. Restoring in table order leaves 45 at offset 1 in place of 2, and 0x29 to 0x2C at the
    // end in place of 37 to 40.
    for (uint32_t i = 0; i < 45; ++i) Store8(image + i, uint8_t(i + 1));
    RestoreMatchSnapshot(guest(), store, image);
    EXPECT_EQ(Load8(r), 1);
    EXPECT_EQ(Load8(r + 1), 45) << "the one-byte block comes last";
    EXPECT_EQ(Load8(r + 35), 36);
    EXPECT_EQ(Load32(r + 36), 0x29'2A'2B'2Cu) << "the tail block, not the whole record's bytes";
}

// Runs of every length from 1 to 70 bytes between left-out fields copy exactly
// their bytes.
TEST_F(SnapshotReplayTest, RunsOfEveryLengthCopyExactlyTheirBytes) {
    auto store = MakeStore(0);
    std::vector<test::FieldRow> rows;
    uint32_t offset = 0;
    for (uint32_t n = 1; n <= 70; ++n) {
        rows.push_back({"f" + std::to_string(n), offset, n});
        rows.push_back({"gap" + std::to_string(n), offset + n, 1, false});
        offset += n + 1;
    }
    uint32_t r = Alloc(offset);
    RegisterRecord(store, r, "r", rows, offset);
    const uint32_t total = SaveMatchSnapshot(guest(), store, 0);
    ASSERT_EQ(total, 70u * 71 / 2);
    Fill(r, offset, 1);
    const auto live = Bytes(r, offset);
    uint32_t image = Alloc(total);
    SaveMatchSnapshot(guest(), store, image);
    // With the record zeroed, a restore that wrote past the end of a run would show as a nonzero
    // gap byte.
    std::memset(GuestToHost(r), 0, offset);
    RestoreMatchSnapshot(guest(), store, image);
    const auto after = Bytes(r, offset);
    for (size_t i = 0, row = 0; i < rows.size(); ++i) {
        for (uint32_t b = 0; b < rows[i].size; ++b) {
            const uint32_t at = rows[i].offset + b;
            EXPECT_EQ(after[at], rows[i].enabled ? live[at] : 0) << rows[i].name << " byte " << b;
        }
        row += rows[i].enabled;
    }
}

TEST_F(SnapshotReplayTest, TheSumTakesBytesAsSigned) {
    auto store = StoreWithRecords(0);
    EXPECT_EQ(SumSnapshotBytes(guest(), store), 0u);
    Store8(record + 4, 0x40);  // disabled: not summed
    Store8(record + 2, 0x01);
    EXPECT_EQ(int32_t(SumSnapshotBytes(guest(), store)), 1);
    // Bytes are summed as signed values: 0x81 counts as -127, and the 0xFF below takes one more
    // off, giving -128. The total comes back unsigned, so the test casts it.
    Store8(record + 2, 0x81);
    EXPECT_EQ(int32_t(SumSnapshotBytes(guest(), store)), -127);
    Store8(vector_record + 11, 0xFF);
    EXPECT_EQ(int32_t(SumSnapshotBytes(guest(), store)), -128);
}

TEST_F(SnapshotReplayTest, AByteThatDiffersGivesOneByteLine) {
    auto store = StoreWithRecords(2);
    Store8(record + 9, 0x01);
    RecordThenVerify(store);
    // The field b starts at record offset 8, so offset 9 is its byte 1. The sum moves from 1 to
    // -127, which opens the byte comparison, and the report prints both bytes as signed.
    Store8(record + 9, 0x81);
    VerifyReplayFrame(guest(), store);
    auto lines = ReportTexts(ReportKind::DebugPrintf);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Replay differs: rec.b byte 1 recorded 1 live -127\n");
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).mismatched_frames, 1u);
}

TEST_F(SnapshotReplayTest, AVectorWhoseFirstByteDiffersGivesTheVectorLineAndByteLines) {
    auto store = StoreWithRecords(2);
    StoreF32(vector_record, 1.0f);
    StoreF32(vector_record + 4, 2.0f);
    StoreF32(vector_record + 8, 3.0f);
    RecordThenVerify(store);
    StoreF32(vector_record, -1.0f);  // first byte 0x3F becomes 0xBF
    // The vector line stands in for the line of byte 0, so byte 11 gives the second and last line.
    // It is the lowest byte of 3.0, a change too small to show in the six printed decimals.
    Store8(vector_record + 11, 1);
    VerifyReplayFrame(guest(), store);
    auto lines = ReportTexts(ReportKind::DebugPrintf);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Replay differs: ball.pos recorded (1.000000 2.000000 3.000000) live (-1.000000 2.000000 "
              "3.000000)\n");
    EXPECT_EQ(lines[1], "Replay differs: ball.pos byte 11 recorded 0 live 1\n");

    // Differences after the first byte only: byte lines, no vector line.
    ClearReports();
    StoreF32(vector_record, 1.0f);
    VerifyReplayFrame(guest(), store);
    lines = ReportTexts(ReportKind::DebugPrintf);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Replay differs: ball.pos byte 11 recorded 0 live 1\n");
}

TEST_F(SnapshotReplayTest, DifferencesThatCancelInTheSumPassUnreported) {
    auto store = StoreWithRecords(2);
    Store8(record, 5);
    Store8(record + 12, 5);
    RecordThenVerify(store);
    // Both states add up to 10, 5 + 5 and 6 + 4, so the sums agree and the bytes are not compared.
    // The frame does not count as mismatched either.
    Store8(record, 6);
    Store8(record + 12, 4);
    VerifyReplayFrame(guest(), store);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).mismatched_frames, 0u);
}

TEST_F(SnapshotReplayTest, AReplayOf100FramesHandsOutFrames0To98) {
    auto store = StoreWithRecords(2);
    uint32_t input = Alloc(kMatchInputFrameSize);
    for (uint32_t k = 0; k < 100; ++k) {
        // The input word and the record byte both carry the frame number, so an input, image or
        // sum stored under the wrong index shows.
        Store32(input, k);
        Store8(record, uint8_t(k));
        RecordStateFrame(guest(), store, input);
    }
    ASSERT_EQ(store->recorded_frame_count, 100);
    EXPECT_EQ(Load8(Load32(store->frame_pointers + 4 * 42)), 42);
    EXPECT_EQ(Load32(store->frame_sums + 4 * 42), 42u);

    EXPECT_EQ(IsSnapshotRestorePending(guest(), store), 0u);
    ASSERT_EQ(RequestSnapshotRestore(guest(), store), 1u);
    // With 100 frames recorded, the replay ends when frame 98 is handed out: that call clears the
    // pending flag and the frame count. The flag is therefore still set before it, and
    // VerifyReplayFrame is still called after it.
    for (uint32_t k = 0; k <= 98; ++k) {
        EXPECT_EQ(IsSnapshotRestorePending(guest(), store), 1u) << k;
        uint32_t frame = NextRecordedInputFrame(guest(), store);
        EXPECT_EQ(frame, store->input_frames + 16 * k);
        EXPECT_EQ(Load32(frame), k);
        Store8(record, uint8_t(k));
        VerifyReplayFrame(guest(), store);
    }
    EXPECT_EQ(IsSnapshotRestorePending(guest(), store), 0u);
    EXPECT_EQ(store->recorded_frame_count, 0);
    EXPECT_EQ(GetSnapshotStoreDiagnostics(store).mismatched_frames, 0u);

    // Asked once more after the end: the next frame, and nothing else changes.
    EXPECT_EQ(NextRecordedInputFrame(guest(), store), store->input_frames + 16 * 99);
    EXPECT_EQ(IsSnapshotRestorePending(guest(), store), 0u);
}

TEST_F(SnapshotReplayTest, ReplaysOfNoneOrOneFrameEndAtOnce) {
    for (int32_t frames : {0, 1}) {
        auto store = StoreWithRecords(3);
        for (int32_t k = 0; k < frames; ++k) RecordStateFrame(guest(), store, Alloc(kMatchInputFrameSize));
        ASSERT_EQ(RequestSnapshotRestore(guest(), store), 1u);
        EXPECT_EQ(NextRecordedInputFrame(guest(), store), store->input_frames.get());
        EXPECT_EQ(IsSnapshotRestorePending(guest(), store), 0u) << frames;
        EXPECT_EQ(store->recorded_frame_count, 0);
        // Registration left the recorded byte at 0, so 9 differs. With one frame recorded this
        // counts as a mismatch; with none there is no recorded state to compare against.
        Store8(record, 9);
        VerifyReplayFrame(guest(), store);
        EXPECT_EQ(GetSnapshotStoreDiagnostics(store).mismatched_frames, frames == 1 ? 1u : 0u)
            << "a frame never recorded is not compared";
        // However often the driver asks, the index stays inside the 1000 frames.
        for (int i = 0; i < 1100; ++i) {
            uint32_t frame = NextRecordedInputFrame(guest(), store);
            EXPECT_LT(frame, store->input_frames + 16 * kSnapshotFrameCapacity);
        }
    }
}

TEST_F(SnapshotReplayTest, RecordingByMode) {
    uint32_t input = Alloc(kMatchInputFrameSize);
    Store32(input + 12, 0xCAFE);
    {
        auto store = StoreWithRecords(0);
        RecordStateFrame(guest(), store, input);
        EXPECT_EQ(store->recorded_frame_count, 0);
        EXPECT_EQ(RequestSnapshotRestore(guest(), store), 0u);
        EXPECT_EQ(IsSnapshotRestorePending(guest(), store), 0u);
    }
    {
        auto store = StoreWithRecords(1);
        // Mode 1 records inputs only. The 5 steps past the capacity are dropped without a report,
        // and a restore is refused.
        for (int k = 0; k < 1005; ++k) RecordStateFrame(guest(), store, input);
        EXPECT_EQ(store->recorded_frame_count, kSnapshotFrameCapacity) << "never past the input frame store";
        EXPECT_EQ(Load32(store->input_frames + 16 * 999 + 12), 0xCAFEu);
        EXPECT_EQ(RequestSnapshotRestore(guest(), store), 0u);
        EXPECT_EQ(ReportCount(), 0u);
    }
    {
        auto store = StoreWithRecords(2);
        for (int k = 0; k < 1000; ++k) RecordStateFrame(guest(), store, input);
        EXPECT_EQ(ReportCount(), 0u);
        // The store is full, so this change must reach neither frame 999 nor a new one: the sum of
        // frame 999 stays 0, and each of the two steps gives a warning.
        Store8(record, 3);
        RecordStateFrame(guest(), store, input);
        RecordStateFrame(guest(), store, input);
        EXPECT_EQ(store->recorded_frame_count, kSnapshotFrameCapacity);
        EXPECT_EQ(ReportTexts(ReportKind::AssertMsgValue).size(), 2u) << "a warning on every further step";
        EXPECT_EQ(Load32(store->frame_sums + 4 * 999), 0u);
    }
}

}  // namespace
