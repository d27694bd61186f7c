// The statistics of a list of players, and the queue of statistics writes
// into the current online session with a rank estimate per write.

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session.h"

namespace title {

namespace {

// The stack buffer and the size handed to the estimate call both use this value, so they cannot
// drift apart.
constexpr uint32_t kRankAnswerSize = 12;

// The handle of the online manager's current session, or none.
bool CurrentSessionHandle(Guest& g, uint32_t* handle) {
    // Either link may be missing: no manager, or a manager without a session. `handle` is then
    // left unwritten, so callers test the result before using it.
    const uint32_t manager = GetOnlineManager(g);
    if (manager == 0) return false;
    const uint32_t session = GuestPtr<OnlineManager>(manager)->session;
    if (session == 0) return false;
    *handle = GuestPtr<OnlineSession>(session)->handle;
    return true;
}

// The rating a write's first property gives: an integer, a 32-bit one
// widened. A double or nothing gives no rating to estimate from.
bool FirstPropertyRating(GuestPtr<StatsWriteRequest> request, int64_t* rating) {
    // Slots past the count are just zero fill, so the count is tested before slot 0 is read.
    if (request->view.property_count == 0u) return false;
    const xapi::StatsTypedValue& value = request->properties[0].value;
    // The value bytes are big-endian. The signed cast comes before the widening: the bytes FF FF
    // FF FE load as 4294967294, become -2 as an int32_t and stay -2 in 64 bits.
    switch (value.type) {
        case xapi::kStatsValueInt32:
            *rating = int32_t(LoadBE<uint32_t>(value.value));
            return true;
        case xapi::kStatsValueInt64:
            *rating = int64_t(LoadBE<uint64_t>(value.value));
            return true;
        default:
            return false;
    }
}

// Best effort: on any failure it returns without a report, and StartStatsWrite sends the write all
// the same. Without an overlapped record the estimate call is synchronous, so the listener is
// called before the write goes out.
void EstimateWriteRank(Guest& g, LeaderboardServicePtr service, GuestPtr<StatsWriteRequest> request) {
    int64_t rating = 0;
    if (!FirstPropertyRating(request, &rating)) return;
    const uint32_t view_id = request->view.view_id;
    StackBuffer ask(g, sizeof(xapi::RankEstimateRequest));
    GuestPtr<xapi::RankEstimateRequest> rank_request = ask.As<xapi::RankEstimateRequest>();
    rank_request->view_id = view_id;
    rank_request->rating = rating;
    StackBuffer answer(g, kRankAnswerSize);
    if (xapi::XUserEstimateRankForRatings(1, ask.address(), kRankAnswerSize, answer.address(), 0) !=
        xapi::kErrorSuccess)
        return;
    // The answer holds a count and the address of a rank array, not the ranks themselves. With a
    // count of 0 there is no first rank to read.
    if (Load32(answer.address() + xapi::kRankAnswerCount) == 0) return;
    // The inner load fetches the array's address, the outer one its first rank; one request was
    // made, so one rank is enough.
    const uint32_t rank = Load32(Load32(answer.address() + xapi::kRankAnswerRanks));
    const uint32_t listener = service->cache.listener;
    if (listener != 0)
        CallVirtual(g, listener, kListenerRankEstimatedSlot, uint64_t(request->player_id), view_id, rank,
                    rating);
}

}  // namespace

// Starts the read in two steps: a first request without an overlapped record asks how large the
// results will be, a second one with it fills a block of that size. Gives 1 only when the second
// request is pending; CompletePlayerStats then turns the results into rows. A busy or failed start
// gives 0.
uint32_t ReadPlayerStats(Guest& g, LeaderboardServicePtr service, uint32_t player_count, uint32_t player_ids,
                         uint32_t view_id, uint32_t column_count, uint32_t column_ids) {
    LeaderboardCachePtr cache = CacheOf(service);
    LeaderboardLock lock(g, cache->player_stats_lock);
    // The read in flight takes its ids from the list when it completes: while
    // it runs the list must stay as it is.
    if (cache->player_stats_busy != 0) return 0;
    // A null list counts as empty, and a longer list is cut to kPlayerStatsIds, the bound used for
    // the fixed id array.
    const uint32_t count = player_ids == 0 ? 0 : std::min(player_count, kPlayerStatsIds);
    for (uint32_t i = 0; i < count; ++i)
        Store64(online_data::kPlayerStatsIdList + 8 * i, Load64(player_ids + 8 * i));

    // The old rows go before the new request is made, so FindPlayerStatsRow finds nothing until
    // completion, and also when the start fails below. Pointer and count are cleared together
    // because the lookup trusts the count.
    FreeTracked(g, cache->player_rows);
    cache->player_rows = 0u;
    cache->player_row_count = 0u;
    xapi::StatsSpec& spec = service->player_stats_spec;
    std::memset(&spec, 0, sizeof(spec));
    spec.view_id = view_id;
    const uint32_t columns = column_ids == 0 ? 0 : std::min(column_count, xapi::kStatsSpecColumns);
    spec.column_count = columns;
    // Ids arrive as 32-bit words and keep their low 16 bits: 0x00010002 would become 2.
    for (uint32_t c = 0; c < columns; ++c) spec.column_ids[c] = uint16_t(Load32(column_ids + 4 * c));

    StackBuffer block(g, xapi::kReadByIdsBlockSize);
    const uint32_t b = block.address();
    Store32(b + xapi::kReadByIdsTitle, xapi::kStatsTitleCurrent);
    Store32(b + xapi::kReadByIdsCount, count);
    // The block refers to the ids and the spec by address. Both stand in storage that outlives
    // this call, as the request is still running after the return.
    Store32(b + xapi::kReadByIdsXuids, online_data::kPlayerStatsIdList);
    Store32(b + xapi::kReadByIdsSpecCount, 1);
    Store32(b + xapi::kReadByIdsSpecs, service.At(&LeaderboardService::player_stats_spec).address());
    // "Insufficient buffer" is the wanted answer here, since it comes with the size. Any other
    // answer, success included, ends the attempt.
    if (xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgStatsReadByIds, 0, b,
                                 xapi::kReadByIdsBlockSize) != xapi::kErrorInsufficientBuffer)
        return 0;
    const uint32_t size = Load32(b + xapi::kReadByIdsSize);
    // The results of the previous read are freed only once the new size is known.
    FreeTracked(g, service->player_stats_results);
    service->player_stats_results = AllocTracked(g, size);
    // player_stats_busy is still 0 here, so a later call may try again.
    if (service->player_stats_results == 0u) return 0;
    std::memset(GuestToHost(service->player_stats_results), 0, size);

