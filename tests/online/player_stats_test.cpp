// Per-player statistics reads and the statistics write queue with its rank
// estimates, over the statistics stand-in and an online manager session.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "tests/online/leaderboard_fixture.h"

namespace test {

namespace {

using namespace title;

// One estimate exactly as the listener received it. The defaulted comparison lets a test compare
// the whole list with an expected vector, which checks the number and order of calls as well as
// their values.
struct RankEstimate {
    uint64_t player;
    uint32_t view;
    uint32_t rank;
    int64_t rating;
    bool operator==(const RankEstimate&) const = default;
};

// The list is a function-local static, so it outlives each fixture. The fixture constructor
// empties it, and a test that runs several cases has to empty it between them.
std::vector<RankEstimate>& HeardRankEstimates() {
    static std::vector<RankEstimate> heard;
    return heard;
}

// Takes the place of a real listener method. It ignores the first two arguments and appends the
// other four in call order, so tests can see each estimate that was announced.
void StatsTestOnRankEstimated(Guest&, uint32_t, uint64_t player, uint32_t view, uint32_t rank,
                              int64_t rating) {
    HeardRankEstimates().push_back({player, view, rank, rating});
}
TITLE_FUNCTION_SYNTHETIC(StatsTestOnRankEstimated);

// The tests drive the service by hand. Read and Queue only hand work over, and completion is seen
// after calls to Pass, so the number of passes in a test is part of what it checks. Results come
// back three ways: as rows through Find, as platform calls through LoggedMessages, and as rank
// estimates through the listener that the constructor installs in the cache.
class PlayerStatsTest : public LeaderboardFixture {
  protected:
    PlayerStatsTest() {
        HeardRankEstimates().clear();
        // Ten four-byte slots, with only the rank-estimate slot filled. The slot index has to stay
        // below ten, or the store would land outside the block.
        const uint32_t table = Alloc(4 * 10);
        Store32(table + 4 * kListenerRankEstimatedSlot, GuestAddressOf<&StatsTestOnRankEstimated>());
        const uint32_t listener = Alloc(16);
        // The first word of the listener is the address of its method table, which is where a
        // guest virtual call starts.
        Store32(listener, table);
        cache()->listener = listener;
        // The manager registers for system notifications when it is made; with
        // no dispatcher in this world that is reported, which is not what the
        // tests count.
        GetOnlineManager(guest());
        ClearReports();
    }

    // The online manager's current session, with an open platform handle.
    uint32_t OpenSession() {
        auto session = New<OnlineSession>();
        // The platform writes the new handle straight into the session's own field, so the value
        // returned below is the one the writes must carry.
        xapi::XamSessionCreateHandle(session.At(&OnlineSession::handle).address());
        // This makes the session current. Tests that skip OpenSession have no current session, and
        // their queued writes are dropped.
        GuestPtr<OnlineManager>(GetOnlineManager(guest()))->session = session.address();
        return session->handle;
    }

    // Lays the ids out eight bytes apart in guest memory. The spare eight bytes keep the
    // allocation above zero size for an empty list.
    uint32_t Ids(const std::vector<uint64_t>& ids) {
        const uint32_t list = Alloc(uint32_t(8 * ids.size() + 8));
        for (size_t i = 0; i < ids.size(); ++i) Store64(list + uint32_t(8 * i), ids[i]);
        return list;
    }
    // Returns 1 if the read started and 0 if it was turned away. The full count is passed on even
    // above eight, because cutting the list is the job of the code under test.
    uint32_t Read(const std::vector<uint64_t>& ids) {
        return ReadPlayerStats(guest(), service(), uint32_t(ids.size()), Ids(ids), kView, 1,
                               ColumnIds({kWinsColumn}));
    }
    // Gives the guest address of the player's row, or 0 when there is none.
    uint32_t Find(uint64_t id) { return FindPlayerStatsRow(guest(), service(), id); }

