#pragma once
// The console's profile settings: small per-user values that a title stores in
// the signed-in user's profile. Only signed-in users (xapi_config.h) have a
// profile. Requests complete at once; an overlapped record is not used.
// The store lives for the process.

#include <cstdint>
#include <vector>

#include "runtime/memory/be.h"
#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNoSuchUser = 1317;

constexpr uint32_t kProfileDataBinary = 6;  // a raw byte block
constexpr uint32_t kMaxProfileSettingBytes = 1000;
constexpr uint32_t kMaxProfileSettingsPerRequest = 32;

// One setting as requests and results carry it. Whatever its type, a value is
// a byte block at `data` of `length` bytes.
struct ProfileSetting {
    be<uint32_t> source;  // in results: 0 never stored (no data), 1 stored by the title
    be<uint32_t> user_index;
    be<uint32_t> setting_id;
    be<uint32_t> type;
    be<uint32_t> length;
    GuestPtr<uint8_t> data;
};
static_assert(sizeof(ProfileSetting) == 24);

// The result buffer of a read: this header, `count` settings in the order of
// the requested ids, then their data.
struct ProfileSettingResults {
    be<uint32_t> count;
    GuestPtr<ProfileSetting> settings;
};
static_assert(sizeof(ProfileSettingResults) == 8);

// Reads `count` settings (ids: `count` 32-bit words) of user `user_index`.
// `size` points to the result buffer's size: when `results` is null or the
// size is too small, the needed size is stored there and the answer is 122.
// Title id 0 is this title. Answers 0, 87 (bad argument) or 1317 (the user is
// not signed in).
uint32_t ReadProfileSettings(uint32_t title_id, uint32_t user_index, uint32_t count, uint32_t setting_ids,
                             uint32_t size, uint32_t results, uint32_t overlapped);

// Stores `count` settings (records as above; source and user are ignored).
// Answers 0, 87 (bad argument or a value over kMaxProfileSettingBytes) or 1317.
uint32_t WriteProfileSettings(uint32_t title_id, uint32_t user_index, uint32_t count, uint32_t settings,
                              uint32_t overlapped);

// Every setting that a write stored, in order, as it came.
struct ProfileWrite {
    uint32_t user = 0;
    uint32_t setting_id = 0;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
};
std::vector<ProfileWrite> ProfileWriteLog();

// Makes every following write answer `code` (0 restores normal writes), so a
// host can show how the title handles a full or failing profile.
void SetProfileWriteFailure(uint32_t code);
// Forgets every stored setting, the write log and any write failure.
void ResetProfileStore();

}  // namespace title::xapi
