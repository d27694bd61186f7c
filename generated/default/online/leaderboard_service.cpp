/*
 * Runs the lifetime of the leaderboard object, its page cache and its step in each worker pass.
 * GetLeaderboardRow answers from cached pages under the reads lock; on a miss it returns 0 and may
 * ask for the page, so a caller has to look again later. ServiceLeaderboards polls the three
 * overlapped blocks and passes each finished one to its completion function under the lock for
 * that work. The cache is the service's first member, so both share one address and CacheOf only
 * changes the pointer type. The table at the end fills the vtables with the functions' guest
 * addresses.
 */
#include "generated/default/online/leaderboard_service.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/online/online_data.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/title_data.h"

namespace title {

// A 32-bit column is widened without its sign: stored bytes FF FF FF FF give 0x00000000FFFFFFFF,
// so a caller that expects -1 must narrow to int32_t first. A double comes back as its bit
// pattern, not as a converted number.
uint64_t StatsColumnBits(const StatsColumnValue& column) {
    if (column.value_type == kStatsColumnInt32) return LoadBE<uint32_t>(column.value);
    return LoadBE<uint64_t>(column.value);
}

// Clears only in_use in each page, because a lookup skips such a page before it reads the other
// fields. The listener and player_stats_busy are left for ConstructLeaderboardService to set.
void InitLeaderboardPageCache(Guest& g, LeaderboardCachePtr cache) {
    cache->vtable = online_data::kLeaderboardPageCacheVtable;
    for (auto& page : cache->pages) page.in_use = 0;
    cache->first_read_pending = 0;
    cache->writes_pending = 0;
    cache->player_rows = 0u;
    cache->player_row_count = 0u;
    cache->total_rows = 0u;
    cache->own_index = 0u;
    cache->service_count = 0u;
    cache->read_user_index = -1;
    cache->reads_lock = CreateLock(g);
    cache->player_stats_lock = CreateLock(g);
    cache->writes_lock = CreateLock(g);
}
TITLE_FUNCTION_SYNTHETIC(InitLeaderboardPageCache);

uint32_t ConstructLeaderboardService(Guest& g, LeaderboardServicePtr service, uint32_t listener) {
    LeaderboardCachePtr cache = CacheOf(service);
    InitLeaderboardPageCache(g, cache);
    // Must follow InitLeaderboardPageCache, which stores the cache's own vtable in this same word.
    service->cache.vtable = online_data::kLeaderboardServiceVtable;
    // ServiceLeaderboards tests request_kind, player_stats_busy and write_state before it polls,
    // so these idle values keep it away from the zeroed overlapped blocks.
    service->request_kind = kLeaderboardRequestNone;
    std::memset(GuestToHost(ReadOverlappedOf(service)), 0, xapi::kOverlappedSize);
    service->enumerator = kNoStatsEnumerator;
    service->results = 0u;
    service->results_capacity = 0u;
    service->friend_id_count = 0u;
    service->friend_list_ready = 0;
    cache->player_stats_busy = 0;
    std::memset(GuestToHost(PlayerStatsOverlappedOf(service)), 0, xapi::kOverlappedSize);
    service->player_stats_results = 0u;
    service->write_state = kStatsWriteIdle;
    std::memset(GuestToHost(WriteOverlappedOf(service)), 0, xapi::kOverlappedSize);
    service->write_queue.head = 0u;
    service->write_queue.tail = 0u;
    service->current_write = 0u;
    cache->listener = listener;
    return service.address();
}
TITLE_FUNCTION_SYNTHETIC(ConstructLeaderboardService);

// No thread may hold or wait for one of these locks when this runs. Zeroing the handles leaves no
// stale lock value in the object.
void DestroyLeaderboardPageCacheLocks(Guest& g, LeaderboardCachePtr cache) {
    DestroyLock(g, cache->reads_lock);
    DestroyLock(g, cache->player_stats_lock);
    DestroyLock(g, cache->writes_lock);
    cache->reads_lock = 0u;
    cache->player_stats_lock = 0u;
    cache->writes_lock = 0u;
}
TITLE_FUNCTION_SYNTHETIC(DestroyLeaderboardPageCacheLocks);

uint32_t DeleteLeaderboardPageCache(Guest& g, LeaderboardCachePtr cache, uint32_t flags) {
    // Puts the cache's vtable back, so a virtual call made during teardown no longer reaches the
    // service's functions.
    cache->vtable = online_data::kLeaderboardPageCacheVtable;
    DestroyLeaderboardPageCacheLocks(g, cache);
    // Bit 0 of flags selects freeing: 1 destroys and frees, 0 destroys and leaves the memory to
    // the caller. After a free the returned address is only a number.
    if (flags & 1) FreeTracked(g, cache.address());
    return cache.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteLeaderboardPageCache);

uint32_t DeleteLeaderboardService(Guest& g, LeaderboardServicePtr service, uint32_t flags) {
    // The queue nodes go first, because the call below may free the memory that holds the queue's
    // head.
    FreePointerQueueNodes(g, service.At(&LeaderboardService::write_queue));
    // The cache's address is also the service's, so a free here releases the whole service.
    return DeleteLeaderboardPageCache(g, CacheOf(service), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteLeaderboardService);

uint32_t GetLeaderboardRow(Guest& g, LeaderboardServicePtr service, int32_t index) {
    LeaderboardCachePtr cache = CacheOf(service);
    LeaderboardLock lock(g, cache->reads_lock);
    // Testing the sign first keeps a negative index from becoming a huge unsigned position. After
    // construction or a reset total_rows is 0, so every index is refused until a read has set it.
    if (index < 0 || uint32_t(index) >= cache->total_rows) return 0;
    const uint32_t position = uint32_t(index);
    for (uint32_t slot = 0; slot < kLeaderboardPages; ++slot) {
        GuestPtr<LeaderboardPage> page = PageAt(cache, slot);
        if (page->in_use == 0) continue;
        const uint32_t first = page->first_index;
        // A page covers first_index up to, but not including, first_index + row_count: with 200
        // and 100, position 250 is row 50 and position 300 is a miss.
        if (first <= position && first + uint32_t(page->row_count) > position) {
            page->use_stamp = uint32_t(cache->service_count);
            // The address points into the cached page, not at a copy, so its contents change when
            // the page is refilled or reset.
            return PageRowAt(page, position - first).address();
        }
    }
    // Positions count from 0 and ranks from 1, so the request is rounded down to a block of 100
    // rows: position 250 gives 100 * 2 + 1 = 201. The reads lock is still held here, as
    // RequestLeaderboardPage requires.
    if (cache->first_read_pending == 0)
        CallVirtual(g, service.address(), kRequestLeaderboardPageSlot,
                    kLeaderboardReadRows * (position / 100) + 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(GetLeaderboardRow);

uint32_t TakeLeaderboardPage(Guest&, LeaderboardCachePtr cache) {
    for (uint32_t slot = 0; slot < kLeaderboardPages; ++slot)
        if (PageAt(cache, slot)->in_use == 0) return PageAt(cache, slot).address();
    // With no free page, the smallest use_stamp loses its place. The strict comparison leaves a
    // tie with the lower slot: stamps 9, 4, 7, 4, 8 give slot 1.
    GuestPtr<LeaderboardPage> oldest = PageAt(cache, 0);
    for (uint32_t slot = 1; slot < kLeaderboardPages; ++slot)
        if (uint32_t(PageAt(cache, slot)->use_stamp) < uint32_t(oldest->use_stamp))
            oldest = PageAt(cache, slot);
    // Marked free so that no lookup matches the old rows; the page stays invisible until in_use is
    // set again.
    oldest->in_use = 0;
    return oldest.address();
}
TITLE_FUNCTION_SYNTHETIC(TakeLeaderboardPage);

void ResetLeaderboardReads(Guest& g, LeaderboardServicePtr service) {
    LeaderboardCachePtr cache = CacheOf(service);
    LeaderboardLock lock(g, cache->reads_lock);
    if (service->request_kind != kLeaderboardRequestNone) {
        // The request is cancelled before the enumerator it may be using is closed. Setting
        // request_kind to none afterwards keeps ServiceLeaderboards from completing the cancelled
        // read.
        xapi::XMsgCancelIORequest(ReadOverlappedOf(service), 1);
        if (uint32_t(service->enumerator) != kNoStatsEnumerator) {
            xapi::CloseEnumerator(service->enumerator);
            service->enumerator = kNoStatsEnumerator;
        }
        service->request_kind = kLeaderboardRequestNone;
    }
    // Zero bytes also clear in_use, so every page is free again, and row addresses handed out
    // earlier now point at zeroed rows.
    std::memset(cache->pages, 0, sizeof(cache->pages));
    cache->total_rows = 0u;
    cache->own_index = 0u;
    service->friend_list_ready = 0;
}
TITLE_FUNCTION_SYNTHETIC(ResetLeaderboardReads);

void ServiceLeaderboards(Guest& g, LeaderboardServicePtr service) {
    LeaderboardCachePtr cache = CacheOf(service);
    {
        LeaderboardLock lock(g, cache->reads_lock);
        // Counts every pass, even with no read in flight, since page stamps are taken from it.
        // Lookups between two passes therefore share one stamp.
        cache->service_count = cache->service_count + 1;
        const uint32_t kind = service->request_kind;
        // The kind is tested first so that an idle block is not polled. Only a pending result is
        // held back, so a failed read also goes to its completion function.
        if (kind != kLeaderboardRequestNone &&
            xapi::PollOverlapped(ReadOverlappedOf(service)) != xapi::kErrorIoPending) {
            switch (kind) {
                case kLeaderboardRequestFriends:
                    CompleteFriendsEnumeration(g, service);
                    break;
                case kLeaderboardRequestFriendsStats:
                    CompleteFriendsStats(g, service);
                    break;
                case kLeaderboardRequestByRank:
                case kLeaderboardRequestAroundPlayer:
                    CompleteLeaderboardPage(g, service);
                    break;
                default:
                    break;
            }
        }
    }
    {
        LeaderboardLock lock(g, cache->player_stats_lock);
        if (cache->player_stats_busy != 0 &&
            xapi::PollOverlapped(PlayerStatsOverlappedOf(service)) != xapi::kErrorIoPending)
            CompletePlayerStats(g, service);
    }
    {
        LeaderboardLock lock(g, cache->writes_lock);
        // Both kStatsWriteWaiting and kStatsWriteInFlight pass this test, so AdvanceStatsWrites
        // has to tell them apart itself.
        if (service->write_state != kStatsWriteIdle &&
            xapi::PollOverlapped(WriteOverlappedOf(service)) != xapi::kErrorIoPending)
            AdvanceStatsWrites(g, service);
    }
}
TITLE_FUNCTION_SYNTHETIC(ServiceLeaderboards);

// The operations of the table that live in the reads and statistics files are
// registered here, before the table that names their addresses.
TITLE_FUNCTION_SYNTHETIC(StartLeaderboardRead);
TITLE_FUNCTION_SYNTHETIC(RequestLeaderboardPage);
TITLE_FUNCTION_SYNTHETIC(ReadPlayerStats);
TITLE_FUNCTION_SYNTHETIC(QueueStatsWrite);
TITLE_FUNCTION_SYNTHETIC(FindPlayerStatsRow);

namespace {
using data_origin::C;
using online_data::kLeaderboardServiceVtable;
// Vtable entries are 4 bytes wide, so a function lands at base + 4 * slot: the page request, slot
// 7, goes to base + 28. GetLeaderboardRow calls through that entry, so the slot numbers and this
// table must agree.
const TitleDatum kLeaderboardServiceData[] = {
    DatumU32("online: leaderboard page cache vtable: delete", online_data::kLeaderboardPageCacheVtable,
             GuestAddressOf<&DeleteLeaderboardPageCache>(), C),
    DatumU32("online: leaderboard service vtable: delete", kLeaderboardServiceVtable,
             GuestAddressOf<&DeleteLeaderboardService>(), C),
    DatumU32("online: leaderboard service vtable: service",
             kLeaderboardServiceVtable + 4 * kServiceLeaderboardsSlot, GuestAddressOf<&ServiceLeaderboards>(),
             C),
    DatumU32("online: leaderboard service vtable: start read",
             kLeaderboardServiceVtable + 4 * kStartLeaderboardReadSlot,
             GuestAddressOf<&StartLeaderboardRead>(), C),
    DatumU32("online: leaderboard service vtable: reset reads",
             kLeaderboardServiceVtable + 4 * kResetLeaderboardReadsSlot,
             GuestAddressOf<&ResetLeaderboardReads>(), C),
    DatumU32("online: leaderboard service vtable: read player stats",
             kLeaderboardServiceVtable + 4 * kReadPlayerStatsSlot, GuestAddressOf<&ReadPlayerStats>(), C),
    DatumU32("online: leaderboard service vtable: queue stats write",
             kLeaderboardServiceVtable + 4 * kQueueStatsWriteSlot, GuestAddressOf<&QueueStatsWrite>(), C),
    DatumU32("online: leaderboard service vtable: find player stats row",
             kLeaderboardServiceVtable + 4 * kFindPlayerStatsRowSlot, GuestAddressOf<&FindPlayerStatsRow>(),
             C),
    DatumU32("online: leaderboard service vtable: request page",
             kLeaderboardServiceVtable + 4 * kRequestLeaderboardPageSlot,
             GuestAddressOf<&RequestLeaderboardPage>(), C),
    DatumText("online: stats column type message", online_data::kStatsColumnTypeMessage,
              "Stats: column %u has value type %u", C),
    DatumText("online: stats property type message", online_data::kStatsPropertyTypeMessage,
              "Stats: property %u has value type %u", C),
    DatumText("online: stats write failed message", online_data::kStatsWriteFailedMessage,
              "Stats: write failed (0x%08x)", C),
    DatumText("online: stats row count message", online_data::kStatsRowCountMessage,
              "Stats: %u rows do not fit a page", C),
};
TITLE_DATA_TABLE(kLeaderboardServiceData);
}  // namespace

}  // namespace title
