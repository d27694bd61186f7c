/*
 * Serves leaderboard reads, leaderboard writes, enumerators and rank estimates from tables that
 * are set in memory beforehand. Reads copy the request's column specs, pick rows from the ranked
 * views, and lay them out in the guest's buffer as one block linked by guest pointers. Writes and
 * flushes are logged and do not change the views. An enumerator must be created before
 * XamEnumerate pages through it, and it lives until closed or reset. One mutex guards the views,
 * friends, enumerators and log, while results are written to the guest from copies after it is
 * released.
 */
#include "generated/default/sdk/xapi/xapi_stats.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "generated/default/sdk/xapi/xapi_achievements.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_content.h"
#include "generated/default/sdk/xapi/xapi_message.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {

constexpr uint32_t kErrorInvalidStatsHandle = 6;
constexpr uint32_t kFirstEnumeratorHandle = 0xE4000001;

// Host copy of one read spec. An enumerator keeps these, so the guest may reuse its spec memory
// once the enumerator is created.
struct SpecCopy {
    uint32_t view_id = 0;
    std::vector<uint16_t> columns;
};

enum class EnumeratorKind { ByRank, AroundPlayer, Friends };

// Which fields matter depends on `kind`: `rank_start` for ByRank, `xuid` for AroundPlayer, `user`
// and `next_friend` for Friends. `rows` is the page size for the three kinds. The two leaderboard
// kinds give a single page and then set `delivered`; Friends moves `next_friend` forward page by
// page instead.
struct Enumerator {
    EnumeratorKind kind = EnumeratorKind::ByRank;
    uint32_t rank_start = 0;
    uint64_t xuid = 0;
    uint32_t rows = 0;
    std::vector<SpecCopy> specs;
    uint32_t user = 0;
    uint32_t next_friend = 0;
    bool delivered = false;
};

// Not recursive: the row helpers below expect it to be held already and do not take it themselves.
std::mutex g_stats_mutex;
// Rows are in rank order, rank 1 at index 0; SetStatsView keeps it so and RowsFromRank relies on
// it.
std::map<uint32_t, std::vector<StatsRow>> g_views;
std::map<uint32_t, std::vector<Friend>> g_friends;
std::map<uint32_t, Enumerator> g_enumerators;
uint32_t g_next_enumerator = kFirstEnumeratorHandle;
std::vector<StatsWriteCall> g_write_calls;
uint32_t g_rank_failure = 0;

std::vector<SpecCopy> ReadSpecs(uint32_t spec_count, uint32_t specs) {
    std::vector<SpecCopy> out;
    for (uint32_t i = 0; i < spec_count; ++i) {
        GuestPtr<StatsSpec> spec(specs + i * uint32_t(sizeof(StatsSpec)));
        SpecCopy copy{spec->view_id, {}};
        // The count comes from guest memory, so it is capped at kStatsSpecColumns before it is
        // used as an index bound.
        const uint32_t columns = std::min<uint32_t>(spec->column_count, kStatsSpecColumns);
        for (uint32_t c = 0; c < columns; ++c) copy.columns.push_back(spec->column_ids[c]);
        out.push_back(std::move(copy));
    }
    return out;
}

uint32_t RowSize(uint32_t columns) {
    return uint32_t(sizeof(StatsResultRow) + columns * sizeof(StatsResultColumn));
}

// The size when each view is full, that is, has `rows` rows with the spec's columns. Two specs of
// 3 columns and 10 rows need the header plus twice (one view record + 10 * (one row record + 3
// column records)). A view with fewer rows needs less, see StatsResultsSize.
uint32_t SizeForSpecs(const std::vector<SpecCopy>& specs, uint32_t rows) {
    uint32_t size = uint32_t(sizeof(StatsResultsHeader));
    for (const SpecCopy& spec : specs)
        size += uint32_t(sizeof(StatsResultView)) + rows * RowSize(uint32_t(spec.columns.size()));
    return size;
}