    const uint32_t overlapped = PlayerStatsOverlappedOf(service);
    // The same overlapped record serves each read, so the state of the last one is wiped first.
    std::memset(GuestToHost(overlapped), 0, xapi::kOverlappedSize);
    Store32(b + xapi::kReadByIdsResults, service->player_stats_results);
    if (xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgStatsReadByIds, overlapped, b,
                                 xapi::kReadByIdsBlockSize) != xapi::kErrorIoPending)
        return 0;
    // Set last: each earlier return leaves the flag at 0 and does not block the next read.
    cache->player_stats_busy = 1;
    return 1;
}

// Copies the ranked rows of a finished read into a block of their own. If the read failed or
// brought no rows, the list stays as ReadPlayerStats left it, empty.
void CompletePlayerStats(Guest& g, LeaderboardServicePtr service) {
    LeaderboardCachePtr cache = CacheOf(service);
    GuestPtr<xapi::StatsResultsHeader> header(service->player_stats_results);
    // The last argument asks the call to wait, so the results are complete once it reports
    // success.
    if (xapi::XGetOverlappedResult(PlayerStatsOverlappedOf(service), 0, 1) == xapi::kErrorSuccess && header &&
        header->view_count != 0u) {
        // The request carried one spec, so only the first view is looked at.
        GuestPtr<xapi::StatsResultView> view(header->views);
        const uint32_t rows = view->row_count;
        auto row_at = [&view](uint32_t k) {
            return GuestPtr<xapi::StatsResultRow>(view->rows + k * uint32_t(sizeof(xapi::StatsResultRow)));
        };
        if (rows != 0) {
            uint32_t ranked = 0;
            // Rows of rank 0 are left out. They are counted first to size the block exactly: ranks
            // 5, 0, 9 give 2, and the copies land in slots 0 and 1.
            for (uint32_t k = 0; k < rows; ++k) ranked += row_at(k)->rank != 0u ? 1 : 0;
            FreeTracked(g, cache->player_rows);
            cache->player_rows = 0u;
            cache->player_row_count = 0u;
            if (ranked != 0) {
                // If this fails, pointer and count remain 0 and lookups see an empty list.
                const uint32_t copies = AllocTracked(g, ranked * uint32_t(sizeof(LeaderboardRow)));
                if (copies != 0) {
                    std::memset(GuestToHost(copies), 0, ranked * sizeof(LeaderboardRow));
                    uint32_t out = 0;
                    for (uint32_t k = 0; k < rows; ++k) {
                        if (row_at(k)->rank == 0u) continue;
                        // `out` advances only for a copied row, so it ends at `ranked` and stays
                        // inside the block.
                        CopyStatsRow(
                            g, GuestPtr<LeaderboardRow>(copies + out++ * uint32_t(sizeof(LeaderboardRow))),
                            row_at(k));
                    }
                    // The block is published after its last row is filled.
                    cache->player_rows = copies;
                    cache->player_row_count = ranked;
                }
            }
        }
    }
    // Cleared on failure too; otherwise ReadPlayerStats would refuse all later reads.
    cache->player_stats_busy = 0;
}
TITLE_FUNCTION_SYNTHETIC(CompletePlayerStats);

