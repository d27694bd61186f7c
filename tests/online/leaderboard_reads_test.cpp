// Leaderboard reads over the statistics stand-in: by rank, around the player,
// among friends, and the row conversion.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "generated/default/online/leaderboard_service.h"
#include "tests/online/leaderboard_fixture.h"

namespace test {

namespace {

using namespace title;

// Drives leaderboard reads from the request to the rows a caller sees, then checks the row
// conversion by itself. A read begins with StartRead, advances through service passes, and ends
// with its rows in pages and its totals in the cache. Row lookups then go by zero-based index, and
// a lookup that misses queues another page read. Tests that loop over cases reuse one service, so
// a case has to leave it idle or reset it before the next. The conversion tests skip the passes
// and call CopyStatsRow on results they write themselves.
class LeaderboardReadTest : public LeaderboardFixture {};

// Ranks count from 1 and page indexes from 0, so a page that starts at rank 201 has first_index
// 200 and covers indexes 200 to 299.
TEST_F(LeaderboardReadTest, PageByRankStartsAtTheRankMinusOne) {
    xapi::SetStatsView(kView, RankedRows(300));
    ASSERT_EQ(StartRead(kLeaderboardReadOverall), 0u);
    EXPECT_EQ(cache()->first_read_pending, 1);
    PassUntilIdle();
    EXPECT_EQ(cache()->first_read_pending, 0);
    EXPECT_EQ(uint32_t(cache()->total_rows), 300u);
    EXPECT_EQ(uint32_t(Page(0)->first_index), 0u);
    EXPECT_EQ(uint32_t(Page(0)->row_count), 100u);
    // An overall read goes through a platform enumerator, which must be closed once the read is
    // done or handles would pile up with each page.
    EXPECT_EQ(xapi::OpenEnumeratorCount(), 0u);

    // Row 200 misses and asks for rank start 201.
    EXPECT_EQ(GetLeaderboardRow(guest(), service(), 200), 0u);
    // The miss returned 0 but also queued the read, so passes have to run before the same lookup
    // can succeed.
    PassUntilIdle();
    auto page = Page(1);
    ASSERT_EQ(page->in_use, 1);
    EXPECT_EQ(uint32_t(page->first_index), 200u);
    EXPECT_EQ(uint32_t(page->row_count), 100u);
    EXPECT_EQ(uint32_t(page->rows[0].rank), 201u);
    EXPECT_EQ(uint32_t(page->rows[99].rank), 300u);
    EXPECT_EQ(uint32_t(cache()->total_rows), 300u);  // only the first read sets it

    // The same index now hits and yields the guest address of the row. Index 200 is the 201st
    // player, so its id is 0x1000 + 200 while its name and wins value carry 201.
    GuestPtr<LeaderboardRow> row(GetLeaderboardRow(guest(), service(), 200));
    ASSERT_TRUE(row);
    EXPECT_EQ(uint64_t(row->player_id), 0x1000u + 200);
    // The name is bounded to 16 characters before the compare, so the test does not depend on a
    // terminator in the field.
    EXPECT_STREQ(std::string(row->gamer_name, 16).c_str(), "player201");
    EXPECT_EQ(StatsColumnBits(row->columns[0]), 201u);
}

TEST_F(LeaderboardReadTest, AroundThePlayerOwnIndexComesFromTheRowAndTheFirstRank) {
    auto rows = RankedRows(1300);
    rows[1237].xuid = kOwnId;  // rank 1238: row 37 of the page from rank 1201
    xapi::SetStatsView(kView, rows);
    ASSERT_EQ(StartRead(kLeaderboardReadAroundPlayer), 0u);
    PassUntilIdle();
    // The index is the page's first rank minus one plus the player's row within the page: 1201 - 1
    // + 37 = 1237. The player's own rank, 1238, is one higher.
    EXPECT_EQ(uint32_t(cache()->own_index), 1237u);
    EXPECT_EQ(uint32_t(cache()->total_rows), 1300u);
    EXPECT_EQ(uint32_t(Page(0)->first_index), 1200u);
    EXPECT_EQ(uint64_t(Page(0)->rows[37].player_id), kOwnId);
    // Lookups take the index in the whole leaderboard, not in the page; 1237 - 1200 gives row 37,
    // and the address returned is that of the row inside the page.
    EXPECT_EQ(GetLeaderboardRow(guest(), service(), 1237), PageRowAt(Page(0), 37).address());
}

TEST_F(LeaderboardReadTest, FriendsReadSkipsPendingRequestsAndPagesOnlyRankedRowsInRankOrder) {
    constexpr uint64_t kUnranked = 0x51, kPending = 0x52, kRanked = 0x53;
    auto rows = RankedRows(10);
    rows[1].xuid = kRanked;  // rank 2
    rows[4].xuid = kOwnId;   // rank 5
    xapi::SetStatsView(kView, rows);
    xapi::SetFriends(0, {{kUnranked, 0}, {kPending, xapi::kFriendRequestSent}, {kRanked, 0x10}});

    ASSERT_EQ(StartRead(kLeaderboardReadFriends), 0u);
    // PassUntilIdle would run straight through the statistics request, so this loop stops as soon
    // as that request is in flight, while the id list it was built from can be inspected.
    for (int i = 0; i < 10 && service()->request_kind != uint32_t(kLeaderboardRequestFriendsStats); ++i)
        Pass();
    ASSERT_EQ(uint32_t(service()->request_kind), uint32_t(kLeaderboardRequestFriendsStats));
    // The friends list and the statistics are separate requests, and the first read stays pending
    // across both of them.
    EXPECT_EQ(cache()->first_read_pending, 1);
    ASSERT_EQ(uint32_t(service()->friend_id_count), 3u);
    // The player's own id comes first, followed by the accepted friends in list order. Whether a
    // friend is ranked is not known yet, so the unranked one is still asked for.
    EXPECT_EQ(uint64_t(service()->friend_ids[0]), kOwnId);
    EXPECT_EQ(uint64_t(service()->friend_ids[1]), kUnranked);
    EXPECT_EQ(uint64_t(service()->friend_ids[2]), kRanked);

    PassUntilIdle();
    EXPECT_EQ(cache()->first_read_pending, 0);
    EXPECT_EQ(uint32_t(cache()->total_rows), 2u);
    // In a friends read the index is the position among the ranked friends, not the global rank:
    // the rows are ranks 2 and 5, so the player at rank 5 has index 1.
    EXPECT_EQ(uint32_t(cache()->own_index), 1u);
    EXPECT_EQ(uint32_t(Page(0)->first_index), 0u);
    EXPECT_EQ(PageRanks(Page(0)), (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(xapi::OpenEnumeratorCount(), 0u);
}

TEST_F(LeaderboardReadTest, FriendsStatsFillPagesOf101RankedRows) {
    struct Case {
        uint32_t ranked;
        std::vector<std::pair<uint32_t, uint32_t>> pages;  // first index, rows
    };
    // 101 rows exactly fill one page; the 102nd opens a second page whose first index is 101.
    const Case cases[] = {
        {101, {{0, 101}}},
        {102, {{0, 101}, {101, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranked);
        // Clears what the previous case left behind, so that the page and total checks see only
        // this case's rows.
        ResetLeaderboardReads(guest(), service());
        // Ranked rows in reverse order, with two unranked rows among them.
        std::vector<xapi::StatsRow> rows;
        // Row i gets rank c.ranked - i, so ranks fall from c.ranked to 1 and the pages come out
        // right only if the service sorts them. Rank 0 marks the unranked rows added below.
        for (uint32_t i = 0; i < c.ranked; ++i) rows.push_back({0x2000 + i, c.ranked - i, 0, "", {}});
        rows.insert(rows.begin() + 3, xapi::StatsRow{0x9001, 0, 0, "", {}});
        rows.push_back({0x9002, 0, 0, "", {}});
        CompletedRead(kLeaderboardRequestFriendsStats, {{kView, 0, rows}});
        Pass();
        // The unranked rows are left out of the total: the first case supplies 103 rows and
        // expects 101.
        EXPECT_EQ(uint32_t(cache()->total_rows), c.ranked);
        for (uint32_t slot = 0; slot < kLeaderboardPages; ++slot) {
            SCOPED_TRACE(slot);
            if (slot >= c.pages.size()) {
                EXPECT_EQ(Page(slot)->in_use, 0);
                continue;
            }
            EXPECT_EQ(uint32_t(Page(slot)->first_index), c.pages[slot].first);
            ASSERT_EQ(uint32_t(Page(slot)->row_count), c.pages[slot].second);
            const auto ranks = PageRanks(Page(slot));
            // Ranks run on across the page boundary: the only row of the second page has 101 + 0 +
            // 1 = 102.
            for (uint32_t k = 0; k < ranks.size(); ++k) EXPECT_EQ(ranks[k], c.pages[slot].first + k + 1);
        }
    }
}

TEST_F(LeaderboardReadTest, ReadsThatStartNothingReportItAndLeaveTheFirstReadUnmarked) {
    struct Case {
        const char* name;
        int32_t user;
        uint32_t mode;
        uint32_t enumerate_refusal;
    };
    const Case cases[] = {
        {"no player id for the controller", 1, kLeaderboardReadOverall, 0},
        {"controller out of range", -1, kLeaderboardReadOverall, 0},
        {"unknown mode", 0, 3, 0},
        {"enumeration refused", 0, kLeaderboardReadOverall, xapi::kErrorFunctionFailed},
    };
    // The view has rows, so a read that starts nothing does so because of the case's own condition
    // and not for lack of data.
    xapi::SetStatsView(kView, RankedRows(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.enumerate_refusal != 0)
            xapi::ScriptRequestResult(xapi::kEnumerateScriptKey, {c.enumerate_refusal, 0, 1});
        // Cleared by hand so that a 1 afterwards could only come from this start. A flag set
        // without a read in flight would leave callers waiting for a completion that never
        // arrives.
        cache()->first_read_pending = 0;
        EXPECT_EQ(StartRead(c.mode, c.user), 1u);
        EXPECT_EQ(cache()->first_read_pending, 0);
        EXPECT_EQ(uint32_t(service()->request_kind), uint32_t(kLeaderboardRequestNone));
        EXPECT_EQ(xapi::OpenEnumeratorCount(), 0u);
    }
}

TEST_F(LeaderboardReadTest, FailedReadsEndTheFirstReadWithNoRows) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t message;  // whose overlapped request is scripted
        xapi::ScriptedRequest outcome;
    };
    // An error in the first field refuses the request when it is issued; a zero there with an
    // error in the second lets it start and fail on completion.
    const Case cases[] = {
        {"page read fails",
         kLeaderboardReadOverall,
         xapi::kEnumerateScriptKey,
         {0, xapi::ResultFromWin32(xapi::kErrorFunctionFailed), 1}},
        {"friends statistics refused",
         kLeaderboardReadFriends,
         xapi::kMsgStatsReadByIds,
         {xapi::kErrorFunctionFailed, 0, 1}},
        {"friends statistics fail",
         kLeaderboardReadFriends,
         xapi::kMsgStatsReadByIds,
         {0, xapi::ResultFromWin32(xapi::kErrorFunctionFailed), 1}},
    };
    xapi::SetStatsView(kView, RankedRows(10));
    // Id 0x1001 is rank 2 in the view, so a friends read that worked would produce a row; the zero
    // totals below therefore come from the failure.
    xapi::SetFriends(0, {{0x1001, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xapi::ScriptRequestResult(c.message, c.outcome);
        // The start still reports success, even where the statistics request is refused, because
        // that request is issued by a later pass, after the friends list. The failure shows only
        // in the cache.
        ASSERT_EQ(StartRead(c.mode), 0u);
        for (int i = 0; i < 10 && cache()->first_read_pending != 0; ++i) Pass();
        EXPECT_EQ(cache()->first_read_pending, 0);
        EXPECT_EQ(uint32_t(service()->request_kind), uint32_t(kLeaderboardRequestNone));
        EXPECT_EQ(uint32_t(cache()->total_rows), 0u);
        EXPECT_EQ(Page(0)->in_use, 0);
    }
}

TEST_F(LeaderboardReadTest, AnEmptyFriendsListReadsThePlayerAlone) {
    auto rows = RankedRows(3);
    rows[2].xuid = kOwnId;
    xapi::SetStatsView(kView, rows);
    ASSERT_EQ(StartRead(kLeaderboardReadFriends), 0u);
    // No friends were set, so the statistics request carries just the player's own id. The result
    // is one row with rank 3 at index 0, though the view holds three players.
    PassUntilIdle();
    EXPECT_EQ(uint32_t(service()->friend_id_count), 1u);
    EXPECT_EQ(uint32_t(cache()->total_rows), 1u);
    EXPECT_EQ(PageRanks(Page(0)), std::vector<uint32_t>{3});
}

TEST_F(LeaderboardReadTest, RowConversionMapsColumnTypesAndKeepsTheIdOfAnUnknownOne) {
    struct Case {
        uint8_t platform_type;
        uint64_t bits;
        uint32_t value_type;  // expected
        uint8_t expected[8];  // the value bytes after the copy
    };
    // Values are stored big-endian, so 0x11223344 becomes 11 22 33 44. A 32-bit value writes only
    // four bytes and leaves the other four at their 0xAA fill. Platform type 9 is unknown: type
    // and value keep their fill.
    const Case cases[] = {
        {xapi::kStatsValueInt32,
         0x11223344,
         kStatsColumnInt32,
         {0x11, 0x22, 0x33, 0x44, 0xAA, 0xAA, 0xAA, 0xAA}},
        {xapi::kStatsValueInt64, 0x0102030405060708, kStatsColumnInt64, {1, 2, 3, 4, 5, 6, 7, 8}},
        {xapi::kStatsValueDouble, 0x3FF0000000000000, kStatsColumnDouble, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {9, 0x0102030405060708, 0xEE, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.platform_type));
        // Reports would otherwise add up over the cases, and the count at the end has to be this
        // case's own.
        ClearReports();
        xapi::StatsRow source{0x77, 4, -12, "sixteen-chars-xx", {{5, c.platform_type, c.bits}}};
        const uint32_t results = Alloc(xapi::StatsResultsSize({{kView, 1, {source}}}));
        xapi::WriteStatsResults(results, {{kView, 1, {source}}});
        GuestPtr<xapi::StatsResultsHeader> header(results);
        GuestPtr<xapi::StatsResultView> view(header->views);

        auto row = New<LeaderboardRow>();
        // 0xEE and 0xAA are fill patterns that make untouched bytes visible; a zeroed row could
        // not tell a skipped write from a written zero.
        row->columns[0].value_type = 0xEE;
        std::memset(row->columns[0].value, 0xAA, 8);
        CopyStatsRow(guest(), row, GuestPtr<xapi::StatsResultRow>(view->rows));
        EXPECT_EQ(uint64_t(row->player_id), 0x77u);
        EXPECT_EQ(uint32_t(row->rank), 4u);
        EXPECT_EQ(int64_t(row->rating), -12);
        EXPECT_EQ(std::memcmp(row->gamer_name, "sixteen-chars-xx", 16), 0);
        EXPECT_EQ(uint16_t(row->columns[0].column_id), 5u);
        EXPECT_EQ(uint32_t(row->columns[0].value_type), c.value_type);
        EXPECT_EQ(std::memcmp(row->columns[0].value, c.expected, 8), 0);
        // Only the unknown type raises a report, and its column id 5 is stored all the same.
        EXPECT_EQ(ReportCount(), c.value_type == 0xEE ? 1u : 0u);
    }
}

TEST_F(LeaderboardReadTest, RowConversionStoresFifteenColumnsAndTheCountAsGiven) {
    xapi::StatsRow source{0x77, 1, 0, "", {}};
    // Ids run from 1 to 17, so columns[i] should hold id i + 1 and the last stored one,
    // columns[14], holds 15.
    for (uint16_t id = 1; id <= 17; ++id) source.columns.push_back({id, xapi::kStatsValueInt32, id});
    const uint32_t results = Alloc(xapi::StatsResultsSize({{kView, 1, {source}}}));
    xapi::WriteStatsResults(results, {{kView, 1, {source}}});
    GuestPtr<xapi::StatsResultView> view(GuestPtr<xapi::StatsResultsHeader>(results)->views);
    auto row = New<LeaderboardRow>();
    row->pad284 = 0xCAFEF00Du;
    CopyStatsRow(guest(), row, GuestPtr<xapi::StatsResultRow>(view->rows));
    // The count keeps the source's 17 although fifteen columns are stored, so column_count alone
    // is not a valid bound for walking the columns array.
    EXPECT_EQ(uint32_t(row->column_count), 17u);
    EXPECT_EQ(uint16_t(row->columns[14].column_id), 15u);
    EXPECT_EQ(uint32_t(row->pad284), 0xCAFEF00Du);  // nothing written past the fifteenth
}

}  // namespace

}  // namespace test
