#pragma once
// A leaderboard service over the statistics stand-in: controller 0 signed in
// online as kOwnId, an empty leaderboard table, and helpers that build views,
// column lists, platform results and read the service's pages.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_stats.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "tests/support/guest_fixture.h"

namespace test {

class LeaderboardFixture : public GuestFixture {
  protected:
    static constexpr uint64_t kOwnId = 0x0009000000000AAAull;
    static constexpr uint32_t kView = 7;
    static constexpr uint16_t kWinsColumn = 2;

    LeaderboardFixture() {
        ResetPlatform();
        title::xapi::SetSigninState(0, title::xapi::kSignedInOnline);
        title::xapi::UserSlotProfile profile;
        profile.online_id = kOwnId;
        title::xapi::SetUserSlotProfile(0, profile);
        service_ =
            title::LeaderboardServicePtr(title::AllocTracked(guest(), sizeof(title::LeaderboardService)));
        title::ConstructLeaderboardService(guest(), service_, 0);
    }
    ~LeaderboardFixture() override {
        title::DeleteLeaderboardService(guest(), service_, 1);
        ResetPlatform();
    }
    static void ResetPlatform() {
        title::xapi::ResetSessionService();
        title::xapi::ResetStatsService();
        title::xapi::ResetUserSlots();
        title::xapi::ResetConsoleConfig();
    }

    title::LeaderboardServicePtr service() { return service_; }
    title::LeaderboardCachePtr cache() { return title::CacheOf(service_); }
    GuestPtr<title::LeaderboardPage> Page(uint32_t slot) { return title::PageAt(cache(), slot); }

    void Pass() { title::ServiceLeaderboards(guest(), service_); }
    // Service passes until no read is in flight (at most ten).
    void PassUntilIdle() {
        for (int i = 0; i < 10 && service_->request_kind != uint32_t(title::kLeaderboardRequestNone); ++i)
            Pass();
    }

    // `count` players ranked from 1, ids first_id, first_id + 1, ..., each
    // with its rank as the wins column (32-bit).
    static std::vector<title::xapi::StatsRow> RankedRows(uint32_t count, uint64_t first_id = 0x1000) {
        std::vector<title::xapi::StatsRow> rows;
        for (uint32_t i = 0; i < count; ++i) {
            title::xapi::StatsRow row;
            row.xuid = first_id + i;
            row.rating = int64_t(100000 - i);
            row.gamer_name = "player" + std::to_string(i + 1);
            row.columns.push_back({kWinsColumn, title::xapi::kStatsValueInt32, i + 1});
            rows.push_back(row);
        }
        return rows;
    }

    // A guest list of 32-bit column ids.
    uint32_t ColumnIds(const std::vector<uint32_t>& ids) {
        const uint32_t list = Alloc(uint32_t(4 * ids.size() + 4));
        for (size_t i = 0; i < ids.size(); ++i) Store32(list + uint32_t(4 * i), ids[i]);
        return list;
    }
    uint32_t StartRead(uint32_t mode, int32_t user = 0) {
        return title::StartLeaderboardRead(guest(), service_, user, kView, 1, ColumnIds({kWinsColumn}), mode);
    }

    // Puts `views` into the results buffer as a completed read of `kind`, for
    // the next service pass to take.
    void CompletedRead(uint32_t kind, const std::vector<title::xapi::StatsViewResult>& views) {
        const uint32_t size = title::xapi::StatsResultsSize(views);
        ASSERT_FALSE(title::EnsureStatsResultsBuffer(guest(), service_, size));
        title::xapi::WriteStatsResults(service_->results, views);
        std::memset(GuestToHost(title::ReadOverlappedOf(service_)), 0, title::xapi::kOverlappedSize);
        service_->request_kind = kind;
    }

    // Ranks of a page's rows, in order.
    std::vector<uint32_t> PageRanks(GuestPtr<title::LeaderboardPage> page) {
        std::vector<uint32_t> ranks;
        for (uint32_t k = 0; k < page->row_count; ++k) ranks.push_back(page->rows[k].rank);
        return ranks;
    }

  private:
    title::LeaderboardServicePtr service_;
};

}  // namespace test
