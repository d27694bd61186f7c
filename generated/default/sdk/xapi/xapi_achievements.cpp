/*
 * Keeps achievement records per controller in memory and answers two guest requests over them, an
 * enumeration and a write that marks entries earned. Creating an enumerator stores just the user
 * and the range; the records are picked when the enumeration runs, so a write completed in between
 * is seen. Each request builds a closure that does its work: without an overlapped address the
 * closure runs on the spot, otherwise it goes to StartOverlappedRequest with a scripted outcome.
 * One mutex guards the store, the enumerators and the write log, and it is released before a
 * closure runs, because the write's closure locks it again.
 */
#include "generated/default/sdk/xapi/xapi_achievements.h"

#include <map>
#include <mutex>

#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {

constexpr uint32_t kFirstAchievementEnumerator = 0xE5000001;
constexpr uint32_t kNoMoreAchievements = 18;
constexpr uint32_t kBadAchievementHandle = 6;
constexpr uint32_t kAchievementEntrySize = 8;

// `first` is an index into the user's record list, not an achievement id: with the default
// records, index 0 is id 1. An enumerator hands out one batch, and `delivered` marks it as spent.
struct AchievementEnumerator {
    uint32_t user = 0;
    uint32_t first = 0;
    uint32_t count = 0;
    bool delivered = false;
};

std::mutex g_achievement_mutex;
// Filled on demand by RecordsOf, so a user without an entry still counts as having the default
// records. A list set to empty stays empty.
std::map<uint32_t, std::vector<AchievementRecord>> g_records;
std::map<uint32_t, AchievementEnumerator> g_achievement_enumerators;
// Counts up and is put back only by ResetAchievements, so a closed handle is not given out again
// before a reset.
uint32_t g_next_achievement_enumerator = kFirstAchievementEnumerator;
std::vector<std::vector<AchievementEntry>> g_achievement_writes;

std::vector<AchievementRecord> DefaultRecords() {
    std::vector<AchievementRecord> records;
    for (uint32_t id = 1; id <= 12; ++id) records.push_back({id, false});
    return records;
}

// The caller must hold g_achievement_mutex for as long as it uses the reference. Adding other
// users does not move the entry, since std::map keeps its elements in place.
std::vector<AchievementRecord>& RecordsOf(uint32_t user) {
    auto it = g_records.find(user);
    if (it == g_records.end()) it = g_records.emplace(user, DefaultRecords()).first;
    return it->second;
}

}  // namespace

void SetAchievementRecords(uint32_t user, std::vector<AchievementRecord> records) {
    std::lock_guard lock(g_achievement_mutex);
    g_records[user] = std::move(records);
}

std::vector<AchievementRecord> AchievementRecords(uint32_t user) {
    std::lock_guard lock(g_achievement_mutex);
    return RecordsOf(user);
}

std::vector<std::vector<AchievementEntry>> AchievementWrites() {
    std::lock_guard lock(g_achievement_mutex);
    return g_achievement_writes;
}

void ResetAchievements() {
    std::lock_guard lock(g_achievement_mutex);
    g_records.clear();
    g_achievement_enumerators.clear();
    g_next_achievement_enumerator = kFirstAchievementEnumerator;
    g_achievement_writes.clear();
}

uint32_t XamUserCreateAchievementEnumerator(uint32_t, uint32_t user, uint64_t, uint32_t, uint32_t first,
                                            uint32_t count, uint32_t size_out, uint32_t handle_out) {
    // `first` is not checked here: a start past the end of the list gives an enumerator whose
    // batch is empty.
    if (user >= kUserSlots || count == 0 || handle_out == 0) return kErrorInvalidParameter;
    if (GetSigninState(user) == kNotSignedIn) return kErrorNoSuchUser;
    std::lock_guard lock(g_achievement_mutex);
    const uint32_t handle = g_next_achievement_enumerator++;
    g_achievement_enumerators[handle] = {user, first, count, false};
    if (size_out != 0) Store32(size_out, count * kAchievementRecordSize);
    Store32(handle_out, handle);
    return kErrorSuccess;
}

bool IsAchievementEnumerator(uint32_t handle) {
    std::lock_guard lock(g_achievement_mutex);
    return g_achievement_enumerators.count(handle) != 0;
}

