// The leaderboard reads: by rank, around the player and among the player's
// friends, started on the caller's thread and completed by the service pass.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_users.h"

namespace title {

namespace {

// One enumeration asks for at most this many friends, starting from the first.
constexpr uint32_t kFriendsPerRead = 100;
// Either bit marks a friendship that is not yet confirmed by both sides; such records are left out
// of the friend list.
constexpr uint32_t kPendingFriendBits = xapi::kFriendRequestSent | xapi::kFriendRequestReceived;

// The marker value makes this harmless when nothing is open, and resetting it prevents the same
// handle from being closed twice.
void CloseReadEnumerator(LeaderboardServicePtr service) {
    if (uint32_t(service->enumerator) == kNoStatsEnumerator) return;
    xapi::CloseEnumerator(service->enumerator);
    service->enumerator = kNoStatsEnumerator;
}

// Each request must start from a zeroed block, or the status of the previous one could be taken
// for its own.
void ClearReadOverlapped(LeaderboardServicePtr service) {
    std::memset(GuestToHost(ReadOverlappedOf(service)), 0, xapi::kOverlappedSize);
}

// Issues the overlapped enumeration of the enumerator just created into the
// results buffer; 0 when it is under way.
uint32_t EnumerateIntoResults(Guest& g, LeaderboardServicePtr service, uint32_t size, uint32_t kind) {
    // A true answer means the buffer could not be provided.
    if (EnsureStatsResultsBuffer(g, service, size)) {
        CloseReadEnumerator(service);
        return 1;
    }
    ClearReadOverlapped(service);
    // The full capacity is passed, which may exceed the size asked for when an earlier read needed
    // more. With an overlapped block, pending is the one answer that means the request was
    // accepted.
    const uint32_t answer = xapi::XamEnumerate(service->enumerator, 0, service->results,
                                               service->results_capacity, 0, ReadOverlappedOf(service));
    if (answer == xapi::kErrorIoPending) {
        // The kind is set only once the request is under way. Until a completion resets it, it
        // makes the other requests refuse to start.
        service->request_kind = kind;
        return 0;
    }
    CloseReadEnumerator(service);
    return 1;
}

// The specification is filled by StartLeaderboardRead and reused by later page requests, so it has
// to be set before any of them.
uint32_t ReadSpecOf(LeaderboardServicePtr service) {
    return service.At(&LeaderboardService::read_spec).address();
}

// The first view of the results of a completed read, or null.
GuestPtr<xapi::StatsResultView> FirstResultView(LeaderboardServicePtr service) {
    GuestPtr<xapi::StatsResultsHeader> header(service->results);
    // Each request names a single specification, so the first view is the one that answers it.
    if (!header || header->view_count == 0u) return GuestPtr<xapi::StatsResultView>(0u);
    return GuestPtr<xapi::StatsResultView>(header->views);
}

// There is no range check; k must be below the view's row_count.
GuestPtr<xapi::StatsResultRow> ResultRowAt(GuestPtr<xapi::StatsResultView> view, uint32_t k) {
    return GuestPtr<xapi::StatsResultRow>(view->rows + k * uint32_t(sizeof(xapi::StatsResultRow)));
}

// The page comes back stamped and empty: the caller copies the rows in and sets row_count. The
// index is zero-based, one less than a rank.
GuestPtr<LeaderboardPage> TakeFilledPage(Guest& g, LeaderboardServicePtr service, uint32_t first_index) {
    GuestPtr<LeaderboardPage> page(TakeLeaderboardPage(g, CacheOf(service)));
    page->in_use = 1;
    page->use_stamp = uint32_t(service->cache.service_count);
    page->first_index = first_index;
    page->row_count = 0u;
    return page;
}

// Sorts the view's rows in place by RankLess.
void SortResultRowsByRank(GuestPtr<xapi::StatsResultView> view) {
    // Row addresses are sorted first and the rows moved afterwards. Ranks 7, 0, 3 end up as 3, 7,
    // 0, since RankLess puts unranked rows last.
    const uint32_t count = view->row_count;
    std::vector<uint32_t> order(count);
    for (uint32_t k = 0; k < count; ++k) order[k] = ResultRowAt(view, k).address();
    std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
        return RankLess(GuestPtr<xapi::StatsResultRow>(a), GuestPtr<xapi::StatsResultRow>(b));
    });
    // The rows are copied out in sorted order before any is written back; writing straight into
    // the view would overwrite rows still to be moved. Each row's column address moves with it,
    // and the columns stay where they are.
    std::vector<std::array<uint8_t, sizeof(xapi::StatsResultRow)>> sorted(count);
    for (uint32_t k = 0; k < count; ++k)
        std::memcpy(sorted[k].data(), GuestToHost(order[k]), sorted[k].size());
    for (uint32_t k = 0; k < count; ++k)
        std::memcpy(ResultRowAt(view, k).get(), sorted[k].data(), sorted[k].size());
}

}  // namespace

