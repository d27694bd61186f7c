/*
 * Replaces part of a real leaderboard service by giving the object its own copy of the virtual
 * table. Three slots of the copy lead to host functions that log a line and return at once, while
 * the rest keep their real targets. The log is static because those functions receive no pointer
 * to the fake. Tests fill the service's cache directly through the setters, and code under test
 * reads it as if a read had delivered it.
 */
#include "tests/support/leaderboard_reader_fake.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"

namespace test {

namespace {

using namespace title;

uint32_t FakeLeaderboardStart(Guest&, uint32_t, int32_t user, int32_t view, int32_t count, uint32_t values,
                              int32_t mode) {
    // User 1, view 2, values 5 and 6 and mode 0 give "start 1 2 [5,6] 0". A null values address
    // gives empty brackets whatever the count.
    std::string call = "start " + std::to_string(user) + " " + std::to_string(view) + " [";
    for (int32_t i = 0; values != 0 && i < count; ++i)
        call += (i ? "," : "") + std::to_string(int32_t(Load32(values + 4 * uint32_t(i))));
    FakeLeaderboardReader::Calls().push_back(call + "] " + std::to_string(mode));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(FakeLeaderboardStart);

void FakeLeaderboardReset(Guest&, uint32_t) { FakeLeaderboardReader::Calls().push_back("reset"); }
TITLE_FUNCTION_SYNTHETIC(FakeLeaderboardReset);

uint32_t FakeLeaderboardPage(Guest&, uint32_t, uint32_t rank_start) {
    FakeLeaderboardReader::Calls().push_back("page " + std::to_string(rank_start));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(FakeLeaderboardPage);

}  // namespace

// The list is shared by all fakes in the process and emptied when one is constructed, so it can
// still be read after the fake is gone.
std::vector<std::string>& FakeLeaderboardReader::Calls() {
    static std::vector<std::string> calls;
    return calls;
}

std::vector<std::string> FakeLeaderboardReader::Starts() {
    std::vector<std::string> starts;
    std::copy_if(Calls().begin(), Calls().end(), std::back_inserter(starts),
                 [](const std::string& c) { return c.starts_with("start"); });
    return starts;
}

FakeLeaderboardReader::FakeLeaderboardReader(Guest& g) : g_(g) {
    Calls().clear();
    reader_ = AllocTracked(g, sizeof(LeaderboardService));
    ConstructLeaderboardService(g, LeaderboardServicePtr(reader_), 0);
    table_ = AllocTracked(g, 4 * kLeaderboardServiceSlotCount);
    // Copying the table leaves the title's own one untouched, so other services are not affected
    // by the replaced slots.
    for (uint32_t slot = 0; slot < kLeaderboardServiceSlotCount; ++slot)
        Store32(table_ + 4 * slot, Load32(online_data::kLeaderboardServiceVtable + 4 * slot));
    Store32(table_ + 4 * kStartLeaderboardReadSlot, GuestAddressOf<&FakeLeaderboardStart>());
    Store32(table_ + 4 * kResetLeaderboardReadsSlot, GuestAddressOf<&FakeLeaderboardReset>());
    Store32(table_ + 4 * kRequestLeaderboardPageSlot, GuestAddressOf<&FakeLeaderboardPage>());
    LeaderboardServicePtr(reader_)->cache.vtable = table_;
    GuestPtr<OnlineManager>(GetOnlineManager(g))->leaderboards = reader_;
}

// The order matters: the manager lets go of the reader before it is deleted, and the real table is
// put back so that deletion does not run through the fake one. The copy is freed last, when
// nothing points to it. The manager may already be gone, hence the test for zero.
FakeLeaderboardReader::~FakeLeaderboardReader() {
    if (const uint32_t manager = GetOnlineManager(g_)) GuestPtr<OnlineManager>(manager)->leaderboards = 0u;
    LeaderboardServicePtr(reader_)->cache.vtable = online_data::kLeaderboardServiceVtable;
    DeleteLeaderboardService(g_, LeaderboardServicePtr(reader_), 1);
    FreeTracked(g_, table_);
}

void FakeLeaderboardReader::SetReadPending(bool pending) {
    LeaderboardServicePtr(reader_)->cache.first_read_pending = pending ? 1 : 0;
}

// A row_count of zero or more sets the total apart from the rows present: three rows with a count
// of 50 give a page of 3 in a board of 50. A negative count uses the number of rows.
void FakeLeaderboardReader::SetRows(const std::vector<FakeLeaderboardRow>& rows, uint32_t current_row,
                                    int32_t row_count) {
    LeaderboardCachePtr cache = CacheOf(LeaderboardServicePtr(reader_));
    GuestPtr<LeaderboardPage> page = PageAt(cache, 0);
    page->in_use = 1;
    page->first_index = 0u;
    page->row_count = uint32_t(rows.size());
    for (uint32_t k = 0; k < rows.size(); ++k) {
        GuestPtr<LeaderboardRow> row = PageRowAt(page, k);
        std::memset(row.get(), 0, sizeof(LeaderboardRow));
        row->player_id = rows[k].player_id;
        row->rank = uint32_t(rows[k].rank);
        row->rating = rows[k].rating;
        // The row was zeroed, so a shorter name is followed by zeros; a name that fills the field
        // has no terminator.
        std::memcpy(row->gamer_name, rows[k].gamer_tag.data(),
                    std::min(rows[k].gamer_tag.size(), sizeof(row->gamer_name)));
    }
    cache->total_rows = row_count < 0 ? uint32_t(rows.size()) : uint32_t(row_count);
    cache->own_index = current_row;
}

// Changes the total alone; the rows in page 0 and their count stay as they were.
void FakeLeaderboardReader::SetRowCount(uint32_t count) {
    CacheOf(LeaderboardServicePtr(reader_))->total_rows = count;
}

}  // namespace test