uint32_t EnumerateAchievementRecords(uint32_t handle, uint32_t buffer, uint32_t buffer_size,
                                     uint32_t items_out, uint32_t overlapped) {
    std::vector<AchievementRecord> records;
    bool nothing_left = false;
    {
        std::lock_guard lock(g_achievement_mutex);
        auto it = g_achievement_enumerators.find(handle);
        if (it == g_achievement_enumerators.end()) return kBadAchievementHandle;
        AchievementEnumerator& e = it->second;
        // Copied out because `e` must not be touched once the lock is gone.
        nothing_left = e.delivered;
        if (!nothing_left) {
            const auto& all = RecordsOf(e.user);
            // Stops at the end of the list or at `count`, whichever comes first. With the 12
            // default records, first 10 and count 5 take indexes 10 and 11, which are ids 11 and
            // 12.
            for (uint32_t i = e.first; i < all.size() && records.size() < e.count; ++i)
                records.push_back(all[i]);
        }
        // Measured against the records found, not `count`: the two records above need 72 bytes.
        // This comes before `delivered` is set, so a caller with too small a buffer can try again
        // with a larger one.
        if (buffer == 0 || buffer_size < records.size() * kAchievementRecordSize)
            return kErrorInsufficientBuffer;
        e.delivered = true;
    }
    // Taken before the closure below moves the records away and leaves this vector empty.
    const uint32_t items = uint32_t(records.size());
    // Captures by value, because an overlapped request can outlive this call and its locals.
    auto deliver = [buffer, overlapped, records = std::move(records)] {
        for (uint32_t i = 0; i < records.size(); ++i) {
            const uint32_t at = buffer + i * kAchievementRecordSize;
            // Clears all 36 bytes as nine words, so the fields that are not modelled read as zero.
            for (uint32_t b = 0; b < kAchievementRecordSize; b += 4) Store32(at + b, 0);
            Store32(at, records[i].id);
            Store32(at + kAchievementRecordFlags, records[i].earned ? kAchievementEarned : 0u);
        }
        if (overlapped != 0) Store32(overlapped + kOverlappedItems, uint32_t(records.size()));
    };
    // Only this path writes `items_out`; an overlapped read reports its count in the overlapped
    // block instead.
    if (overlapped == 0) {
        if (nothing_left) return kNoMoreAchievements;
        deliver();
        if (items_out != 0) Store32(items_out, items);
        return kErrorSuccess;
    }
    ScriptedRequest outcome = TakeScriptedRequest(kAchievementEnumerateScriptKey);
    if (outcome.refusal != 0) return outcome.refusal;
    // A scripted failure takes precedence; the end of the list replaces only a success.
    if (nothing_left && outcome.result == kErrorSuccess)
        outcome.result = ResultFromWin32(kNoMoreAchievements);
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, std::move(deliver));
    return kErrorIoPending;
}

uint32_t CloseAchievementEnumerator(uint32_t handle) {
    std::lock_guard lock(g_achievement_mutex);
    return g_achievement_enumerators.erase(handle) != 0 ? kErrorSuccess : kBadAchievementHandle;
}

uint32_t OpenAchievementEnumeratorCount() {
    std::lock_guard lock(g_achievement_mutex);
    return uint32_t(g_achievement_enumerators.size());
}

uint32_t AchievementWriteRequest(uint32_t overlapped, uint32_t block) {
    if (block == 0) return kErrorInvalidParameter;
    const uint32_t count = Load32(block);
    const uint32_t list = Load32(block + 4);
    std::vector<AchievementEntry> entries;
    for (uint32_t i = 0; i < count; ++i)
        entries.emplace_back(Load32(list + i * kAchievementEntrySize),
                             Load32(list + i * kAchievementEntrySize + 4));
    {
        std::lock_guard lock(g_achievement_mutex);
        // Logged before the script is consulted, so refused and failed writes appear in the log
        // too.
        g_achievement_writes.push_back(entries);
    }
    const ScriptedRequest outcome = TakeScriptedRequest(kMsgAchievementWrite);
    if (outcome.refusal != 0) return outcome.refusal;
    // Takes the lock itself, so it must not run while the mutex is held. An entry whose id is not
    // in the user's list changes nothing.
    auto earn = [entries = std::move(entries)] {
        std::lock_guard lock(g_achievement_mutex);
        for (const auto& [user, id] : entries)
            for (AchievementRecord& r : RecordsOf(user))
                if (r.id == id) r.earned = true;
    };
    if (overlapped == 0) {
        if (outcome.result == kErrorSuccess) earn();
        return outcome.result;
    }
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, std::move(earn));
    return kErrorIoPending;
}

}  // namespace title::xapi