// True means failure here. The buffer only grows: with a capacity of 4096 a request for 1000 keeps
// it as it is.
bool EnsureStatsResultsBuffer(Guest& g, LeaderboardServicePtr service, uint32_t size) {
    if (uint32_t(service->results_capacity) >= size) return false;
    // The old buffer is freed before the new one is allocated, so its contents are lost and no
    // read may still be writing into it. The request functions ensure that by checking
    // request_kind first.
    FreeTracked(g, service->results);
    service->results = AllocTracked(g, size);
    if (service->results == 0u) {
        // Zero capacity makes the next call try the allocation again, and the null address makes
        // FirstResultView answer null.
        service->results_capacity = 0u;
        return true;
    }
    service->results_capacity = size;
    return false;
}
TITLE_FUNCTION_SYNTHETIC(EnsureStatsResultsBuffer);

// Answers 0 when a request is in flight and 1 when none was started. Earlier reads are reset
// first, since a request still marked as running would make the new one refuse.
uint32_t StartLeaderboardRead(Guest& g, LeaderboardServicePtr service, int32_t user_index, uint32_t view_id,
                              uint32_t column_count, uint32_t column_ids, uint32_t mode) {
    ResetLeaderboardReads(g, service);
    LeaderboardCachePtr cache = CacheOf(service);
    // The lock is held until the function returns, so the specification, the request and the
    // pending mark change under it together.
    LeaderboardLock lock(g, cache->reads_lock);
    cache->read_user_index = user_index;
    xapi::StatsSpec& spec = service->read_spec;
    std::memset(&spec, 0, sizeof(spec));
    spec.view_id = view_id;
    // The read request holds 64 columns; a longer list would run past it.
    const uint32_t columns = column_ids == 0 ? 0 : std::min(column_count, xapi::kStatsSpecColumns);
    spec.column_count = columns;
    // The caller's list holds 32-bit words and the specification 16-bit ids, so only the low half
    // is kept: 0x00010005 becomes 5.
    for (uint32_t c = 0; c < columns; ++c) spec.column_ids[c] = uint16_t(Load32(column_ids + 4 * c));

    // Nothing started answers 1 and leaves the first read unmarked: a pending
    // mark with no read in flight would keep the screen loading for ever.
    uint32_t result = 1;
    // The player's id is needed to find the player's own row, to centre a read and to head the
    // friend list. Without it no read is started.
    if (xapi::UserGetXuid(uint32_t(user_index), service.At(&LeaderboardService::own_player_id).address()) ==
        xapi::kErrorSuccess) {
        switch (mode) {
            case kLeaderboardReadOverall:
                // Ranks count from 1, so this asks for the top of the board.
                result = RequestLeaderboardPage(g, service, 1);
                break;
            case kLeaderboardReadFriends:
                // A friend list already gathered is used at once. Otherwise the enumeration runs
                // first, and its completion starts the statistics read.
                result = service->friend_list_ready != 0 ? ReadFriendsStats(g, service)
                                                         : StartFriendsEnumeration(g, service, user_index);
                break;
            case kLeaderboardReadAroundPlayer:
                result = RequestLeaderboardAroundPlayer(g, service, service->own_player_id);
                break;
            default:
                break;
        }
    }
    // The mark tells the completion that totals and the player's position are still to be set; the
    // completion clears it.
    if (result == 0) cache->first_read_pending = 1;
    return result;
}