// The row as a read of `spec` delivers it: the read spec's columns, in its order.
StatsRow RowForSpec(const StatsRow& row, const SpecCopy& spec) {
    StatsRow out{row.xuid, row.rank, row.rating, row.gamer_name, {}};
    for (uint16_t id : spec.columns) {
        auto it = std::find_if(row.columns.begin(), row.columns.end(),
                               [id](const StatsColumn& c) { return c.id == id; });
        // A column the row lacks is delivered as an empty value instead of being left out, so the
        // column count matches the spec and the size worked out from it. A spec asking for 5 and 2
        // on a row that has just 2 gives an empty 5, then 2.
        out.columns.push_back(it != row.columns.end() ? *it : StatsColumn{id, kStatsValueNone, 0});
    }
    return out;
}

// Callers hold g_stats_mutex.
const std::vector<StatsRow>& ViewRows(uint32_t view_id) {
    static const std::vector<StatsRow> kNoRows;
    auto it = g_views.find(view_id);
    return it != g_views.end() ? it->second : kNoRows;
}

// Ranks start at 1, and a start of 0 is raised to 1 so that `rank - 1` cannot wrap. With 5 rows in
// the view, start 4 and count 3 give ranks 4 and 5. The total reported is the size of the whole
// view, not of the page.
StatsViewResult RowsFromRank(const SpecCopy& spec, uint32_t rank_start, uint32_t count) {
    const auto& rows = ViewRows(spec.view_id);
    StatsViewResult view{spec.view_id, uint32_t(rows.size()), {}};
    for (uint32_t rank = std::max(rank_start, 1u); rank - 1 < rows.size() && view.rows.size() < count; ++rank)
        view.rows.push_back(RowForSpec(rows[rank - 1], spec));
    return view;
}

// The page of `count` rows that holds the player.
StatsViewResult RowsAroundPlayer(const SpecCopy& spec, uint64_t xuid, uint32_t count) {
    const auto& rows = ViewRows(spec.view_id);
    auto it = std::find_if(rows.begin(), rows.end(), [xuid](const StatsRow& r) { return r.xuid == xuid; });
    // A player without a row gives an empty view that still carries the total. The zero count is
    // caught here because the page sum below divides by it.
    if (it == rows.end() || count == 0) return {spec.view_id, uint32_t(rows.size()), {}};
    const uint32_t rank = it->rank;
    // Pages are fixed blocks, not centred on the player: rank 7 with 5 rows per page gives 6 / 5 *
    // 5 + 1 = 6, so ranks 6 to 10.
    return RowsFromRank(spec, (rank - 1) / count * count + 1, count);
}

// Gives one row per requested id, in request order and with duplicates repeated. A player without
// a row gets rank 0, rating 0 and empty columns, so the row count equals the id count and
// SizeForSpecs is exact for this read.
StatsViewResult RowsByIds(const SpecCopy& spec, const std::vector<uint64_t>& xuids) {
    const auto& rows = ViewRows(spec.view_id);
    StatsViewResult view{spec.view_id, uint32_t(rows.size()), {}};
    for (uint64_t xuid : xuids) {
        auto it =
            std::find_if(rows.begin(), rows.end(), [xuid](const StatsRow& r) { return r.xuid == xuid; });
        view.rows.push_back(RowForSpec(it != rows.end() ? *it : StatsRow{xuid, 0, 0, {}, {}}, spec));
    }
    return view;
}

uint32_t RowCount(const std::vector<StatsViewResult>& views) {
    uint32_t count = 0;
    for (const auto& view : views) count += uint32_t(view.rows.size());
    return count;
}

// The record is cleared first, so the bytes a 32-bit value does not use are zero. A 32-bit value
// takes the first four bytes, high byte first; other types are stored as eight bytes.
void StoreTypedValue(StatsTypedValue& out, uint8_t type, uint64_t bits) {
    std::memset(&out, 0, sizeof(out));
    out.type = type;
    if (type == kStatsValueInt32) {
        StoreBE<uint32_t>(out.value, uint32_t(bits));
    } else {
        StoreBE<uint64_t>(out.value, bits);
    }
}

