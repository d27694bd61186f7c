#pragma once
// The console's statistics service as the title's leaderboards use it, over a
// settable leaderboard table: enumerators of a view by rank and around a
// player, the friends enumerator, XamEnumerate (at once, or overlapped into
// the caller's buffer), the read of statistics by player ids (message
// 0xB0021), the statistics write (0xB0025) and flush (0xB0026) on an open
// session handle, and the rank estimate for a rating. The three messages
// arrive through XMsgStartIORequest (xapi_session.h). Every write and flush is
// logged so tests can see what went out, in order.
//
// Records in guest memory are big-endian, at the offsets below.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/memory/be.h"

namespace title::xapi {

constexpr uint32_t kErrorNoMoreItems = 18;

constexpr uint32_t kMsgStatsReadByIds = 0xB0021;  // see kReadByIds*
constexpr uint32_t kMsgStatsWrite = 0xB0025;      // see kStatsWrite*
constexpr uint32_t kMsgStatsFlush = 0xB0026;      // session handle

// Tests script what the next XamEnumerate of an overlapped request answers
// under this key (ScriptRequestResult, xapi_overlapped.h).
constexpr uint32_t kEnumerateScriptKey = 0xE0000001;

constexpr uint32_t kStatsSpecColumns = 64;
constexpr uint32_t kStatsTitleCurrent = 0;

// Which view and columns a read asks for (136 bytes).
struct StatsSpec {
    be<uint32_t> view_id;
    be<uint32_t> column_count;
    be<uint16_t> column_ids[kStatsSpecColumns];
};
static_assert(sizeof(StatsSpec) == 136);

// A typed value: type byte 1 a 32-bit integer (in the first four value
// bytes), 2 a 64-bit integer, 3 a double; 0 holds nothing.
enum StatsValueType : uint8_t {
    kStatsValueNone = 0,
    kStatsValueInt32 = 1,
    kStatsValueInt64 = 2,
    kStatsValueDouble = 3,
};
struct StatsTypedValue {
    uint8_t type;
    uint8_t pad1[7];
    uint8_t value[8];
};
static_assert(sizeof(StatsTypedValue) == 16);

// The results of a read or a statistics enumeration: a header, its views,
// their rows and the rows' columns, all inside the caller's buffer.
struct StatsResultsHeader {
    be<uint32_t> view_count;
    be<uint32_t> views;  // StatsResultView[view_count]
};
struct StatsResultView {
    be<uint32_t> view_id;
    be<uint32_t> total_rows;  // rows of the whole view
    be<uint32_t> row_count;   // rows delivered
    be<uint32_t> rows;        // StatsResultRow[row_count]
};
struct StatsResultRow {
    be<uint64_t> xuid;
    be<uint32_t> rank;  // 0: unranked on this view
    be<uint32_t> pad12;
    be<int64_t> rating;
    char gamer_name[16];
    be<uint32_t> column_count;
    be<uint32_t> columns;  // StatsResultColumn[column_count]
};
struct StatsResultColumn {
    be<uint16_t> column_id;
    uint8_t pad2[6];
    StatsTypedValue value;
};
static_assert(sizeof(StatsResultsHeader) == 8);
static_assert(sizeof(StatsResultView) == 16);
static_assert(sizeof(StatsResultRow) == 48);
static_assert(offsetof(StatsResultRow, rating) == 16);
static_assert(offsetof(StatsResultRow, gamer_name) == 24);
static_assert(sizeof(StatsResultColumn) == 24);

// One friend as the friends enumerator delivers it. State bits 0x80000000 and
// 0x40000000 mark a friend request not yet accepted.
struct FriendRecord {
    be<uint64_t> xuid;
    be<uint32_t> state;
    be<uint32_t> pad12;
};
static_assert(sizeof(FriendRecord) == 16);
constexpr uint32_t kFriendRequestSent = 0x80000000;
constexpr uint32_t kFriendRequestReceived = 0x40000000;

// kMsgStatsReadByIds parameter block. The word at kReadByIdsSize is the
// buffer size in and the size needed out; without a buffer, or with one too
// small, the message answers 122 at once. The ids and the read spec are read when
// the request completes: they must stay in place until then.
constexpr uint32_t kReadByIdsTitle = 0, kReadByIdsCount = 4, kReadByIdsXuids = 8, kReadByIdsSpecCount = 12,
                   kReadByIdsSpecs = 16, kReadByIdsSize = 20, kReadByIdsResults = 24,
                   kReadByIdsBlockSize = 28;

// kMsgStatsWrite parameter block: the session handle, the view count, the
// player, the views. A view is {view id, property count, properties}.
constexpr uint32_t kStatsWriteHandle = 0, kStatsWriteViewCount = 4, kStatsWriteXuid = 8,
                   kStatsWriteViews = 16, kStatsWriteBlockSize = 20;
struct StatsWriteView {
    be<uint32_t> view_id;
    be<uint32_t> property_count;
    be<uint32_t> properties;  // StatsProperty[property_count]
};
struct StatsProperty {
    be<uint32_t> property_id;
    be<uint32_t> pad4;
    StatsTypedValue value;
};
static_assert(sizeof(StatsWriteView) == 12);
static_assert(sizeof(StatsProperty) == 24);

// The rank estimate: requests of {view id, rating}, and an answer area of
// {answer count, address of the ranks, the ranks (32-bit each)}.
struct RankEstimateRequest {
    be<uint32_t> view_id;
    be<uint32_t> pad4;
    be<int64_t> rating;
};
static_assert(sizeof(RankEstimateRequest) == 16);
constexpr uint32_t kRankAnswerCount = 0, kRankAnswerRanks = 4, kRankAnswerFirst = 8;

// ---- the table ----

struct StatsColumn {
    uint16_t id = 0;
    uint8_t type = kStatsValueNone;
    uint64_t bits = 0;  // a 32-bit integer in the low half; a double's bit pattern
};
struct StatsRow {
    uint64_t xuid = 0;
    uint32_t rank = 0;  // set by SetStatsView from the row's position
    int64_t rating = 0;
    std::string gamer_name;  // at most 16 bytes reach the title
    std::vector<StatsColumn> columns;
};
struct Friend {
    uint64_t xuid = 0;
    uint32_t state = 0;
};

// A view's rows, best first: row i gets rank i + 1.
void SetStatsView(uint32_t view_id, std::vector<StatsRow> rows);
void SetFriends(uint32_t user, std::vector<Friend> friends);

// A view of results as the stand-in writes it (tests build odd results with it).
struct StatsViewResult {
    uint32_t view_id = 0;
    uint32_t total_rows = 0;
    std::vector<StatsRow> rows;
};
uint32_t StatsResultsSize(const std::vector<StatsViewResult>& views);
// Writes the results into the guest buffer (which holds StatsResultsSize bytes).
void WriteStatsResults(uint32_t buffer, const std::vector<StatsViewResult>& views);

// ---- the calls ----

// Statistics enumerators of `spec_count` specs at `specs`: by rank from
// `rank_start`, or the rows of the view's page of `rows` rows that holds the
// player (none when the player is not on the view). The buffer size that one
// XamEnumerate needs goes to the word at `size_out`, the handle to
// `handle_out`. Answers 0, or 87 for a bad argument.
uint32_t XamUserCreateStatsEnumeratorByRank(uint32_t title_id, uint32_t rank_start, uint32_t rows,
                                            uint32_t spec_count, uint32_t specs, uint32_t size_out,
                                            uint32_t handle_out);
uint32_t XamUserCreateStatsEnumeratorByXuid(uint32_t title_id, uint64_t xuid, uint32_t rows,
                                            uint32_t spec_count, uint32_t specs, uint32_t size_out,
                                            uint32_t handle_out);
// The friends of a controller from `start`, at most `count`; 1317 when nobody
// is signed in there.
uint32_t XamFriendsCreateEnumerator(uint32_t user, uint32_t start, uint32_t count, uint32_t size_out,
                                    uint32_t handle_out);
// Delivers the enumerator's next items into the buffer (achievement and
// content enumerators are served by their own stand-ins). Without an overlapped
// record it answers 0 with the count at `items_out`, or 18 when nothing is
// left; with one it answers 997 (or a refusal scripted under
// kEnumerateScriptKey) and the record's kOverlappedItems word holds the count
// once it completes (an empty friends list completes with 18). 6: no such
// enumerator; 122: the buffer is too small.
uint32_t XamEnumerate(uint32_t handle, uint32_t flags, uint32_t buffer, uint32_t buffer_size,
                      uint32_t items_out, uint32_t overlapped);
// 0, or 6 for a handle that is not an open enumerator.
uint32_t CloseEnumerator(uint32_t handle);
uint32_t OpenEnumeratorCount();

// The estimated rank of each request's rating on its view: 1 + the number of
// rows rated above it. Answers 0, 122 when the answer area is too small, or
// the code set by SetRankEstimateFailure.
uint32_t XUserEstimateRankForRatings(uint32_t count, uint32_t requests, uint32_t answer_size,
                                     uint32_t answers, uint32_t overlapped);
void SetRankEstimateFailure(uint32_t code);

// Serves the three statistics messages of XMsgStartIORequest.
bool IsStatsMessage(uint32_t message);
uint32_t StatsMessageRequest(uint32_t message, uint32_t overlapped, uint32_t block, uint32_t block_size);

// One logged write (message kMsgStatsWrite) or flush (kMsgStatsFlush).
struct StatsWriteCall {
    uint32_t message = 0;
    uint32_t handle = 0;
    uint64_t xuid = 0;
    uint32_t view_id = 0;
    std::vector<StatsColumn> properties;  // id: the property id
};
std::vector<StatsWriteCall> StatsWriteCalls();
// Forgets the table, friends, enumerators, logged calls and failures (not the
// pending requests: ResetOverlappedRequests).
void ResetStatsService();

}  // namespace title::xapi
