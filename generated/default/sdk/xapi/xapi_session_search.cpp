/*
 * Lets a search find sessions hosted by other processes by keeping one small file per listening
 * session in a shared folder, and answers probes, invitation reads and friends-screen calls from
 * state held in this process. A hosted session is remembered first, gets its file when listening
 * starts and loses it when listening stops. Searches and probes read the folder back and drop
 * files whose host process is gone. One mutex guards the in-process state; the file work for
 * hosted sessions runs on copies after it is released.
 */
#include "generated/default/sdk/xapi/xapi_session_search.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/xapi/xapi_event.h"
#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "runtime/cvar/cvar.h"

TERN_DEFINE_string_LC(kel_session_directory, "", "Network",
                      "Folder where sessions hosted on this machine are listed for searches (empty: none)",
                      ::tern::cvar::Lifecycle::kStartup);

namespace title::xapi {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMaxUsers = 4;
// The 60 bytes of session information are followed by the host's process id as four bytes, high
// byte first.
constexpr size_t kListingSize = 60 + 4;

struct Listing {
    SessionInfoBytes info{};
    int32_t pid = 0;
};

// Not recursive, so code that holds it must not call a function here that locks it again.
std::mutex g_search_mutex;
std::map<uint64_t, SessionInfoBytes> g_hosted;  // sessions this process created as host
std::map<uint32_t, InvitationRecord> g_invitations;
std::vector<QosLookupCall> g_qos_calls;
std::vector<uint32_t> g_friends_ui;
uint32_t g_qos_block = 0;

// The id is the first eight bytes, high byte first: 00 00 00 00 00 00 01 02 gives 0x102.
uint64_t SessionIdOf(const SessionInfoBytes& info) {
    uint64_t id = 0;
    for (int i = 0; i < 8; ++i) id = id << 8 | info[size_t(i)];
    return id;
}

// The id is padded to 16 hex digits, so 0x102 becomes 0000000000000102.session and sorting by name
// also sorts by id.
fs::path ListingPath(const std::string& directory, uint64_t session_id) {
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.session", static_cast<unsigned long long>(session_id));
    return fs::path(directory) / name;
}

// Signal 0 delivers nothing and just tests whether the process exists; EPERM means it exists but
// belongs to another user. Ids of 0 or below are refused first because kill would take them as
// groups of processes.
bool IsProcessAlive(int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

// Only a regular file is a listing. The folder is shared with other programs:
// opening a FIFO or a device there would wait for a writer for ever, so the
// open never blocks and the type is checked on what was opened.
bool ReadListing(const fs::path& path, Listing& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    uint8_t bytes[kListingSize];
    struct stat status {};
    size_t got = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        while (got < kListingSize) {
            const ssize_t n = ::read(fd, bytes + got, kListingSize - got);
            if (n <= 0) break;
            got += size_t(n);
        }
    }
    ::close(fd);
    // A shorter file is no listing; a longer one is taken on its first 64 bytes.
    if (got != kListingSize) return false;
    std::memcpy(out.info.data(), bytes, 60);
    out.pid =
        int32_t(uint32_t(bytes[60]) << 24 | uint32_t(bytes[61]) << 16 | uint32_t(bytes[62]) << 8 | bytes[63]);
    return true;
}

// Every readable listing whose host process still runs, in name order so
// every searcher sees the same order.
std::vector<Listing> LiveListings() {
    std::vector<Listing> found;
    const std::string directory = SessionDirectory();
    if (directory.empty()) return found;
    std::error_code error;
    std::vector<fs::path> paths;
    // With the error code passed in, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        std::error_code type_error;
        // Listings still being written end in .tmp and are passed over here.
        if (entry.path().extension() == ".session" && entry.is_regular_file(type_error))
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        Listing listing;
        if (ReadListing(path, listing) && IsProcessAlive(listing.pid)) found.push_back(listing);
    }
    return found;
}

// Opens the one file named after the id instead of scanning the folder. The id inside must match
// too, so a listing stored under another session's name does not count.
bool IsListedAndAlive(uint64_t session_id) {
    const std::string directory = SessionDirectory();
    if (directory.empty()) return false;
    Listing listing;
    return ReadListing(ListingPath(directory, session_id), listing) &&
           SessionIdOf(listing.info) == session_id && IsProcessAlive(listing.pid);
}