// Scans the rows in order and gives the address of the first match, or 0. The address points into
// the shared block, which the next accepted ReadPlayerStats frees, so it must not be kept across
// reads.
uint32_t FindPlayerStatsRow(Guest& g, LeaderboardServicePtr service, uint64_t player_id) {
    LeaderboardCachePtr cache = CacheOf(service);
    LeaderboardLock lock(g, cache->player_stats_lock);
    for (uint32_t i = 0; i < cache->player_row_count; ++i) {
        GuestPtr<LeaderboardRow> row(cache->player_rows + i * uint32_t(sizeof(LeaderboardRow)));
        if (uint64_t(row->player_id) == player_id) return row.address();
    }
    return 0;
}

// Copies the caller's properties into a request of its own and queues that. The queue then holds
// the request until AdvanceStatsWrites takes it out and frees it; nothing is sent from here.
void QueueStatsWrite(Guest& g, LeaderboardServicePtr service, uint64_t player_id, uint32_t view_id,
                     uint32_t property_count, uint32_t properties) {
    LeaderboardLock lock(g, service->cache.writes_lock);
    GuestPtr<StatsWriteRequest> request(AllocTracked(g, sizeof(StatsWriteRequest)));
    if (!request) return;
    std::memset(request.get(), 0, sizeof(StatsWriteRequest));
    const uint32_t count = properties == 0 ? 0 : std::min(property_count, kStatsWriteProperties);
    request->player_id = player_id;
    request->view.view_id = view_id;
    request->view.property_count = count;
    // The view points at the property array inside the same block, so a request must not be moved
    // or copied to another address.
    request->view.properties = request.address() + uint32_t(offsetof(StatsWriteRequest, properties));
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<StatsPropertyInput> in(properties + i * uint32_t(sizeof(StatsPropertyInput)));
        xapi::StatsProperty& out = request->properties[i];
        out.property_id = uint32_t(in->property_id);
        // The title's type codes are mapped to the platform's, while the value bytes are copied
        // unswapped, which is why FirstPropertyRating loads them as big-endian.
        switch (uint32_t(in->value_type)) {
            case kStatsColumnInt32:
                out.value.type = xapi::kStatsValueInt32;
                std::memcpy(out.value.value, in->value, 4);
                break;
            case kStatsColumnInt64:
                out.value.type = xapi::kStatsValueInt64;
                std::memcpy(out.value.value, in->value, 8);
                break;
            case kStatsColumnDouble:
                out.value.type = xapi::kStatsValueDouble;
                std::memcpy(out.value.value, in->value, 8);
                break;
            default:
                // An unknown type is reported, but the property still counts: its id is set and
                // its type and value stay zero.
                AssertMsgValue(g, 0, online_data::kStatsPropertyTypeMessage, uint32_t(in->property_id),
                               uint32_t(in->value_type));
                break;
        }
    }
    // No node refers to the request after a failed push, so it is freed here or it would leak.
    if (PushPointerQueue(g, service.At(&LeaderboardService::write_queue), request.address()) == 0) {
        FreeTracked(g, request.address());
        return;
    }
    // Only an idle service changes state. A write in flight must keep its state, or
    // AdvanceStatsWrites would not collect its result.
    if (service->write_state == kStatsWriteIdle) {
        service->write_state = kStatsWriteWaiting;
        service->cache.writes_pending = 1;
    }
}