uint32_t RequestLeaderboardPage(Guest& g, LeaderboardServicePtr service, uint32_t rank_start) {
    // One request at a time: they all share the overlapped block and the results buffer, and a
    // second would overwrite those of the first.
    if (service->request_kind != kLeaderboardRequestNone) return 1;
    StackBuffer size(g, 4);
    // Creating the enumerator also reports the bytes its results need, which sizes the buffer for
    // the enumeration.
    if (xapi::XamUserCreateStatsEnumeratorByRank(
            xapi::kStatsTitleCurrent, rank_start, kLeaderboardReadRows, 1, ReadSpecOf(service),
            size.address(), service.At(&LeaderboardService::enumerator).address()) != xapi::kErrorSuccess)
        return 1;
    return EnumerateIntoResults(g, service, Load32(size.address()), kLeaderboardRequestByRank);
}

// The rows are chosen by the player's id instead of a starting rank, so where they begin is known
// only from the first returned row. CompleteLeaderboardPage works the positions out from its rank.
uint32_t RequestLeaderboardAroundPlayer(Guest& g, LeaderboardServicePtr service, uint64_t player_id) {
    if (service->request_kind != kLeaderboardRequestNone) return 1;
    StackBuffer size(g, 4);
    if (xapi::XamUserCreateStatsEnumeratorByXuid(
            xapi::kStatsTitleCurrent, player_id, kLeaderboardReadRows, 1, ReadSpecOf(service), size.address(),
            service.At(&LeaderboardService::enumerator).address()) != xapi::kErrorSuccess)
        return 1;
    return EnumerateIntoResults(g, service, Load32(size.address()), kLeaderboardRequestAroundPlayer);
}
TITLE_FUNCTION_SYNTHETIC(RequestLeaderboardAroundPlayer);

// This is the first of two steps: it fetches friend records, not statistics.
// CompleteFriendsEnumeration turns them into ids and goes on to ReadFriendsStats.
uint32_t StartFriendsEnumeration(Guest& g, LeaderboardServicePtr service, int32_t user_index) {
    if (service->request_kind != kLeaderboardRequestNone) return 1;
    StackBuffer size(g, 4);
    if (xapi::XamFriendsCreateEnumerator(uint32_t(user_index), 0, kFriendsPerRead, size.address(),
                                         service.At(&LeaderboardService::enumerator).address()) !=
        xapi::kErrorSuccess)
        return 1;
    return EnumerateIntoResults(g, service, Load32(size.address()), kLeaderboardRequestFriends);
}
TITLE_FUNCTION_SYNTHETIC(StartFriendsEnumeration);

// The same message is sent twice: first without an overlapped block to learn the size, then
// overlapped with the buffer filled in. The friend ids and their count must be in place already.
uint32_t ReadFriendsStats(Guest& g, LeaderboardServicePtr service) {
    if (service->request_kind != kLeaderboardRequestNone) return 1;
    StackBuffer block(g, xapi::kReadByIdsBlockSize);
    const uint32_t b = block.address();
    Store32(b + xapi::kReadByIdsTitle, xapi::kStatsTitleCurrent);
    Store32(b + xapi::kReadByIdsCount, service->friend_id_count);
    Store32(b + xapi::kReadByIdsXuids, service.At(&LeaderboardService::friend_ids).address());
    Store32(b + xapi::kReadByIdsSpecCount, 1);
    Store32(b + xapi::kReadByIdsSpecs, ReadSpecOf(service));
    // Insufficient buffer is the expected answer to the size query, as it comes with the needed
    // size in the block. Anything else ends the attempt.
    if (xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgStatsReadByIds, 0, b,
                                 xapi::kReadByIdsBlockSize) != xapi::kErrorInsufficientBuffer)
        return 1;
    if (EnsureStatsResultsBuffer(g, service, Load32(b + xapi::kReadByIdsSize))) return 1;
    ClearReadOverlapped(service);
    // The size field now carries the buffer's capacity in, where the first call used it to hand
    // the needed size out.
    Store32(b + xapi::kReadByIdsSize, service->results_capacity);
    Store32(b + xapi::kReadByIdsResults, service->results);
    if (xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgStatsReadByIds,
                                 ReadOverlappedOf(service), b,
                                 xapi::kReadByIdsBlockSize) != xapi::kErrorIoPending)
        return 1;
    service->request_kind = kLeaderboardRequestFriendsStats;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ReadFriendsStats);

