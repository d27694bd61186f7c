/*
 * Stores profile settings in process memory by user and setting id, and copies them to and from
 * big-endian guest records. Reads and writes check their arguments and the user's sign-in state
 * before they lock the store. A write also appends to a log, and a forced failure code can make
 * writes answer an error without storing anything.
 */
#include "generated/default/sdk/xapi/xapi_profile.h"

#include <map>
#include <mutex>
#include <utility>

#include "generated/default/sdk/xapi/xapi_config.h"

namespace title::xapi {

namespace {

struct StoredSetting {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
};

std::mutex g_profile_mutex;
// A function-local static is built on first use, so the store is ready even if another file's
// static initialiser calls in early.
std::map<std::pair<uint32_t, uint32_t>, StoredSetting>& Store() {
    static std::map<std::pair<uint32_t, uint32_t>, StoredSetting> store;
    return store;
}
uint32_t g_write_failure = 0;
std::vector<ProfileWrite> g_write_log;

// Zero means the user may go on, so callers can return any nonzero answer as it is. The range
// check comes first, so GetSigninState is asked about valid slots only.
uint32_t CheckUser(uint32_t user_index) {
    if (user_index >= kUserSlots) return kErrorInvalidParameter;
    if (GetSigninState(user_index) == kNotSignedIn) return kErrorNoSuchUser;
    return kErrorSuccess;
}

}  // namespace

uint32_t ReadProfileSettings(uint32_t /*title_id*/, uint32_t user_index, uint32_t count, uint32_t setting_ids,
                             uint32_t size, uint32_t results, uint32_t /*overlapped*/) {
    if (count == 0 || count > kMaxProfileSettingsPerRequest || !setting_ids || !size)
        return kErrorInvalidParameter;
    if (uint32_t user = CheckUser(user_index)) return user;

    std::lock_guard lock(g_profile_mutex);
    std::vector<uint32_t> ids(count);
    // The size is 8 bytes of header, 24 per setting and the stored bytes. Two ids, one holding 100
    // bytes and one never stored, need 8 + 48 + 100 = 156. An id asked for twice is counted, and
    // later copied, twice. The limits keep the sum at 32776 at most, far from overflow.
    uint32_t needed = sizeof(ProfileSettingResults) + count * sizeof(ProfileSetting);
    for (uint32_t i = 0; i < count; ++i) {
        ids[i] = Load32(setting_ids + 4 * i);
        auto it = Store().find({user_index, ids[i]});
        if (it != Store().end()) needed += uint32_t(it->second.bytes.size());
    }
    // The null test comes first, so a size query with no buffer gets the needed size whatever the
    // size word holds.
    if (!results || Load32(size) < needed) {
        Store32(size, needed);
        return kErrorInsufficientBuffer;
    }

    GuestPtr<ProfileSettingResults> header(results);
    GuestPtr<ProfileSetting> settings(results + sizeof(ProfileSettingResults));
    header->count = count;
    header->settings = settings;
    // Data starts right after the last setting record and is packed without padding, in request
    // order. The lock is held since the size was summed, so the stored lengths cannot have
    // changed.
    uint32_t data = settings.address() + count * sizeof(ProfileSetting);
    for (uint32_t i = 0; i < count; ++i) {
        ProfileSetting& out = settings[i];
        out.user_index = user_index;
        out.setting_id = ids[i];
        auto it = Store().find({user_index, ids[i]});
        if (it == Store().end()) {
            out.source = 0, out.type = 0, out.length = 0, out.data = 0u;
            continue;
        }
        const StoredSetting& stored = it->second;
        out.source = 1;
        out.type = stored.type;
        out.length = uint32_t(stored.bytes.size());
        out.data = stored.bytes.empty() ? 0u : data;
        for (uint8_t b : stored.bytes) Store8(data++, b);
    }
    return kErrorSuccess;
}

uint32_t WriteProfileSettings(uint32_t /*title_id*/, uint32_t user_index, uint32_t count, uint32_t settings,
                              uint32_t /*overlapped*/) {
    if (count == 0 || count > kMaxProfileSettingsPerRequest || !settings) return kErrorInvalidParameter;
    if (uint32_t user = CheckUser(user_index)) return user;

    std::lock_guard lock(g_profile_mutex);
    // A forced failure is answered after the argument and user checks but before the records are
    // looked at; nothing is stored or logged.
    if (g_write_failure) return g_write_failure;
    // Check every record before storing any, so a bad request changes nothing.
    GuestPtr<ProfileSetting> records(settings);
    for (uint32_t i = 0; i < count; ++i) {
        const ProfileSetting& in = records[i];
        // A zero length is valid with a null data pointer and stores an empty value, which a read
        // reports with source 1.
        if (in.length > kMaxProfileSettingBytes || (in.length && !in.data)) return kErrorInvalidParameter;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ProfileSetting& in = records[i];
        StoredSetting stored;
        stored.type = in.type;
        stored.bytes.resize(in.length);
        for (uint32_t b = 0; b < in.length; ++b) stored.bytes[b] = Load8(in.data.address() + b);
        // The log takes its copy before the bytes are moved into the store. If one request names a
        // setting twice, both writes are logged and the later one stays in the store.
        g_write_log.push_back({user_index, uint32_t(in.setting_id), stored.type, stored.bytes});
        Store()[{user_index, uint32_t(in.setting_id)}] = std::move(stored);
    }
    return kErrorSuccess;
}

std::vector<ProfileWrite> ProfileWriteLog() {
    std::lock_guard lock(g_profile_mutex);
    return g_write_log;
}

void SetProfileWriteFailure(uint32_t code) {
    std::lock_guard lock(g_profile_mutex);
    g_write_failure = code;
}

void ResetProfileStore() {
    std::lock_guard lock(g_profile_mutex);
    Store().clear();
    g_write_log.clear();
    g_write_failure = 0;
}

}  // namespace title::xapi