// The reverse of StoreTypedValue. A 32-bit value is not sign-extended: -1 comes back as
// 0x00000000FFFFFFFF.
StatsColumn LoadTypedValue(uint16_t id, const StatsTypedValue& value) {
    const uint64_t bits =
        value.type == kStatsValueInt32 ? LoadBE<uint32_t>(value.value) : LoadBE<uint64_t>(value.value);
    return {id, value.type, bits};
}

// The records stand back to back without a header; the caller learns their number from the item
// count XamEnumerate reports.
void WriteFriends(uint32_t buffer, const std::vector<Friend>& friends) {
    for (size_t i = 0; i < friends.size(); ++i) {
        GuestPtr<FriendRecord> record(buffer + uint32_t(i * sizeof(FriendRecord)));
        record->xuid = friends[i].xuid;
        record->state = friends[i].state;
        record->pad12 = 0u;
    }
}

// Works in two calls: the first, without a buffer or with one too small, gets the needed size back
// in the block, the second delivers. The id array, the specs and the result buffer must stay in
// place until the request completes, because just their addresses are kept.
uint32_t ReadByIds(uint32_t overlapped, uint32_t block) {
    const uint32_t count = Load32(block + kReadByIdsCount);
    const uint32_t xuids = Load32(block + kReadByIdsXuids);
    const uint32_t spec_count = Load32(block + kReadByIdsSpecCount);
    const uint32_t specs = Load32(block + kReadByIdsSpecs);
    const uint32_t results = Load32(block + kReadByIdsResults);
    const uint32_t capacity = Load32(block + kReadByIdsSize);
    if (count == 0 || xuids == 0 || spec_count == 0 || specs == 0) return kErrorInvalidParameter;
    const uint32_t needed = SizeForSpecs(ReadSpecs(spec_count, specs), count);
    if (results == 0 || capacity < needed) {
        Store32(block + kReadByIdsSize, needed);
        return kErrorInsufficientBuffer;
    }
    // Taken after the size check, so asking for the size does not use up a scripted outcome.
    const ScriptedRequest outcome = TakeScriptedRequest(kMsgStatsReadByIds);
    // The ids and the read spec are read as the request completes, from where the
    // caller keeps them.
    auto deliver = [count, xuids, spec_count, specs, results, capacity] {
        std::vector<uint64_t> ids;
        for (uint32_t i = 0; i < count; ++i) ids.push_back(Load64(xuids + 8 * i));
        std::vector<StatsViewResult> views;
        {
            // Held while rows are picked, as RowsByIds needs, and released before the guest buffer
            // is written.
            std::lock_guard lock(g_stats_mutex);
            for (const SpecCopy& spec : ReadSpecs(spec_count, specs)) views.push_back(RowsByIds(spec, ids));
        }
        // The specs may have changed since the size was checked, so the real size is compared
        // again. If it no longer fits, an empty result is written; the header has room because the
        // first check covered it.
        if (StatsResultsSize(views) > capacity) views.clear();
        WriteStatsResults(results, views);
    };
    if (overlapped == 0) {
        const uint32_t answer = outcome.refusal != 0 ? outcome.refusal : outcome.result;
        if (answer == kErrorSuccess) deliver();
        return answer;
    }
    if (outcome.refusal != 0) return outcome.refusal;
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, deliver);
    return kErrorIoPending;
}

// Common ending of writes and flushes. No completion callback is passed, since neither message has
// results to hand back.
uint32_t StatsAnswer(uint32_t message, uint32_t overlapped) {
    const ScriptedRequest outcome = TakeScriptedRequest(message);
    if (overlapped == 0) return outcome.refusal != 0 ? outcome.refusal : outcome.result;
    if (outcome.refusal != 0) return outcome.refusal;
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, nullptr);
    return kErrorIoPending;
}

