#pragma once
// The title's one object for leaderboards and statistics: five cached pages
// of leaderboard rows that the leaderboard screens look up by position (a
// miss asks for the page that holds it), the reads that fill those pages (by
// rank, around the player, among the player's friends), the statistics of a
// list of players, and a queue of statistics writes into the current online
// session. Reads and writes start on the caller's thread; the online
// manager's worker completes them in ServiceLeaderboards, once per pass.
//
// Result senses differ by call and are kept as the callers expect them: the
// leaderboard read starts give 0 when a read started, ReadPlayerStats gives 1
// when it started, EnsureStatsResultsBuffer gives true when it failed.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/pointer_queue.h"
#include "generated/default/sdk/xapi/xapi_stats.h"
#include "generated/default/title_function.h"
#include "generated/default/users/title_lock.h"

namespace title {

constexpr uint32_t kLeaderboardPages = 5;
constexpr uint32_t kLeaderboardPageRows = 101;
constexpr uint32_t kLeaderboardReadRows = 100;
constexpr uint32_t kStatsRowColumns = 15;
constexpr uint32_t kFriendIdSlots = 101;  // the reading player and up to 100 friends
constexpr uint32_t kPlayerStatsIds = 8;
constexpr uint32_t kStatsWriteProperties = 15;

// value type 0 a 32-bit integer (first four value bytes), 1 a 64-bit
// integer, 2 a double's bit pattern. The value is not 8-byte aligned inside
// a row: read it with StatsColumnBits.
struct StatsColumnValue {
    be<uint16_t> column_id;
    be<uint16_t> pad2;
    be<uint32_t> value_type;
    uint8_t value[8];
};
static_assert(sizeof(StatsColumnValue) == 16);

enum StatsColumnType : uint32_t {
    kStatsColumnInt32 = 0,
    kStatsColumnInt64 = 1,
    kStatsColumnDouble = 2,
};

struct LeaderboardRow {
    be<uint64_t> player_id;
    be<uint32_t> rank;  // 1 the best; 0 unranked
    be<uint32_t> pad12;
    be<int64_t> rating;
    char gamer_name[16];  // as the platform gives it, not always terminated
    be<uint32_t> column_count;
    StatsColumnValue columns[kStatsRowColumns];
    be<uint32_t> pad284;
};
static_assert(offsetof(LeaderboardRow, rating) == 16);
static_assert(offsetof(LeaderboardRow, column_count) == 40);
static_assert(offsetof(LeaderboardRow, columns) == 44);
static_assert(offsetof(LeaderboardRow, columns) + offsetof(StatsColumnValue, value) == 52);
static_assert(sizeof(LeaderboardRow) == 288);

struct LeaderboardPage {
    uint8_t in_use;
    uint8_t pad1[3];
    be<uint32_t> use_stamp;    // the service count when filled or last read
    be<uint32_t> first_index;  // position of rows[0] in the leaderboard
    be<uint32_t> row_count;
    LeaderboardRow rows[kLeaderboardPageRows];
};
static_assert(offsetof(LeaderboardPage, rows) == 16);

struct LeaderboardPageCache {
    be<uint32_t> vtable;
    be<uint32_t> pad4;
    LeaderboardPage pages[kLeaderboardPages];
    be<uint32_t> player_rows;  // owned LeaderboardRow array, or 0
    be<uint32_t> player_row_count;
    be<int32_t> read_user_index;  // -1 none
    uint8_t first_read_pending;   // the screens read it directly
    uint8_t player_stats_busy;
    uint8_t writes_pending;
    uint8_t pad_flags;
    be<uint32_t> total_rows;
    be<uint32_t> own_index;
    be<uint32_t> service_count;  // the clock of the use stamps
    be<uint32_t> listener;       // the OnlineEventListener
    be<uint32_t> reads_lock;
    be<uint32_t> player_stats_lock;
    be<uint32_t> writes_lock;
};
static_assert(offsetof(LeaderboardPageCache, pages) == 8);

enum LeaderboardRequestKind : uint32_t {
    kLeaderboardRequestNone = 0,
    kLeaderboardRequestFriends = 1,
    kLeaderboardRequestFriendsStats = 2,
    kLeaderboardRequestByRank = 3,
    kLeaderboardRequestAroundPlayer = 4,
};

enum LeaderboardReadMode : uint32_t {
    kLeaderboardReadOverall = 0,
    kLeaderboardReadFriends = 1,
    kLeaderboardReadAroundPlayer = 2,
};

enum StatsWriteState : uint32_t {
    kStatsWriteIdle = 0,
    kStatsWriteWaiting = 1,
    kStatsWriteInFlight = 2,
};

struct LeaderboardService {
    LeaderboardPageCache cache;
    be<uint32_t> request_kind;  // LeaderboardRequestKind of the read in flight
    be<uint32_t> read_overlapped[7];
    be<uint32_t> enumerator;  // 0xFFFFFFFF none
    be<uint32_t> results;     // the buffer reads are delivered into; only grows
    be<uint32_t> results_capacity;
    be<uint32_t> pad_ids;
    be<uint64_t> friend_ids[kFriendIdSlots];
    be<uint32_t> friend_id_count;
    uint8_t friend_list_ready;
    uint8_t pad_ready[3];
    xapi::StatsSpec read_spec;
    be<uint64_t> own_player_id;
    be<uint32_t> player_stats_overlapped[7];
    be<uint32_t> player_stats_results;  // owned platform results, or 0
    xapi::StatsSpec player_stats_spec;
    be<uint32_t> write_state;  // StatsWriteState
    be<uint32_t> write_overlapped[7];
    PointerQueue write_queue;  // StatsWriteRequest pointers
    be<uint32_t> current_write;
};
static_assert(offsetof(LeaderboardService, friend_ids) % 8 == 0);
static_assert(offsetof(LeaderboardService, own_player_id) % 8 == 0);

using LeaderboardServicePtr = GuestPtr<LeaderboardService>;
using LeaderboardCachePtr = GuestPtr<LeaderboardPageCache>;

// Virtual slots of the service.
enum LeaderboardServiceSlot : uint32_t {
    kDeleteLeaderboardServiceSlot = 0,
    kServiceLeaderboardsSlot = 1,
    kStartLeaderboardReadSlot = 2,
    kResetLeaderboardReadsSlot = 3,
    kReadPlayerStatsSlot = 4,
    kQueueStatsWriteSlot = 5,
    kFindPlayerStatsRowSlot = 6,
    kRequestLeaderboardPageSlot = 7,
    kLeaderboardServiceSlotCount = 8,
};

constexpr uint32_t kNoStatsEnumerator = 0xFFFFFFFF;

// Holds one of the service's three locks for a scope.
class LeaderboardLock {
  public:
    LeaderboardLock(Guest& g, uint32_t lock) : g_(g), lock_(lock) { Lock(g_, lock_, 1); }
    ~LeaderboardLock() { Unlock(g_, lock_); }
    LeaderboardLock(const LeaderboardLock&) = delete;
    LeaderboardLock& operator=(const LeaderboardLock&) = delete;