    // Properties of one write: (id, value type, value bits).
    struct Property {
        uint32_t id;
        uint32_t type;
        uint64_t bits;
    };
    // Builds the guest array of property inputs and queues it as one write for the player. Nothing
    // is sent from here; the write starts in a later Pass.
    void Queue(uint64_t player, const std::vector<Property>& properties) {
        const uint32_t list = Alloc(uint32_t(sizeof(StatsPropertyInput) * properties.size() + 16));
        for (size_t i = 0; i < properties.size(); ++i) {
            GuestPtr<StatsPropertyInput> p(list + uint32_t(i * sizeof(StatsPropertyInput)));
            p->property_id = properties[i].id;
            p->value_type = properties[i].type;
            // A 32-bit value belongs in the first four bytes of the field. Storing 1500 as a
            // big-endian 64-bit number would put zeros there and 1500 in the last four.
            if (properties[i].type == kStatsColumnInt32) {
                StoreBE<uint32_t>(p->value, uint32_t(properties[i].bits));
            } else {
                // Doubles and unknown types take this path too, so the caller supplies the raw 64
                // bits.
                StoreBE<uint64_t>(p->value, properties[i].bits);
            }
        }
        QueueStatsWrite(guest(), service(), player, kView, uint32_t(properties.size()), list);
    }
    // Keeps just the message numbers, in log order, so one comparison checks both how many writes
    // and flushes went out and in what sequence.
    std::vector<uint32_t> LoggedMessages() {
        std::vector<uint32_t> messages;
        for (const auto& call : xapi::StatsWriteCalls()) messages.push_back(call.message);
        return messages;
    }
};

TEST_F(PlayerStatsTest, ReadGivesRowsForRankedPlayersOnly) {
    auto rows = RankedRows(20);
    rows[4].rating = 1700;
    rows[4].columns[0] = {kWinsColumn, xapi::kStatsValueInt64, 42};
    xapi::SetStatsView(kView, rows);
    const uint64_t kUnranked = 0xDEAD;
    // The ids are out of rank order and one is not in the view, so the rows have to be matched by
    // player and not by position in the request.
    ASSERT_EQ(Read({rows[9].xuid, kUnranked, rows[4].xuid, rows[0].xuid}), 1u);
    EXPECT_EQ(cache()->player_stats_busy, 1);
    EXPECT_EQ(Find(rows[4].xuid), 0u);  // nothing until the read completes
    Pass();
    Pass();
    EXPECT_EQ(cache()->player_stats_busy, 0);
    // Four ids were asked for, but the unranked player gets no row, not an empty one.
    EXPECT_EQ(uint32_t(cache()->player_row_count), 3u);
    EXPECT_EQ(Find(kUnranked), 0u);
    const uint32_t row = Find(rows[4].xuid);
    ASSERT_NE(row, 0u);
    // What the application core reads of a row: the rating and the first column's value.
    EXPECT_EQ(Load64(row + 16), 1700u);
    // The raw offset is deliberate: the check fails if the row's layout moves, even if the struct
    // and the code using it still agree.
    EXPECT_EQ(Load64(row + 52), 42u);
    EXPECT_EQ(uint32_t(GuestPtr<LeaderboardRow>(Find(rows[0].xuid))->rank), 1u);
}

TEST_F(PlayerStatsTest, ReadWhileBusyChangesNothing) {
    xapi::SetStatsView(kView, RankedRows(20));
    ASSERT_EQ(Read({0x1000, 0x1001}), 1u);
    // These ids and their number differ from the first request, so a refused call that still
    // overwrote the list or the count would show up below.
    EXPECT_EQ(Read({0x1005, 0x1006, 0x1007}), 0u);
    EXPECT_EQ(Load64(online_data::kPlayerStatsIdList), 0x1000u);
    Pass();
    Pass();
    EXPECT_EQ(uint32_t(cache()->player_row_count), 2u);
    EXPECT_NE(Find(0x1001), 0u);
    EXPECT_EQ(Find(0x1005), 0u);
}

TEST_F(PlayerStatsTest, ReadCutsTheListToEightAndFailsWhenThePlatformDoes) {
    xapi::SetStatsView(kView, RankedRows(20));
    std::vector<uint64_t> ten;
    for (uint64_t i = 0; i < 10; ++i) ten.push_back(0x1000 + i);
    ASSERT_EQ(Read(ten), 1u);
    Pass();
    Pass();
    EXPECT_EQ(uint32_t(cache()->player_row_count), 8u);
    // The first eight ids, 0x1000 to 0x1007, are kept, so 0x1008 is the first one cut.
    EXPECT_EQ(Find(0x1008), 0u);

    // A failed read leaves the rows empty.
    xapi::ScriptRequestResult(xapi::kMsgStatsReadByIds,
                              {0, xapi::ResultFromWin32(xapi::kErrorFunctionFailed), 0});
    // The scripted 0 lets the request start, so Read still answers 1; the failure arrives only as
    // the result of the finished request.
    ASSERT_EQ(Read({0x1000}), 1u);
    // The count falls from 8 to 0 before any pass, so the old rows are dropped when a read starts
    // and not when it ends.
    EXPECT_EQ(uint32_t(cache()->player_row_count), 0u);
    Pass();
    EXPECT_EQ(cache()->player_stats_busy, 0);
    EXPECT_EQ(Find(0x1000), 0u);
    // A refused one does not start.
    xapi::ScriptRequestResult(xapi::kMsgStatsReadByIds, {xapi::kErrorFunctionFailed, 0, 1});
    EXPECT_EQ(Read({0x1000}), 0u);
    // The flag must be clear after a refusal, or each later read would be turned away as busy.
    EXPECT_EQ(cache()->player_stats_busy, 0);
}

TEST_F(PlayerStatsTest, QueuedWritesGoOutOneAfterAnotherAndTheFlushComesLast) {
    xapi::SetStatsView(kView, RankedRows(5));
    const uint32_t handle = OpenSession();
    Queue(0xA1, {{1, kStatsColumnInt64, 10}});
    Queue(0xA2, {{1, kStatsColumnInt64, 20}});
    EXPECT_EQ(cache()->writes_pending, 1);
    EXPECT_EQ(uint32_t(service()->write_state), uint32_t(kStatsWriteWaiting));

    Pass();  // the first write starts
    EXPECT_EQ(LoggedMessages(), std::vector<uint32_t>{xapi::kMsgStatsWrite});
    EXPECT_EQ(uint32_t(service()->write_state), uint32_t(kStatsWriteInFlight));
    Pass();  // still pending
    EXPECT_EQ(LoggedMessages().size(), 1u);
    Pass();  // completes; the second starts
    // One pass both finishes a write and starts the next, so the second write is logged in pass
    // three and not in pass four.
    EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{xapi::kMsgStatsWrite, xapi::kMsgStatsWrite}));
    EXPECT_EQ(cache()->writes_pending, 1);
    Pass();
    Pass();  // completes; the queue is empty: flush
    // Pass four finds the second write pending and pass five completes it. A single flush covers
    // both writes.
    EXPECT_EQ(LoggedMessages(),
              (std::vector<uint32_t>{xapi::kMsgStatsWrite, xapi::kMsgStatsWrite, xapi::kMsgStatsFlush}));
    EXPECT_EQ(cache()->writes_pending, 0);
    EXPECT_EQ(uint32_t(service()->write_state), uint32_t(kStatsWriteIdle));