uint32_t WriteStats(uint32_t overlapped, uint32_t block) {
    const uint32_t handle = Load32(block + kStatsWriteHandle);
    const uint32_t view_count = Load32(block + kStatsWriteViewCount);
    const uint32_t views = Load32(block + kStatsWriteViews);
    // The session is checked before the arguments, so a closed session answers 6 even when the
    // views are missing too.
    if (!IsSessionHandleOpen(handle)) return kErrorInvalidStatsHandle;
    if (view_count == 0 || views == 0) return kErrorInvalidParameter;
    std::vector<StatsWriteCall> calls;
    for (uint32_t v = 0; v < view_count; ++v) {
        GuestPtr<StatsWriteView> view(views + v * uint32_t(sizeof(StatsWriteView)));
        StatsWriteCall call{kMsgStatsWrite, handle, Load64(block + kStatsWriteXuid), view->view_id, {}};
        for (uint32_t p = 0; p < view->property_count; ++p) {
            GuestPtr<StatsProperty> property(view->properties + p * uint32_t(sizeof(StatsProperty)));
            // Only the low 16 bits of the property id are kept, which is the width of a column id:
            // 0x20000005 is logged as 5.
            call.properties.push_back(
                LoadTypedValue(uint16_t(uint32_t(property->property_id)), property->value));
        }
        calls.push_back(std::move(call));
    }
    {
        // The calls are built first and added in one go, so the views of one write stay together
        // in the log. This happens before the scripted answer is taken, so a refused write is
        // logged as well.
        std::lock_guard lock(g_stats_mutex);
        g_write_calls.insert(g_write_calls.end(), calls.begin(), calls.end());
    }
    return StatsAnswer(kMsgStatsWrite, overlapped);
}

uint32_t FlushStats(uint32_t overlapped, uint32_t block) {
    const uint32_t handle = Load32(block + kStatsWriteHandle);
    if (!IsSessionHandleOpen(handle)) return kErrorInvalidStatsHandle;
    {
        std::lock_guard lock(g_stats_mutex);
        // A flush reads just the handle, so its log entry has player and view 0 and no properties.
        g_write_calls.push_back({kMsgStatsFlush, handle, 0, 0, {}});
    }
    return StatsAnswer(kMsgStatsFlush, overlapped);
}

// Registers the enumerator, then stores its handle and the buffer size a page may need. Callers
// have already checked that both output addresses are set.
uint32_t NewEnumerator(Enumerator enumerator, uint32_t size, uint32_t size_out, uint32_t handle_out) {
    std::lock_guard lock(g_stats_mutex);
    const uint32_t handle = g_next_enumerator++;
    g_enumerators[handle] = std::move(enumerator);
    Store32(size_out, size);
    Store32(handle_out, handle);
    return kErrorSuccess;
}

}  // namespace

void SetStatsView(uint32_t view_id, std::vector<StatsRow> rows) {
    // The order given is the ranking: ranks passed in are overwritten with 1, 2, 3 and so on.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].rank = uint32_t(i + 1);
    std::lock_guard lock(g_stats_mutex);
    g_views[view_id] = std::move(rows);
}

void SetFriends(uint32_t user, std::vector<Friend> friends) {
    std::lock_guard lock(g_stats_mutex);
    g_friends[user] = std::move(friends);
}

// The exact size of what WriteStatsResults lays out for the same views. The two must change
// together, because the buffer checks rest on this number.
uint32_t StatsResultsSize(const std::vector<StatsViewResult>& views) {
    uint32_t size = uint32_t(sizeof(StatsResultsHeader) + views.size() * sizeof(StatsResultView));
    for (const auto& view : views)
        for (const auto& row : view.rows) size += RowSize(uint32_t(row.columns.size()));
    return size;
}