// Finishes reads by rank and around the player. Whatever the result, the steps at the end run, so
// a failed read does not block the next one.
void CompleteLeaderboardPage(Guest& g, LeaderboardServicePtr service) {
    LeaderboardCachePtr cache = CacheOf(service);
    const uint32_t kind = service->request_kind;
    if (xapi::XGetOverlappedResult(ReadOverlappedOf(service), 0, 1) == xapi::kErrorSuccess) {
        if (GuestPtr<xapi::StatsResultView> view = FirstResultView(service)) {
            uint32_t rows = view->row_count;
            // Only the first read sets the total and the player's position; later page reads leave
            // both alone.
            if (cache->first_read_pending != 0) {
                cache->total_rows = rows != 0 ? uint32_t(view->total_rows) : 0u;
                cache->own_index = 0u;
                if (kind == kLeaderboardRequestAroundPlayer) {
                    for (uint32_t k = 0; k < rows; ++k) {
                        if (uint64_t(ResultRowAt(view, k)->xuid) != uint64_t(service->own_player_id))
                            continue;
                        // The position is zero-based and assumes consecutive ranks. If the first
                        // row has rank 41 and the player is at k = 5, the index is 5 + 41 - 1 =
                        // 45, which is rank 46.
                        cache->own_index = k + uint32_t(ResultRowAt(view, 0)->rank) - 1;
                        break;
                    }
                }
            }
            // A page has room for a fixed number of rows, so the excess is reported and dropped
            // before the copy loop could run past its end.
            if (rows > kLeaderboardPageRows) {
                AssertMsgValue(g, 0, online_data::kStatsRowCountMessage, rows);
                rows = kLeaderboardPageRows;
            }
            // An empty result takes no page from the cache, and there would be no first row to
            // read a rank from.
            if (rows != 0) {
                GuestPtr<LeaderboardPage> page =
                    TakeFilledPage(g, service, uint32_t(ResultRowAt(view, 0)->rank) - 1);
                page->row_count = rows;
                for (uint32_t k = 0; k < rows; ++k) CopyStatsRow(g, PageRowAt(page, k), ResultRowAt(view, k));
            }
        }
    }
    CloseReadEnumerator(service);
    cache->first_read_pending = 0;
    service->request_kind = kLeaderboardRequestNone;
}
TITLE_FUNCTION_SYNTHETIC(CompleteLeaderboardPage);

void CompleteFriendsEnumeration(Guest& g, LeaderboardServicePtr service) {
    StackBuffer items(g, 4);
    const uint32_t result = xapi::XGetOverlappedResult(ReadOverlappedOf(service), items.address(), 1);
    // No more items and function failed are handled as having no friends: the list then holds the
    // player alone and still counts as ready. Other errors leave an earlier list unchanged.
    if (result == xapi::kErrorSuccess || result == xapi::kErrorNoMoreItems ||
        result == xapi::kErrorFunctionFailed) {
        // The player comes first so that their own row is among the friends' results.
        service->friend_ids[0] = uint64_t(service->own_player_id);
        uint32_t count = 1;
        service->friend_list_ready = 1;
        if (result == xapi::kErrorSuccess) {
            // Never more records than the buffer holds, nor than the list has room for.
            const uint32_t delivered = std::min<uint32_t>(
                Load32(items.address()), service->results_capacity / uint32_t(sizeof(xapi::FriendRecord)));
            // Counting starts at 1 because the player has the first slot, which leaves
            // kFriendIdSlots - 1 places for friends.
            for (uint32_t i = 0; i < delivered && count < kFriendIdSlots; ++i) {
                GuestPtr<xapi::FriendRecord> record(service->results +
                                                    i * uint32_t(sizeof(xapi::FriendRecord)));
                if ((uint32_t(record->state) & kPendingFriendBits) != 0) continue;
                service->friend_ids[count++] = uint64_t(record->xuid);
            }
        }
        service->friend_id_count = count;
    }
    CloseReadEnumerator(service);
    // The kind must be cleared before the call below, because ReadFriendsStats refuses while a
    // request is marked. The friend ids are already copied out, so it may reuse or replace the
    // results buffer.
    service->request_kind = kLeaderboardRequestNone;
    // A statistics read that does not start leaves nothing in flight: the
    // first read is over then, or the screen would wait on it for ever.
    if (service->friend_id_count != 0u && service->friend_list_ready != 0 &&
        ReadFriendsStats(g, service) == 0)
        return;
    service->cache.first_read_pending = 0;
}
TITLE_FUNCTION_SYNTHETIC(CompleteFriendsEnumeration);