  private:
    Guest& g_;
    uint32_t lock_;
};

inline uint32_t ReadOverlappedOf(LeaderboardServicePtr service) {
    return service.At(&LeaderboardService::read_overlapped).address();
}
inline uint32_t PlayerStatsOverlappedOf(LeaderboardServicePtr service) {
    return service.At(&LeaderboardService::player_stats_overlapped).address();
}
inline uint32_t WriteOverlappedOf(LeaderboardServicePtr service) {
    return service.At(&LeaderboardService::write_overlapped).address();
}
inline GuestPtr<LeaderboardPage> PageAt(LeaderboardCachePtr cache, uint32_t slot) {
    return GuestPtr<LeaderboardPage>(cache.address() + uint32_t(offsetof(LeaderboardPageCache, pages)) +
                                     slot * uint32_t(sizeof(LeaderboardPage)));
}
inline GuestPtr<LeaderboardRow> PageRowAt(GuestPtr<LeaderboardPage> page, uint32_t row) {
    return GuestPtr<LeaderboardRow>(page.address() + uint32_t(offsetof(LeaderboardPage, rows)) +
                                    row * uint32_t(sizeof(LeaderboardRow)));
}
inline LeaderboardCachePtr CacheOf(LeaderboardServicePtr service) {
    return LeaderboardCachePtr(service.address());
}

// The listener slot told of rank estimates: (player id, view id, rank, rating).
constexpr uint32_t kListenerRankEstimatedSlot = 7;

// The bytes a 32-bit value takes in a column, or all eight of the others.
uint64_t StatsColumnBits(const StatsColumnValue& column);

// ---- the cache and the service ----

uint32_t ConstructLeaderboardService(Guest& g, LeaderboardServicePtr service, uint32_t listener);
void InitLeaderboardPageCache(Guest& g, LeaderboardCachePtr cache);
uint32_t DeleteLeaderboardService(Guest& g, LeaderboardServicePtr service, uint32_t flags);
uint32_t DeleteLeaderboardPageCache(Guest& g, LeaderboardCachePtr cache, uint32_t flags);
void DestroyLeaderboardPageCacheLocks(Guest& g, LeaderboardCachePtr cache);
// The row at a zero-based position, or 0; a miss asks for the page of rows
// that holds it (through slot 7) unless the first read is still pending.
uint32_t GetLeaderboardRow(Guest& g, LeaderboardServicePtr service, int32_t index);
// A free page, else the least recently used one (freed); reads lock held.
uint32_t TakeLeaderboardPage(Guest& g, LeaderboardCachePtr cache);
void ResetLeaderboardReads(Guest& g, LeaderboardServicePtr service);
void ServiceLeaderboards(Guest& g, LeaderboardServicePtr service);

// ---- leaderboard reads ----

// 0 when a read started, 1 when none did.
uint32_t StartLeaderboardRead(Guest& g, LeaderboardServicePtr service, int32_t user_index, uint32_t view_id,
                              uint32_t column_count, uint32_t column_ids, uint32_t mode);
// The read starts, reads lock held by the caller: 0 started, 1 not.
uint32_t RequestLeaderboardPage(Guest& g, LeaderboardServicePtr service, uint32_t rank_start);
uint32_t RequestLeaderboardAroundPlayer(Guest& g, LeaderboardServicePtr service, uint64_t player_id);
uint32_t StartFriendsEnumeration(Guest& g, LeaderboardServicePtr service, int32_t user_index);
uint32_t ReadFriendsStats(Guest& g, LeaderboardServicePtr service);
// True when growing the results buffer failed.
bool EnsureStatsResultsBuffer(Guest& g, LeaderboardServicePtr service, uint32_t size);
void CompleteLeaderboardPage(Guest& g, LeaderboardServicePtr service);
void CompleteFriendsEnumeration(Guest& g, LeaderboardServicePtr service);
void CompleteFriendsStats(Guest& g, LeaderboardServicePtr service);
void CopyStatsRow(Guest& g, GuestPtr<LeaderboardRow> destination, GuestPtr<xapi::StatsResultRow> source);
// Ranked rows first, in ascending rank; unranked rows last.
bool RankLess(GuestPtr<xapi::StatsResultRow> a, GuestPtr<xapi::StatsResultRow> b);

// ---- player statistics and writes ----

// One statistic to write: value type 0 a 32-bit integer (first four value
// bytes), 1 a 64-bit integer, 2 a double.
struct StatsPropertyInput {
    be<uint32_t> property_id;
    be<uint32_t> value_type;
    uint8_t value[8];
};
static_assert(sizeof(StatsPropertyInput) == 16);

struct StatsWriteRequest {
    be<uint64_t> player_id;
    xapi::StatsWriteView view;  // points at `properties`
    be<uint32_t> pad20;
    xapi::StatsProperty properties[kStatsWriteProperties];
};
static_assert(offsetof(StatsWriteRequest, properties) == 24);

// 1 when the read started, 0 when not (busy, or the platform refused it).
uint32_t ReadPlayerStats(Guest& g, LeaderboardServicePtr service, uint32_t player_count, uint32_t player_ids,
                         uint32_t view_id, uint32_t column_count, uint32_t column_ids);
void CompletePlayerStats(Guest& g, LeaderboardServicePtr service);
uint32_t FindPlayerStatsRow(Guest& g, LeaderboardServicePtr service, uint64_t player_id);
void QueueStatsWrite(Guest& g, LeaderboardServicePtr service, uint64_t player_id, uint32_t view_id,
                     uint32_t property_count, uint32_t properties);
bool StartStatsWrite(Guest& g, LeaderboardServicePtr service, GuestPtr<StatsWriteRequest> request);
// The write queue step of ServiceLeaderboards, writes lock held.
void AdvanceStatsWrites(Guest& g, LeaderboardServicePtr service);

}  // namespace title