// Lays out the header, then the view records, then for each view its rows followed by those rows'
// columns. One view with two rows of one column gives header, view, row 1, row 2, column of row 1,
// column of row 2. Pointers are guest addresses, 0 for an empty list. There is no size check here:
// the buffer must hold StatsResultsSize(views).
void WriteStatsResults(uint32_t buffer, const std::vector<StatsViewResult>& views) {
    GuestPtr<StatsResultsHeader> header(buffer);
    const uint32_t views_at = buffer + uint32_t(sizeof(StatsResultsHeader));
    header->view_count = uint32_t(views.size());
    header->views = views.empty() ? 0u : views_at;
    uint32_t cursor = views_at + uint32_t(views.size() * sizeof(StatsResultView));
    for (size_t v = 0; v < views.size(); ++v) {
        GuestPtr<StatsResultView> view(views_at + uint32_t(v * sizeof(StatsResultView)));
        const auto& rows = views[v].rows;
        view->view_id = views[v].view_id;
        view->total_rows = views[v].total_rows;
        view->row_count = uint32_t(rows.size());
        view->rows = rows.empty() ? 0u : cursor;
        const uint32_t rows_at = cursor;
        // Skips past this view's whole row array first, so the rows stay contiguous and their
        // columns follow behind them.
        cursor += uint32_t(rows.size() * sizeof(StatsResultRow));
        for (size_t r = 0; r < rows.size(); ++r) {
            GuestPtr<StatsResultRow> row(rows_at + uint32_t(r * sizeof(StatsResultRow)));
            std::memset(row.get(), 0, sizeof(StatsResultRow));
            row->xuid = rows[r].xuid;
            row->rank = rows[r].rank;
            row->rating = rows[r].rating;
            // A name longer than the field is cut to it; a shorter one is followed by the zeros
            // set above.
            std::memcpy(row->gamer_name, rows[r].gamer_name.data(),
                        std::min(rows[r].gamer_name.size(), sizeof(row->gamer_name)));
            row->column_count = uint32_t(rows[r].columns.size());
            row->columns = rows[r].columns.empty() ? 0u : cursor;
            for (const StatsColumn& c : rows[r].columns) {
                GuestPtr<StatsResultColumn> column(cursor);
                std::memset(column.get(), 0, sizeof(StatsResultColumn));
                column->column_id = c.id;
                StoreTypedValue(column->value, c.type, c.bits);
                cursor += uint32_t(sizeof(StatsResultColumn));
            }
        }
    }
}

uint32_t XamUserCreateStatsEnumeratorByRank(uint32_t, uint32_t rank_start, uint32_t rows, uint32_t spec_count,
                                            uint32_t specs, uint32_t size_out, uint32_t handle_out) {
    if (rank_start == 0 || rows == 0 || spec_count == 0 || specs == 0 || size_out == 0 || handle_out == 0)
        return kErrorInvalidParameter;
    Enumerator e;
    e.kind = EnumeratorKind::ByRank;
    e.rank_start = rank_start;
    e.rows = rows;
    e.specs = ReadSpecs(spec_count, specs);
    // An upper bound, worked out without looking at the view: fewer rows may exist when the page
    // is read.
    const uint32_t size = SizeForSpecs(e.specs, rows);
    return NewEnumerator(std::move(e), size, size_out, handle_out);
}

// Whether the player has a row is not checked here; without one the enumeration delivers views
// with no rows.
uint32_t XamUserCreateStatsEnumeratorByXuid(uint32_t, uint64_t xuid, uint32_t rows, uint32_t spec_count,
                                            uint32_t specs, uint32_t size_out, uint32_t handle_out) {
    if (xuid == 0 || rows == 0 || spec_count == 0 || specs == 0 || size_out == 0 || handle_out == 0)
        return kErrorInvalidParameter;
    Enumerator e;
    e.kind = EnumeratorKind::AroundPlayer;
    e.xuid = xuid;
    e.rows = rows;
    e.specs = ReadSpecs(spec_count, specs);
    const uint32_t size = SizeForSpecs(e.specs, rows);
    return NewEnumerator(std::move(e), size, size_out, handle_out);
}