    const auto calls = xapi::StatsWriteCalls();
    EXPECT_EQ(calls[0].xuid, 0xA1u);
    EXPECT_EQ(calls[1].xuid, 0xA2u);
    EXPECT_EQ(calls[1].view_id, kView);
    ASSERT_EQ(calls[1].properties.size(), 1u);
    EXPECT_EQ(calls[1].properties[0].type, xapi::kStatsValueInt64);
    EXPECT_EQ(calls[1].properties[0].bits, 20u);
    // The log holds the flush as well as the two writes, so this also checks that the flush names
    // the same session.
    for (const auto& call : calls) EXPECT_EQ(call.handle, handle);
}

TEST_F(PlayerStatsTest, AFailedWriteIsReportedAndTheQueueGoesOn) {
    OpenSession();
    xapi::ScriptRequestResult(xapi::kMsgStatsWrite,
                              {0, xapi::ResultFromWin32(xapi::kErrorFunctionFailed), 0});
    Queue(0xA1, {{1, kStatsColumnInt64, 10}});
    Queue(0xA2, {{1, kStatsColumnInt64, 20}});
    // Two ordinary writes need five passes, so six leave room to spare, and the exact log below
    // shows that idle passes send nothing more.
    for (int i = 0; i < 6; ++i) Pass();
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(LoggedMessages(),
              (std::vector<uint32_t>{xapi::kMsgStatsWrite, xapi::kMsgStatsWrite, xapi::kMsgStatsFlush}));
    EXPECT_EQ(cache()->writes_pending, 0);
}

TEST_F(PlayerStatsTest, WriteWithoutASessionIsDroppedAndTheQueueDrainsWithoutAFlush) {
    Queue(0xA1, {{1, kStatsColumnInt64, 10}});
    Queue(0xA2, {{1, kStatsColumnInt64, 20}});
    // A single pass empties the whole queue, since a write that cannot be sent leaves nothing to
    // wait for.
    Pass();
    EXPECT_TRUE(xapi::StatsWriteCalls().empty());
    EXPECT_EQ(cache()->writes_pending, 0);
    EXPECT_EQ(uint32_t(service()->write_state), uint32_t(kStatsWriteIdle));
    EXPECT_TRUE(IsPointerQueueEmpty(service().At(&LeaderboardService::write_queue)));
    EXPECT_EQ(uint32_t(service()->current_write), 0u);
    EXPECT_TRUE(HeardRankEstimates().empty());
}

