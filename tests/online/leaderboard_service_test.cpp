// The leaderboard page cache: lookups by position, the page a miss asks for,
// least-recently-used page replacement, and the reset of a read in flight.

#include "generated/default/online/leaderboard_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "generated/default/online/online_data.h"
#include "tests/online/leaderboard_fixture.h"

namespace test {

namespace {

using namespace title;

std::vector<uint32_t>& RequestedRankStarts() {
    static std::vector<uint32_t> starts;
    return starts;
}

// Stands in for slot 7 so a lookup's page request is seen, not run.
uint32_t LeaderboardTestRecordPageRequest(Guest&, uint32_t, uint32_t rank_start) {
    RequestedRankStarts().push_back(rank_start);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(LeaderboardTestRecordPageRequest);

class LeaderboardCacheTest : public LeaderboardFixture {
  protected:
    LeaderboardCacheTest() {
        // The list outlives each test object, so requests left by an earlier test have to be
        // dropped here.
        RequestedRankStarts().clear();
        // A copy of the service's table whose page request only records.
        const uint32_t table = Alloc(4 * kLeaderboardServiceSlotCount);
        // Each slot is copied first, four bytes apiece, so that calls through the other slots
        // behave as before and only the page request is replaced.
        for (uint32_t slot = 0; slot < kLeaderboardServiceSlotCount; ++slot)
            Store32(table + 4 * slot, Load32(online_data::kLeaderboardServiceVtable + 4 * slot));
        Store32(table + 4 * kRequestLeaderboardPageSlot, GuestAddressOf<&LeaderboardTestRecordPageRequest>());
        // Only this cache's table pointer moves to the copy. The shared table is not written, so
        // other users of it are unaffected.
        service()->cache.vtable = table;
    }
    // This body runs before the base fixture's destructor, so the base is torn down with the
    // service's own table in place again.
    ~LeaderboardCacheTest() override { service()->cache.vtable = online_data::kLeaderboardServiceVtable; }

    // Fills a slot as a finished read would leave it. Indexes count from 0 and ranks from 1, so a
    // page with first_index 100 and 100 rows holds ranks 101 to 200.
    void FillPage(uint32_t slot, uint32_t first_index, uint32_t rows, uint32_t stamp = 0) {
        auto page = Page(slot);
        page->in_use = 1;
        page->first_index = first_index;
        page->row_count = rows;
        page->use_stamp = stamp;
        for (uint32_t k = 0; k < rows; ++k) page->rows[k].rank = first_index + k + 1;
    }
    uint32_t RowAddress(uint32_t slot, uint32_t k) { return PageRowAt(Page(slot), k).address(); }
    uint32_t Lookup(int32_t index) { return GetLeaderboardRow(guest(), service(), index); }
};

TEST_F(LeaderboardCacheTest, LookupFindsCachedRowsAndAsksForThePageOfAMiss) {
    struct Case {
        const char* name;
        int32_t index;
        bool first_read_pending;
        std::optional<uint32_t> hit_slot;  // the row's page, when found
        std::optional<uint32_t> request;   // the rank start asked for
    };
    // A request names the first rank of the page that holds the index, not the rank of the row
    // itself. Indexes 200 and 249 both lie in the third hundred, so both ask for 201. An index
    // outside 0 to 249 asks for nothing.
    const Case cases[] = {
        {"first row", 0, false, 0u, std::nullopt},
        {"last row of the second page", 199, false, 1u, std::nullopt},
        {"first row past the pages", 200, false, std::nullopt, 201u},
        {"last row of the board", 249, false, std::nullopt, 201u},
        {"one past the board", 250, false, std::nullopt, std::nullopt},
        {"negative", -1, false, std::nullopt, std::nullopt},
        {"miss while the first read is pending", 200, true, std::nullopt, std::nullopt},
        {"hit while the first read is pending", 150, true, 1u, std::nullopt},
    };
    // Two full pages cover indexes 0 to 199. With 250 rows on the board, 200 to 249 are valid
    // indexes that miss.
    FillPage(0, 0, 100);
    FillPage(1, 100, 100);
    cache()->total_rows = 250u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestedRankStarts().clear();
        // A pending first read holds back the request on a miss but does not hide rows that are
        // already cached, which the last two cases tell apart.
        cache()->first_read_pending = c.first_read_pending ? 1 : 0;
        const uint32_t row = Lookup(c.index);
        if (c.hit_slot) {
            const uint32_t first = Page(*c.hit_slot)->first_index;
            // The row is found by its offset in the page: index 199 in the page starting at 100 is
            // row 99 of slot 1.
            EXPECT_EQ(row, RowAddress(*c.hit_slot, uint32_t(c.index) - first));
        } else {
            EXPECT_EQ(row, 0u);
        }
        if (c.request) {
            EXPECT_EQ(RequestedRankStarts(), std::vector<uint32_t>{*c.request});
        } else {
            EXPECT_TRUE(RequestedRankStarts().empty());
        }
    }
}

TEST_F(LeaderboardCacheTest, PageTakenIsAFreeOneElseTheLeastRecentlyUsed) {
    // Slots 1 and 2 share the lowest stamp, 3, and the lower slot wins the tie. The array needs at
    // least kLeaderboardPages entries, since the loop reads one for each slot.
    const uint32_t stamps[] = {7, 3, 3, 9, 5};
    for (uint32_t slot = 0; slot < kLeaderboardPages; ++slot) FillPage(slot, slot * 100, 100, stamps[slot]);
    EXPECT_EQ(TakeLeaderboardPage(guest(), cache()), Page(1).address());
    // Taking a page also marks it free, so its old rows can no longer be found while the new ones
    // are being read.
    EXPECT_EQ(Page(1)->in_use, 0);

    // Once a slot is free it is taken whatever the stamps say.
    FillPage(1, 100, 100, 1);
    // Slot 3 has the highest stamp, 9, and slot 1 now the lowest, 1. Taking slot 3 shows that a
    // free slot goes before any comparison of stamps, and slot 1 stays in use.
    Page(3)->in_use = 0;
    EXPECT_EQ(TakeLeaderboardPage(guest(), cache()), Page(3).address());
    EXPECT_EQ(Page(1)->in_use, 1);
}

TEST_F(LeaderboardCacheTest, LookupsInOnePassShareTheStampOfThatPass) {
    FillPage(0, 0, 100);
    FillPage(1, 100, 100);
    cache()->total_rows = 200u;
    // Stamps come from a count of passes, not of lookups: after four passes both lookups write 4.
    // The fifth pass makes the next lookup write 5, and page 1, not looked up again, keeps 4.
    for (int i = 0; i < 4; ++i) Pass();
    Lookup(5);
    Lookup(150);
    EXPECT_EQ(uint32_t(Page(0)->use_stamp), 4u);
    EXPECT_EQ(uint32_t(Page(1)->use_stamp), 4u);
    Pass();
    Lookup(5);
    EXPECT_EQ(uint32_t(Page(0)->use_stamp), 5u);
    EXPECT_EQ(uint32_t(Page(1)->use_stamp), 4u);
}

// This fixture keeps the service's own table, so a missed lookup starts a real read that the reset
// can then cancel.
class LeaderboardResetTest : public LeaderboardFixture {};

TEST_F(LeaderboardResetTest, ResetDuringAReadCancelsItClosesTheEnumeratorAndFreesEveryPage) {
    // The view has 300 rows so that index 150 exists on the board but lies outside the first page
    // read.
    xapi::SetStatsView(kView, RankedRows(300));
    ASSERT_EQ(StartRead(kLeaderboardReadOverall), 0u);
    PassUntilIdle();
    ASSERT_EQ(Page(0)->in_use, 1);
    // A second page read in flight.
    ASSERT_EQ(GetLeaderboardRow(guest(), service(), 150), 0u);
    // These checks pin down that an enumerator is open and a request pending. Without them the
    // zero counts after the reset would prove nothing.
    ASSERT_EQ(uint32_t(service()->request_kind), uint32_t(kLeaderboardRequestByRank));
    ASSERT_EQ(xapi::OpenEnumeratorCount(), 1u);
    ASSERT_EQ(xapi::PendingRequestCount(), 1u);

    ResetLeaderboardReads(guest(), service());
    EXPECT_EQ(uint32_t(service()->request_kind), uint32_t(kLeaderboardRequestNone));
    EXPECT_EQ(uint32_t(service()->enumerator), kNoStatsEnumerator);
    EXPECT_EQ(xapi::OpenEnumeratorCount(), 0u);
    EXPECT_EQ(xapi::PendingRequestCount(), 0u);
    EXPECT_EQ(uint32_t(cache()->total_rows), 0u);
    for (uint32_t slot = 0; slot < kLeaderboardPages; ++slot) EXPECT_EQ(Page(slot)->in_use, 0) << slot;

    // The next passes run no completion: nothing is filled.
    Pass();
    // More than one pass is run, so a completion that was merely put off would also show up as a
    // filled page or a row count.
    Pass();
    for (uint32_t slot = 0; slot < kLeaderboardPages; ++slot) EXPECT_EQ(Page(slot)->in_use, 0) << slot;
    EXPECT_EQ(uint32_t(cache()->total_rows), 0u);
}

}  // namespace

}  // namespace test