uint32_t XamFriendsCreateEnumerator(uint32_t user, uint32_t start, uint32_t count, uint32_t size_out,
                                    uint32_t handle_out) {
    if (user >= kUserSlots || count == 0 || size_out == 0 || handle_out == 0) return kErrorInvalidParameter;
    if (GetSigninState(user) == kNotSignedIn) return kErrorNoSuchUser;
    Enumerator e;
    e.kind = EnumeratorKind::Friends;
    e.user = user;
    e.rows = count;
    // An index into the friends list. A start at or past its end is accepted and the first
    // enumeration finds nothing left.
    e.next_friend = start;
    return NewEnumerator(std::move(e), count * uint32_t(sizeof(FriendRecord)), size_out, handle_out);
}

// Achievement and content enumerators go to their own modules; the rest are looked up here. The
// page is copied and the position moved under the lock, then the copy is delivered at once or
// handed to the overlapped request. Five friends read with a page of 2 come as 2, 2 and 1, after
// which no more items are reported.
uint32_t XamEnumerate(uint32_t handle, uint32_t, uint32_t buffer, uint32_t buffer_size, uint32_t items_out,
                      uint32_t overlapped) {
    if (IsAchievementEnumerator(handle))
        return EnumerateAchievementRecords(handle, buffer, buffer_size, items_out, overlapped);
    if (IsContentEnumerator(handle))
        return EnumerateContentRecords(handle, buffer, buffer_size, items_out, overlapped);
    std::vector<StatsViewResult> views;
    std::vector<Friend> friends;
    bool is_friends = false;
    bool nothing_left = false;
    uint32_t needed = 0;
    {
        std::lock_guard lock(g_stats_mutex);
        auto it = g_enumerators.find(handle);
        if (it == g_enumerators.end()) return kErrorInvalidStatsHandle;
        Enumerator& e = it->second;
        if (e.kind == EnumeratorKind::Friends) {
            is_friends = true;
            const auto& all = g_friends[e.user];
            for (uint32_t i = e.next_friend; i < all.size() && friends.size() < e.rows; ++i)
                friends.push_back(all[i]);
            needed = uint32_t(friends.size() * sizeof(FriendRecord));
            nothing_left = friends.empty();
        } else {
            nothing_left = e.delivered;
            if (!nothing_left) {
                for (const SpecCopy& spec : e.specs)
                    views.push_back(e.kind == EnumeratorKind::ByRank
                                        ? RowsFromRank(spec, e.rank_start, e.rows)
                                        : RowsAroundPlayer(spec, e.xuid, e.rows));
                needed = StatsResultsSize(views);
            }
        }
        // Returns before the position moves, so the caller can repeat the call with a larger
        // buffer and get the same page.
        if (buffer == 0 || buffer_size < needed) return kErrorInsufficientBuffer;
        if (is_friends) {
            e.next_friend += uint32_t(friends.size());
        } else {
            e.delivered = true;
        }
    }
    // Must be counted before the rows and friends are moved into the callback below.
    const uint32_t items = is_friends ? uint32_t(friends.size()) : RowCount(views);
    auto deliver = [buffer, overlapped, items, is_friends, views = std::move(views),
                    friends = std::move(friends)] {
        if (is_friends) {
            WriteFriends(buffer, friends);
        } else {
            WriteStatsResults(buffer, views);
        }
        // An overlapped caller finds the item count in its record; a synchronous one gets it
        // through `items_out`.
        if (overlapped != 0) Store32(overlapped + kOverlappedItems, items);
    };
    if (overlapped == 0) {
        if (nothing_left) return kErrorNoMoreItems;
        deliver();
        if (items_out != 0) Store32(items_out, items);
        return kErrorSuccess;
    }
    ScriptedRequest outcome = TakeScriptedRequest(kEnumerateScriptKey);
    if (outcome.refusal != 0) return outcome.refusal;
    // The end of the list becomes the request's completion result, in the form ResultFromWin32
    // gives. A scripted failure is kept and takes precedence.
    if (nothing_left && outcome.result == kErrorSuccess) outcome.result = ResultFromWin32(kErrorNoMoreItems);
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, std::move(deliver));
    return kErrorIoPending;
}

