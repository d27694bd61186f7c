// The shared record block, its setting accessors and the index labels.

#include "generated/default/app/shared_record_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Drives the shared record block through the guest pointer that creation fills and destruction
// clears. The block starts with twenty 64-byte records, followed at offset 1280 by twenty 28-byte
// ones, and the two lookups turn an index into a guest address or report the failure and return 0.
// Tests that need the block create it themselves, and the setters, resets and snapshot
// registration then work on addresses from those lookups. The fixture destroys whatever block a
// test leaves behind.
class SharedRecordBlockTest : public test::GuestFixture {
  protected:
    ~SharedRecordBlockTest() override {
        // Destroying a missing block is reported, so tests that never created one, or already
        // destroyed it, skip the call.
        if (Block() != 0) DestroySharedRecordBlock(guest());
    }
    uint32_t Block() { return Load32(app_data::kSharedRecordBlockPointer); }
};

TEST_F(SharedRecordBlockTest, RecordsLieAtTheirOffsetsAndStartWithTheirSettings) {
    CreateSharedRecordBlock(guest());
    const uint32_t block = Block();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(GetSharedRecord28(guest(), 0), block + 1280);
    // The last 28-byte record starts at 1280 + 532 = 1812.
    EXPECT_EQ(GetSharedRecord28(guest(), 19), block + 1280 + 28 * 19);
    EXPECT_EQ(GetSharedRecord64(guest(), 0), block);
    // 64 * 19 = 1216, and that record ends at 1280, exactly where the 28-byte records begin.
    EXPECT_EQ(GetSharedRecord64(guest(), 19), block + 1216);
    // Checking both ends of the range would catch an initialising loop that starts late or stops
    // early.
    for (int32_t i : {0, 19}) {
        SharedRecord64Ptr r(GetSharedRecord64(guest(), i));
        EXPECT_EQ(uint32_t(r->owned_buffer), 0u);
        EXPECT_EQ(int32_t(r->word4), 2);
        EXPECT_EQ(int32_t(r->word36), 69);
        for (int32_t level : {int32_t(r->level40), int32_t(r->level44), int32_t(r->level48),
                              int32_t(r->level52), int32_t(r->level56)})
            EXPECT_EQ(level, 0);
        EXPECT_EQ(r->flag60, 0);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SharedRecordBlockTest, ResetGivesOneOneZeroAndZeroCounts) {
    CreateSharedRecordBlock(guest());
    SharedRecord28Ptr r(GetSharedRecord28(guest(), 7));
    // The fill makes every field non-zero first, so the zeros below must come from the reset and
    // not from a freshly created block.
    std::memset(r.get(), 0x5A, sizeof(SharedRecord28));
    ResetSharedRecord28(guest(), r);
    EXPECT_EQ(float(r->value0), 1.0f);
    EXPECT_EQ(float(r->value4), 1.0f);
    EXPECT_EQ(float(r->value8), 0.0f);
    EXPECT_EQ(int32_t(r->fouls), 0);
    EXPECT_EQ(int32_t(r->points), 0);
    EXPECT_EQ(int32_t(r->assists), 0);
    EXPECT_EQ(int32_t(r->rebounds), 0);
    ResetSharedRecord28(guest(), SharedRecord28Ptr());  // no record: nothing to do, no crash
}

TEST_F(SharedRecordBlockTest, SettingAccessorsReadWhatTheSettersWroteOrTheTopLevel) {
    CreateSharedRecordBlock(guest());
    SharedRecord64Ptr r(GetSharedRecord64(guest(), 3));
    SetWord40(guest(), r, 1);
    SetMatchSettingWord48(guest(), r, 2);
    SetMatchSettingWord52(guest(), r, 3);
    SetMatchSettingWord56(guest(), r, 0);
    SetMatchSettingByte60(guest(), r, 1);
    // With a last argument of 0 the getter returns the stored level, here the 1 written above.
    EXPECT_EQ(GetMatchSettingWord40(guest(), r, 0), 1);
    EXPECT_EQ(int32_t(r->level48), 2);
    EXPECT_EQ(GetMatchSettingWord52(guest(), r, 0), 3);
    // A non-zero last argument returns the top level 4, although the record holds 3.
    EXPECT_EQ(GetMatchSettingWord52(guest(), r, 1), 4);
    EXPECT_EQ(GetMatchSettingWord56(guest(), r, 0), 0);
    // 7 has the same effect as 1, so the argument works as a flag and not as an index.
    EXPECT_EQ(GetMatchSettingWord44(guest(), r, 7), 4);
    EXPECT_EQ(GetMatchSettingByte60(guest(), r), 1);
}

// Without a block, or outside 0..19, the title's address would lie near guest 0.
TEST_F(SharedRecordBlockTest, NoBlockOrABadIndexGivesNoRecordAndIsReported) {
    EXPECT_EQ(GetSharedRecord64(guest(), 0), 0u);
    EXPECT_EQ(GetSharedRecord28(guest(), 5), 0u);
    // Each failed lookup adds one report of its own.
    EXPECT_EQ(ReportCount(), 2u);
    CreateSharedRecordBlock(guest());
    // These are the nearest indices outside 0..19, where an off-by-one in the range check would
    // show.
    for (int32_t i : {-1, 20}) {
        SCOPED_TRACE(i);
        ClearReports();
        EXPECT_EQ(GetSharedRecord64(guest(), i), 0u);
        EXPECT_EQ(GetSharedRecord28(guest(), i), 0u);
        EXPECT_EQ(ReportCount(), 2u);
    }
    // What callers then do with the null record changes nothing and reads as zeroed.
    SharedRecord64Ptr none;
    SetWord40(guest(), none, 3);
    SetMatchSettingWord52(guest(), none, 3);
    SetMatchSettingByte60(guest(), none, 1);
    EXPECT_EQ(GetMatchSettingWord52(guest(), none, 0), 0);
    // The top level does not depend on a record, so it is still 4 here, while the stored level
    // above reads as 0.
    EXPECT_EQ(GetMatchSettingWord40(guest(), none, 1), 4);
    EXPECT_EQ(GetMatchSettingByte60(guest(), none), 0);
}

TEST_F(SharedRecordBlockTest, DestroyFreesTheOwnedBuffersAndForgetsTheBlock) {
    CreateSharedRecordBlock(guest());
    const uint32_t buffer = heap().Alloc(32);
    // Storing the address hands the buffer over to the record; the block's destruction frees it,
    // so the test must not.
    SharedRecord64Ptr(GetSharedRecord64(guest(), 4))->owned_buffer = buffer;
    // The address has to be saved now, because destruction sets the block pointer to 0.
    const uint32_t block = Block();
    DestroySharedRecordBlock(guest());
    EXPECT_EQ(Block(), 0u);
    EXPECT_EQ(heap().BlockSize(buffer), 0u) << "the owned buffer is freed";
    EXPECT_EQ(heap().BlockSize(block), 0u);
    // Clearing here makes the single report below belong to the second destruction alone.
    ClearReports();
    DestroySharedRecordBlock(guest());
    EXPECT_EQ(ReportCount(), 1u) << "destroying no block is reported";
}

// Registration clears every field it takes, and the match registers its state
// after the match options have written the roster records, team words and
// number styles: the snapshot takes the levels and fouls, and leaves what the
// options wrote as it stands (a cleared record loses its player's name, body
// and settings, and the name's buffer with them).
TEST_F(SharedRecordBlockTest, TheSnapshotLeavesWhatTheOptionsWrote) {
    CreateSharedRecordBlock(guest());
    const uint32_t block = Block();
    GuestPtr<SharedRecordBlock> written(block);
    // The values written from here to the points below are all non-zero, so a registration that
    // cleared any of them would fail the checks at the end.
    written->team_words[0] = 29;
    written->team_words[1] = 7;
    written->team_bytes[1] = 1;
    const uint32_t name = heap().Alloc(8);
    SharedRecord64Ptr player(GetSharedRecord64(guest(), 13));
    player->owned_buffer = name;
    player->word4 = 3;
    player->level52 = 5;
    player->flag60 = 1;
    SharedRecord28Ptr(GetSharedRecord28(guest(), 2))->points = 6;
    auto store = New<MatchSnapshotStore>();
    ConstructMatchSnapshotStore(guest(), store, 0);
    RegisterSharedRecordBlock(guest(), store);
    EXPECT_EQ(ReportCount(), 0u) << "the rows cover the block without gaps";
    // There is one entry for each 28-byte record and none for the 64-byte records or the team
    // words.
    ASSERT_EQ(int32_t(store->entry_count), 20);
    GuestPtr<SnapshotBlockEntry> entries(store->entries);
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(uint32_t(entries[i].address), block + 1280 + 28 * i);
        // Sixteen bytes cover the three leading values and the fouls; the remaining twelve of the
        // 28 are the points, assists and rebounds.
        EXPECT_EQ(uint32_t(entries[i].size), 16u) << "levels and fouls, not points, assists, rebounds";
    }
    EXPECT_EQ(uint32_t(player->owned_buffer), name);
    EXPECT_EQ(int32_t(player->word4), 3);
    EXPECT_EQ(int32_t(player->level52), 5);
    EXPECT_EQ(player->flag60, 1);
    EXPECT_EQ(int32_t(written->team_words[0]), 29);
    EXPECT_EQ(int32_t(written->team_words[1]), 7);
    EXPECT_EQ(written->team_bytes[1], 1);
    EXPECT_EQ(int32_t(SharedRecord28Ptr(GetSharedRecord28(guest(), 2))->points), 6);
    ReleaseSnapshotStore(guest(), store);
    DestroySharedRecordBlock(guest());
    EXPECT_EQ(heap().BlockSize(name), 0u) << "the name's buffer is freed with the block";
}

TEST_F(SharedRecordBlockTest, IndexLabelsStepDownFourBytes) {
    EXPECT_EQ(GetIndexLabel(guest(), 0), 0x8200c2c4u);
    // 31 steps of four bytes are 0x7c, and 0x8200c2c4 - 0x7c = 0x8200c248.
    EXPECT_EQ(GetIndexLabel(guest(), 31), 0x8200c248u);
    EXPECT_EQ(ReportCount(), 0u);
    // 32 and -1 lie just outside the 32 labels; each returns 0 and adds a report.
    EXPECT_EQ(GetIndexLabel(guest(), 32), 0u);
    EXPECT_EQ(GetIndexLabel(guest(), -1), 0u);
    EXPECT_EQ(ReportCount(), 2u);
}

}  // namespace