// The buffer must hold 8 bytes plus 92 per listing. Two listings land at buffer + 8 and buffer +
// 100, and the 32 bytes after each one's session information are zero.
void WriteResults(uint32_t buffer, const std::vector<Listing>& listings) {
    Store32(buffer, uint32_t(listings.size()));
    Store32(buffer + 4, buffer + kSearchResultsHeader);
    uint32_t at = buffer + kSearchResultsHeader;
    for (const Listing& listing : listings) {
        std::memset(GuestToHost(at), 0, kSearchResultSize);
        std::memcpy(GuestToHost(at), listing.info.data(), listing.info.size());
        at += kSearchResultSize;
    }
}

}  // namespace

std::string SessionDirectory() { return FLAGS_kel_session_directory_storage_(); }

bool ListSessionInDirectory(const SessionInfoBytes& info, int32_t pid) {
    const std::string directory = SessionDirectory();
    if (directory.empty()) return false;
    std::error_code error;
    fs::create_directories(directory, error);
    uint8_t bytes[kListingSize];
    std::memcpy(bytes, info.data(), 60);
    // Process id 4660 (0x1234) is stored as 00 00 12 34, the order ReadListing puts back together.
    for (int i = 0; i < 4; ++i) bytes[60 + i] = uint8_t(uint32_t(pid) >> (24 - 8 * i));
    // Written aside and renamed, so a searcher never reads half a listing.
    const fs::path path = ListingPath(directory, SessionIdOf(info));
    fs::path temporary = path;
    // The writer's own process id is part of the name, so two processes listing the same session
    // do not share a temporary file.
    temporary += "." + std::to_string(getpid()) + ".tmp";
    {
        // The stream closes at the end of this block, which flushes the bytes before the rename
        // makes them visible.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes), kListingSize)) return false;
    }
    fs::rename(temporary, path, error);
    return !error;
}

void WithdrawSessionFromDirectory(uint64_t session_id) {
    const std::string directory = SessionDirectory();
    if (directory.empty()) return;
    std::error_code error;
    fs::remove(ListingPath(directory, session_id), error);
}

// `info` is a guest address with 60 readable bytes. They are copied now, so a later listing does
// not depend on guest memory; nothing is written to the folder yet.
void RememberHostedSession(uint64_t session_id, uint32_t info) {
    SessionInfoBytes bytes{};
    std::memcpy(bytes.data(), GuestToHost(info), bytes.size());
    std::lock_guard lock(g_search_mutex);
    g_hosted[session_id] = bytes;
}

// A session not remembered as hosted here is ignored, so it can neither be listed nor withdrawn
// through this call.
void SetHostedSessionListening(uint64_t session_id, bool listening) {
    SessionInfoBytes info{};
    {
        std::lock_guard lock(g_search_mutex);
        auto it = g_hosted.find(session_id);
        if (it == g_hosted.end()) return;
        info = it->second;
    }
    if (listening) {
        ListSessionInDirectory(info, int32_t(getpid()));
    } else {
        WithdrawSessionFromDirectory(session_id);
    }
}

void ForgetHostedSessions() {
    std::map<uint64_t, SessionInfoBytes> hosted;
    {
        std::lock_guard lock(g_search_mutex);
        // Taking the whole map under the lock empties it in one step and leaves the file removal
        // outside the lock. Removing a file that was not listed does no harm.
        hosted.swap(g_hosted);
    }
    for (const auto& [id, info] : hosted) WithdrawSessionFromDirectory(id);
}

uint32_t SessionSearchRequest(uint32_t overlapped, uint32_t block) {
    const uint32_t max_results = Load32(block + kSearchMaxResults);
    const uint32_t user_count = Load32(block + kSearchUserCount);
    if (Load32(block + kSearchUser) >= kMaxUsers || user_count == 0 || user_count > kMaxUsers)
        return kErrorInvalidParameter;
    std::vector<Listing> listings = LiveListings();
    if (listings.size() > max_results) listings.resize(max_results);
    // Three live listings with a maximum of two need 8 + 2 * 92 = 192 bytes. With none found the
    // header's 8 bytes are still needed.
    const uint32_t needed = kSearchResultsHeader + kSearchResultSize * uint32_t(listings.size());
    const uint32_t buffer = Load32(block + kSearchResults);
    const uint32_t size = Load32(block + kSearchSize);
    if (buffer == 0) {
        Store32(block + kSearchSize, needed);
        return kErrorInsufficientBuffer;
    }
    // Sessions listed since the size was learnt do not fit: the buffer takes
    // the first ones.
    const uint32_t fit = size < kSearchResultsHeader ? 0 : (size - kSearchResultsHeader) / kSearchResultSize;
    if (size < kSearchResultsHeader) {
        Store32(block + kSearchSize, needed);
        return kErrorInsufficientBuffer;
    }
    if (listings.size() > fit) listings.resize(fit);
    // Taken after the size checks, so a call that merely asks for the size does not use up a
    // scripted outcome.
    const ScriptedRequest outcome = TakeScriptedRequest(kMsgSessionSearch);
    // Holds its own copy of the listings, so a later completion writes what was found when the
    // search was made.
    auto on_success = [buffer, listings] { WriteResults(buffer, listings); };
    if (overlapped == 0) {
        const uint32_t answer = outcome.refusal != 0 ? outcome.refusal : outcome.result;
        if (answer == kErrorSuccess) on_success();
        return answer;
    }
    if (outcome.refusal != 0) return outcome.refusal;
    StartOverlappedRequest(overlapped, outcome.result, outcome.pending_polls, std::move(on_success));
    return kErrorIoPending;
}