// True means the write is in flight and `request` must live until it completes. On false the state
// is unchanged and the caller still has to free the request.
bool StartStatsWrite(Guest& g, LeaderboardServicePtr service, GuestPtr<StatsWriteRequest> request) {
    const uint32_t overlapped = WriteOverlappedOf(service);
    // One overlapped record serves all writes, so the previous result must have been collected
    // before this wipe.
    std::memset(GuestToHost(overlapped), 0, xapi::kOverlappedSize);
    uint32_t handle = 0;
    if (!CurrentSessionHandle(g, &handle)) return false;
    EstimateWriteRank(g, service, request);

    StackBuffer block(g, xapi::kStatsWriteBlockSize);
    const uint32_t b = block.address();
    Store32(b + xapi::kStatsWriteHandle, handle);
    Store32(b + xapi::kStatsWriteViewCount, 1);
    Store64(b + xapi::kStatsWriteXuid, request->player_id);
    // The platform gets the address of the view inside the request, not a copy made here.
    Store32(b + xapi::kStatsWriteViews, request.At(&StatsWriteRequest::view).address());
    if (xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgStatsWrite, overlapped, b,
                                 xapi::kStatsWriteBlockSize) != xapi::kErrorIoPending)
        return false;
    service->write_state = kStatsWriteInFlight;
    return true;
}
TITLE_FUNCTION_SYNTHETIC(StartStatsWrite);

// Ends the write in flight, waiting for it if need be, then starts the next one that can be
// started. With three writes queued and a session, three calls start one each and a fourth
// flushes; without a session, one call drops all three and goes idle.
void AdvanceStatsWrites(Guest& g, LeaderboardServicePtr service) {
    const uint32_t overlapped = WriteOverlappedOf(service);
    if (service->write_state == kStatsWriteInFlight) {
        // A failed write is reported and then freed like a successful one; it is not queued again.
        if (xapi::XGetOverlappedResult(overlapped, 0, 1) != xapi::kErrorSuccess)
            AssertMsgValue(g, 0, online_data::kStatsWriteFailedMessage,
                           xapi::XGetOverlappedExtendedError(overlapped));
        FreeTracked(g, service->current_write);
        service->current_write = 0u;
    }
    auto queue = service.At(&LeaderboardService::write_queue);
    while (IsPointerQueueEmpty(queue) == 0) {
        service->write_state = kStatsWriteWaiting;
        GuestPtr<StatsWriteRequest> request(PopPointerQueue(g, queue));
        service->current_write = request.address();
        // On success the request stays in current_write, where the next call finds and frees it.
        // One that cannot start is dropped and the loop tries the next.
        if (request && StartStatsWrite(g, service, request)) return;
        FreeTracked(g, request.address());
        service->current_write = 0u;
    }
    uint32_t handle = 0;
    // Reached with the queue empty and nothing in flight. The flush needs a session, its block is
    // the handle alone, and its result does not hold up the return to idle.
    if (CurrentSessionHandle(g, &handle)) {
        StackBuffer block(g, 4);
        Store32(block.address() + xapi::kStatsWriteHandle, handle);
        xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgStatsFlush, 0, block.address(), 4);
    }
    service->write_state = kStatsWriteIdle;
    service->cache.writes_pending = 0;
}
TITLE_FUNCTION_SYNTHETIC(AdvanceStatsWrites);

}  // namespace title
