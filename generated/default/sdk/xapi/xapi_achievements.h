#pragma once
// The console's achievement service as the title's task worker uses it: the
// enumerator of a player's achievements (records of 36 bytes: id at +0, flags
// at +32 with 0x20000 once earned) and the achievement write, message 0xB0008
// to service 251 through XMsgStartIORequest, whose 8-byte parameter block is
// {entry count, address of the entries}, each entry {controller index, id}.
// Each controller has its own store of records; a completed write marks its
// entries earned there. Every write is logged so tests can see what went out.

#include <cstdint>
#include <utility>
#include <vector>

namespace title::xapi {

constexpr uint32_t kAchievementServiceApp = 251;
constexpr uint32_t kMsgAchievementWrite = 0xB0008;
constexpr uint32_t kAchievementRecordSize = 36;
constexpr uint32_t kAchievementRecordFlags = 32;
constexpr uint32_t kAchievementEarned = 0x20000;
// Tests script what the next overlapped achievement read answers under this
// key (ScriptRequestResult, xapi_overlapped.h); writes under kMsgAchievementWrite.
constexpr uint32_t kAchievementEnumerateScriptKey = 0xE0000002;

struct AchievementRecord {
    uint32_t id = 0;
    bool earned = false;
};
// What the controller's enumerator lists, in order; by default ids 1 to 12,
// none earned.
void SetAchievementRecords(uint32_t user, std::vector<AchievementRecord> records);
std::vector<AchievementRecord> AchievementRecords(uint32_t user);

using AchievementEntry = std::pair<uint32_t, uint32_t>;  // controller index, id
std::vector<std::vector<AchievementEntry>> AchievementWrites();

// Default records everywhere, no open enumerators, an empty write log.
void ResetAchievements();

// An enumerator of `count` records of the controller from `first`; the buffer
// size one read needs goes to `size_out`, the handle to `handle_out`. 0, 87
// for a bad argument or 1317 when nobody is signed in there.
uint32_t XamUserCreateAchievementEnumerator(uint32_t title_id, uint32_t user, uint64_t xuid,
                                            uint32_t detail_flags, uint32_t first, uint32_t count,
                                            uint32_t size_out, uint32_t handle_out);
bool IsAchievementEnumerator(uint32_t handle);
// XamEnumerate of an achievement enumerator (see xapi_stats.h for the answers).
uint32_t EnumerateAchievementRecords(uint32_t handle, uint32_t buffer, uint32_t buffer_size,
                                     uint32_t items_out, uint32_t overlapped);
uint32_t CloseAchievementEnumerator(uint32_t handle);
uint32_t OpenAchievementEnumeratorCount();

// Serves message kMsgAchievementWrite of XMsgStartIORequest.
uint32_t AchievementWriteRequest(uint32_t overlapped, uint32_t block);

}  // namespace title::xapi