// Closing twice answers 6 the second time. A pending page is not affected, since its callback
// holds its own copy of the data.
uint32_t CloseEnumerator(uint32_t handle) {
    if (IsAchievementEnumerator(handle)) return CloseAchievementEnumerator(handle);
    if (IsContentEnumerator(handle)) return CloseContentEnumerator(handle);
    std::lock_guard lock(g_stats_mutex);
    return g_enumerators.erase(handle) != 0 ? kErrorSuccess : kErrorInvalidStatsHandle;
}

// Counts leaderboard and friends enumerators; achievement and content ones are kept elsewhere.
uint32_t OpenEnumeratorCount() {
    std::lock_guard lock(g_stats_mutex);
    return uint32_t(g_enumerators.size());
}

uint32_t XUserEstimateRankForRatings(uint32_t count, uint32_t requests, uint32_t answer_size,
                                     uint32_t answers, uint32_t) {
    std::lock_guard lock(g_stats_mutex);
    // Checked before the arguments, and it stays in force for later calls until it is set to 0 or
    // the service is reset.
    if (g_rank_failure != 0) return g_rank_failure;
    if (count == 0 || requests == 0) return kErrorInvalidParameter;
    if (answers == 0 || answer_size < kRankAnswerFirst + 4 * count) return kErrorInsufficientBuffer;
    Store32(answers + kRankAnswerCount, count);
    Store32(answers + kRankAnswerRanks, answers + kRankAnswerFirst);
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<RankEstimateRequest> request(requests + i * uint32_t(sizeof(RankEstimateRequest)));
        const int64_t rating = request->rating;
        const auto& rows = ViewRows(request->view_id);
        // The rank is one more than the number of rows rated strictly higher, so ties share the
        // better rank. Against ratings 100, 90, 90 and 80, a rating of 90 has one above it and
        // gets rank 2. A view without rows gives 1.
        const auto above = std::count_if(rows.begin(), rows.end(),
                                         [rating](const StatsRow& r) { return r.rating > rating; });
        Store32(answers + kRankAnswerFirst + 4 * i, uint32_t(above + 1));
    }
    return kErrorSuccess;
}

void SetRankEstimateFailure(uint32_t code) {
    std::lock_guard lock(g_stats_mutex);
    g_rank_failure = code;
}

bool IsStatsMessage(uint32_t message) {
    return message == kMsgStatsReadByIds || message == kMsgStatsWrite || message == kMsgStatsFlush;
}

// The block size is checked per message before any word of the block is read, so the handlers can
// load their fixed fields without checking again.
uint32_t StatsMessageRequest(uint32_t message, uint32_t overlapped, uint32_t block, uint32_t block_size) {
    switch (message) {
        case kMsgStatsReadByIds:
            if (block_size < kReadByIdsBlockSize) return kErrorInvalidParameter;
            return ReadByIds(overlapped, block);
        case kMsgStatsWrite:
            if (block_size < kStatsWriteBlockSize) return kErrorInvalidParameter;
            return WriteStats(overlapped, block);
        case kMsgStatsFlush:
            if (block_size < 4) return kErrorInvalidParameter;
            return FlushStats(overlapped, block);
        default:
            return kErrorInvalidFunction;
    }
}

std::vector<StatsWriteCall> StatsWriteCalls() {
    std::lock_guard lock(g_stats_mutex);
    return g_write_calls;
}

void ResetStatsService() {
    std::lock_guard lock(g_stats_mutex);
    g_views.clear();
    g_friends.clear();
    g_enumerators.clear();
    // Handles start over, so a handle kept from before the reset may name a new enumerator
    // afterwards.
    g_next_enumerator = kFirstEnumeratorHandle;
    g_write_calls.clear();
    g_rank_failure = 0;
}

}  // namespace title::xapi