void CompleteFriendsStats(Guest& g, LeaderboardServicePtr service) {
    LeaderboardCachePtr cache = CacheOf(service);
    if (xapi::XGetOverlappedResult(ReadOverlappedOf(service), 0, 1) == xapi::kErrorSuccess) {
        if (GuestPtr<xapi::StatsResultView> view = FirstResultView(service)) {
            // The total starts at zero and grows with each ranked row, serving as the running
            // index in the loop below.
            cache->total_rows = 0u;
            cache->own_index = 0u;
            const uint32_t rows = view->row_count;
            if (rows != 0) {
                SortResultRowsByRank(view);
                GuestPtr<LeaderboardPage> page(0u);
                for (uint32_t k = 0; k < rows; ++k) {
                    GuestPtr<xapi::StatsResultRow> row = ResultRowAt(view, k);
                    // Rank 0 marks a row without a place on this board; it is neither counted nor
                    // given a position.
                    if (row->rank == 0u) continue;
                    // A new page starts when there is none yet or the current one is full. Its
                    // first index is the place among the ranked friends, not the rank on the whole
                    // board.
                    if (!page || uint32_t(page->row_count) >= kLeaderboardPageRows)
                        page = TakeFilledPage(g, service, cache->total_rows);
                    // The index is taken before the total grows. With ranks 12, 40 and 90 and the
                    // player at 40, it is 1.
                    if (uint64_t(row->xuid) == uint64_t(service->own_player_id))
                        cache->own_index = cache->total_rows;
                    cache->total_rows = cache->total_rows + 1;
                    CopyStatsRow(g, PageRowAt(page, page->row_count), row);
                    page->row_count = page->row_count + 1;
                }
            }
        }
    }
    // No enumerator is closed here, because ReadFriendsStats does not open one.
    cache->first_read_pending = 0;
    service->request_kind = kLeaderboardRequestNone;
}
TITLE_FUNCTION_SYNTHETIC(CompleteFriendsStats);

// Two unranked rows compare as not less either way, which std::sort needs for a valid order. Rank
// 5 comes before rank 0, and rank 0 never comes before anything.
bool RankLess(GuestPtr<xapi::StatsResultRow> a, GuestPtr<xapi::StatsResultRow> b) {
    const uint32_t rank_a = a->rank;
    const uint32_t rank_b = b->rank;
    return rank_a != 0 && (rank_b == 0 || rank_a < rank_b);
}

void CopyStatsRow(Guest& g, GuestPtr<LeaderboardRow> destination, GuestPtr<xapi::StatsResultRow> source) {
    destination->player_id = uint64_t(source->xuid);
    destination->rank = uint32_t(source->rank);
    destination->rating = int64_t(source->rating);
    // The length is that of the destination field, so the source name must be at least as long.
    std::memcpy(destination->gamer_name, source->gamer_name, sizeof(destination->gamer_name));
    const uint32_t count = source->column_count;
    destination->column_count = count;
    // The bound keeps the copy within the columns a destination row has room for.
    for (uint32_t i = 0; i < std::min(count, kStatsRowColumns); ++i) {
        GuestPtr<xapi::StatsResultColumn> column(source->columns +
                                                 i * uint32_t(sizeof(xapi::StatsResultColumn)));
        StatsColumnValue& out = destination->columns[i];
        out.column_id = uint16_t(column->column_id);
        // The value is copied as raw bytes, so it keeps the byte order it had in the results. Its
        // meaning depends on value_type, and a 32-bit integer fills only the first four bytes.
        const uint8_t* value = column->value.value;
        switch (column->value.type) {
            case xapi::kStatsValueInt32:
                out.value_type = kStatsColumnInt32;
                std::memcpy(out.value, value, 4);
                break;
            case xapi::kStatsValueInt64:
                out.value_type = kStatsColumnInt64;
                std::memcpy(out.value, value, 8);
                break;
            case xapi::kStatsValueDouble:
                out.value_type = kStatsColumnDouble;
                std::memcpy(out.value, value, 8);
                break;
            default:
                // An unknown type is reported and the loop goes on with the remaining columns.
                AssertMsgValue(g, 0, online_data::kStatsColumnTypeMessage, uint32_t(out.column_id),
                               uint32_t(column->value.type));
                break;
        }
    }
}

}  // namespace title
