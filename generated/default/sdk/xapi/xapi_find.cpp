/*
 * Lists the regular files of one host folder that match a guest wildcard pattern, and creates
 * folders. FindFirstFile resolves the folder, gathers and sorts all matching names at once and
 * keeps them under a new handle; FindNextFile steps through that stored list, so files added later
 * do not turn up in a search already begun. The name and folder tables use the same handles and
 * the same mutex, and an entry stays until FindClose removes it.
 */
#include "generated/default/sdk/xapi/xapi_find.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "generated/default/sdk/xapi/xapi_paths.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"

namespace title::xapi {

namespace {

namespace fs = std::filesystem;

constexpr size_t kGuestPathLimit = 1024;

struct Search {
    std::vector<std::string> names;
    size_t next = 0;
};

std::mutex g_mutex;
std::map<uint32_t, Search> g_searches;
uint32_t g_next_handle = 0x46000004;

// At a '*' each split of the name is tried, from the star taking nothing to it taking all that is
// left. For "a*c" against "abc" the star first leaves "bc", which fails, then "c", which matches.
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        for (size_t i = 0; i <= name.size(); ++i) {
            if (Matches(pattern.substr(1), name.substr(i))) return true;
        }
        return false;
    }
    if (name.empty()) return false;
    // The casts keep bytes above 0x7F from reaching std::tolower as negative values, for which it
    // is undefined.
    if (pattern.front() != '?' && std::tolower(static_cast<unsigned char>(pattern.front())) !=
                                      std::tolower(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    return Matches(pattern.substr(1), name.substr(1));
}

// The three time fields stay zero from the memset. A file whose size cannot be read is still
// reported, with size 0.
void Fill(uint32_t data, const fs::path& folder, const std::string& name) {
    auto* d = GuestPtr<FindData>(data).get();
    std::memset(d, 0, sizeof(FindData));
    d->attributes = kFileAttributeNormal;
    std::error_code ec;
    uint64_t size = fs::file_size(folder / name, ec);
    if (ec) size = 0;
    d->size_high = uint32_t(size >> 32);
    d->size_low = uint32_t(size);
    tern::memory::WriteGuestString(data + offsetof(FindData, name), name, kFindNameSize);
}

// Where a search's files live; kept with the search for the size of each file.
std::map<uint32_t, fs::path> g_folders;

}  // namespace

uint32_t FindFirstFile(uint32_t pattern, uint32_t data) {
    if (!pattern || !data) return kInvalidHandleValue;
    std::string text = tern::memory::ReadGuestString(pattern, kGuestPathLimit);
    // The separator stays with the folder part: "d:\a\*.txt" splits into "d:\a\" and "*.txt".
    size_t cut = text.find_last_of("\\/:");
    std::string folder_part = cut == std::string::npos ? "" : text.substr(0, cut + 1);
    std::string name_part = cut == std::string::npos ? text : text.substr(cut + 1);
    std::optional<fs::path> folder = ResolveGuestPath(folder_part, PathAccess::Read);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) return kInvalidHandleValue;
    Search search;
    for (const fs::directory_entry& e : fs::directory_iterator(*folder, ec)) {
        if (!e.is_regular_file(ec)) continue;
        std::string name = e.path().filename().string();
        // A name of 260 bytes or more is left out, so a listed name leaves room for a terminating
        // zero.
        if (name.size() < kFindNameSize && Matches(name_part, name)) search.names.push_back(name);
    }
    if (search.names.empty()) return kInvalidHandleValue;
    std::sort(search.names.begin(), search.names.end());
    Fill(data, *folder, search.names[0]);
    // Name 0 has just been handed out, so the first FindNextFile starts at 1.
    search.next = 1;
    std::lock_guard lock(g_mutex);
    uint32_t handle = g_next_handle;
    g_next_handle += 4;
    g_searches[handle] = std::move(search);
    g_folders[handle] = *folder;
    return handle;
}

bool FindNextFile(uint32_t handle, uint32_t data) {
    std::lock_guard lock(g_mutex);
    auto it = g_searches.find(handle);
    if (it == g_searches.end() || !data || it->second.next >= it->second.names.size()) return false;
    Fill(data, g_folders[handle], it->second.names[it->second.next++]);
    return true;
}

bool FindClose(uint32_t handle) {
    std::lock_guard lock(g_mutex);
    g_folders.erase(handle);
    return g_searches.erase(handle) != 0;
}

bool CreateDirectory(uint32_t path, uint32_t) {
    if (!path) return false;
    std::optional<fs::path> folder =
        ResolveGuestPath(tern::memory::ReadGuestString(path, kGuestPathLimit), PathAccess::Write);
    if (!folder) return false;
    std::error_code ec;
    // Only the last component is created; a missing parent folder makes this fail.
    return fs::create_directory(*folder, ec);
}

}  // namespace title::xapi