TEST_F(PlayerStatsTest, RankEstimateUsesAnIntegerFirstPropertyAndSkipsADouble) {
    struct Case {
        const char* name;
        Property first;
        uint32_t estimate_failure;
        bool heard;
        int64_t rating;
        uint32_t rank;
    };
    // The expected rank is one more than the number of rows with a higher rating. Against 3000,
    // 2000 and 1000, a rating of 1500 has two above it and ranks 3, -5 ranks 4 and 5000 ranks 1.
    // The negative case also checks sign extension: widened without it, -5 would become 4294967291
    // and rank first.
    const Case cases[] = {
        {"64-bit", {1, kStatsColumnInt64, 1500}, 0, true, 1500, 3},
        {"32-bit widened", {1, kStatsColumnInt32, 1500}, 0, true, 1500, 3},
        {"negative 32-bit", {1, kStatsColumnInt32, uint32_t(-5)}, 0, true, -5, 4},
        {"above every row", {1, kStatsColumnInt64, 5000}, 0, true, 5000, 1},
        {"double", {1, kStatsColumnDouble, 0x4097700000000000}, 0, false, 0, 0},
        {"estimate fails", {1, kStatsColumnInt64, 1500}, xapi::kErrorFunctionFailed, false, 0, 0},
    };
    auto rows = RankedRows(3);
    rows[0].rating = 3000;
    rows[1].rating = 2000;
    rows[2].rating = 1000;
    xapi::SetStatsView(kView, rows);
    OpenSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeardRankEstimates().clear();
        // The reset empties the call log, so each case sees only its own write and flush. The view
        // has to be set again after it.
        xapi::ResetStatsService();
        xapi::SetStatsView(kView, rows);
        xapi::SetRankEstimateFailure(c.estimate_failure);
        // The second property is an integer with value 9. If the code fell through to it when the
        // first is a double, an estimate with rating 9 would be heard.
        Queue(0xB7, {c.first, {2, kStatsColumnInt32, 9}});
        // The write starts, stays pending and completes with its flush in three passes; the fourth
        // is spare.
        for (int i = 0; i < 4; ++i) Pass();
        if (c.heard) {
            EXPECT_EQ(HeardRankEstimates(), (std::vector<RankEstimate>{{0xB7, kView, c.rank, c.rating}}));
        } else {
            EXPECT_TRUE(HeardRankEstimates().empty());
        }
        // The write goes out either way.
        EXPECT_EQ(LoggedMessages(), (std::vector<uint32_t>{xapi::kMsgStatsWrite, xapi::kMsgStatsFlush}));
        EXPECT_EQ(cache()->writes_pending, 0);
    }
}

TEST_F(PlayerStatsTest, WritePropertiesKeepAtMostFifteenAndMapTheirTypes) {
    OpenSession();
    std::vector<Property> properties;
    // Ids run from 100 to 116 while the types cycle through 0, 1 and 2. Index 1 is replaced below,
    // so index 4 is the one checked for the 64-bit type.
    for (uint32_t i = 0; i < 17; ++i) properties.push_back({100 + i, i % 3, i});
    properties[1] = {101, 7, 55};  // unknown type: reported, left zero
    Queue(0xC1, properties);
    // The report comes while queueing, before any pass. It is the only one, so cutting the last
    // two properties is silent.
    EXPECT_EQ(ReportCount(), 1u);
    Pass();
    const auto calls = xapi::StatsWriteCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].properties.size(), 15u);
    EXPECT_EQ(calls[0].properties[0].type, xapi::kStatsValueInt32);
    // The unknown property keeps its place with no type and no value, so those after it do not
    // shift.
    EXPECT_EQ(calls[0].properties[1].type, xapi::kStatsValueNone);
    EXPECT_EQ(calls[0].properties[1].bits, 0u);
    EXPECT_EQ(calls[0].properties[2].type, xapi::kStatsValueDouble);
    EXPECT_EQ(calls[0].properties[4].type, xapi::kStatsValueInt64);
    EXPECT_EQ(calls[0].properties[14].id, 114u);
}

}  // namespace

}  // namespace test