int32_t NetDll_XNetQosLookup(Guest& g, uint32_t, uint32_t count, uint32_t addresses, uint32_t key_ids,
                             uint32_t keys, uint32_t, uint32_t, uint32_t, uint32_t probes, uint32_t,
                             uint32_t flags, uint32_t event, uint32_t results_out) {
    if (count == 0 || addresses == 0 || key_ids == 0 || keys == 0 || results_out == 0)
        return int32_t(kErrorInvalidParameter);
    const uint32_t block = AllocTracked(g, kQosResultsHeader + kQosEntrySize * count);
    if (block == 0) return int32_t(kErrorNotEnoughMemory);
    {
        std::lock_guard lock(g_search_mutex);
        g_qos_calls.push_back({count, probes, flags});
        // One probe runs at a time: the previous block is no longer read.
        if (g_qos_block != 0) FreeTracked(g, g_qos_block);
        g_qos_block = block;
    }
    Store32(block, count);
    Store32(block + 4, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = block + kQosResultsHeader + kQosEntrySize * i;
        std::memset(GuestToHost(entry), 0, kQosEntrySize);
        // `key_ids` is an array of guest pointers to 8-byte ids; a null pointer leaves its entry
        // zeroed, as if the host had not answered.
        const uint32_t id_address = Load32(key_ids + 4 * i);
        const uint64_t id = id_address != 0 ? Load64(id_address) : 0;
        // Only a host that still listens answers the probe.
        if (id != 0 && (IsQosListening(id) || IsListedAndAlive(id))) {
            Store8(entry, kQosEntryFinished);
            Store8(entry + 1, uint8_t(probes));
        }
    }
    // The address is published and the event set after the entries are filled, so a waiter that
    // wakes finds complete results.
    Store32(results_out, block);
    if (event != 0) SetEvent(event);
    return 0;
}

std::vector<QosLookupCall> QosLookupCalls() {
    std::lock_guard lock(g_search_mutex);
    return g_qos_calls;
}

// The record is stored before the notification goes out, so a title that reacts by reading it
// finds it. A second invitation for the same user replaces the first.
void PostAcceptedInvitation(uint32_t user, const InvitationRecord& record) {
    {
        std::lock_guard lock(g_search_mutex);
        g_invitations[user] = record;
    }
    PostNotification(kNotifyInvitationAccepted, user);
}

// Reading does not consume the invitation: it can be read again until it is replaced or reset.
uint32_t ReadAcceptedInvitation(uint32_t user, uint32_t record) {
    if (user >= kMaxUsers || record == 0) return kErrorInvalidParameter;
    std::lock_guard lock(g_search_mutex);
    auto it = g_invitations.find(user);
    if (it == g_invitations.end()) return kErrorNoSuchUser;
    std::memcpy(GuestToHost(record), it->second.data(), it->second.size());
    return kErrorSuccess;
}

uint32_t XamShowFriendsUI(uint32_t user) {
    std::lock_guard lock(g_search_mutex);
    g_friends_ui.push_back(user);
    return kErrorSuccess;
}

std::vector<uint32_t> FriendsUiCalls() {
    std::lock_guard lock(g_search_mutex);
    return g_friends_ui;
}

void ResetSessionSearch() {
    // Must come before the lock below, since it takes the same mutex itself.
    ForgetHostedSessions();
    std::lock_guard lock(g_search_mutex);
    g_invitations.clear();
    g_qos_calls.clear();
    g_friends_ui.clear();
    g_qos_block = 0;
}

}  // namespace title::xapi
