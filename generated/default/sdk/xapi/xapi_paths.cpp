#include "generated/default/sdk/xapi/xapi_paths.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace title::xapi {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::mutex g_roots_mutex;
std::map<std::string, fs::path>& Roots() {
    static std::map<std::string, fs::path> roots;
    return roots;
}
std::set<std::string>& WritableRoots() {
    static std::set<std::string> roots;
    return roots;
}

// The name in `folder` that equals `name` without regard to case: the exact
// name when it exists, else the first of the matching names in sorted order
// (so the answer never depends on directory order), else nothing.
std::optional<std::string> MatchComponent(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec))) return name;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    std::string wanted = Lower(name);
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (Lower(candidate) == wanted) matches.push_back(candidate);
    }
    if (matches.empty()) return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

// The device before the path's colon ("game" when it names none) and the rest.
std::pair<std::string, std::string_view> SplitDevice(std::string_view guest_path) {
    if (size_t colon = guest_path.find(':'); colon != std::string_view::npos)
        return {std::string(guest_path.substr(0, colon)), guest_path.substr(colon + 1)};
    return {"game", guest_path};
}

// Calls `step` with each component between slashes or backslashes, in order,
// until it answers false; false then, true when every component was taken.
template <typename Step>
bool ForEachComponent(std::string_view rest, Step step) {
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string component(rest.substr(start, end - start));
        start = end + 1;
        if (!step(std::move(component))) return false;
    }
    return true;
}

// Appends `component` to `current` in the case the folder holds it, while the
// path still leads through existing entries.
void Descend(fs::path& current, bool& exists, std::string component) {
    if (exists) {
        if (auto match = MatchComponent(current, component)) {
            component = *match;
        } else {
            exists = false;
        }
    }
    current /= component;
}

bool IsInside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

}  // namespace

void SetDataRoot(std::string_view device, const fs::path& folder) {
    std::lock_guard lock(g_roots_mutex);
    WritableRoots().erase(Lower(device));
    if (folder.empty()) {
        Roots().erase(Lower(device));
    } else {
        Roots()[Lower(device)] = folder;
    }
}

void SetWritableDataRoot(std::string_view device, const fs::path& folder) {
    SetDataRoot(device, folder);
    if (folder.empty()) return;
    std::lock_guard lock(g_roots_mutex);
    WritableRoots().insert(Lower(device));
}

void ClearDataRoots() {
    std::lock_guard lock(g_roots_mutex);
    Roots().clear();
    WritableRoots().clear();
}

std::optional<fs::path> DataRoot(std::string_view device) {
    std::lock_guard lock(g_roots_mutex);
    auto it = Roots().find(Lower(device));
    if (it == Roots().end()) return std::nullopt;
    return it->second;
}

bool IsWritableDevice(std::string_view device) {
    std::string d = Lower(device);
    if (d == "user" || d == "save" || d == "cache") return true;
    std::lock_guard lock(g_roots_mutex);
    return WritableRoots().count(d) != 0;
}

std::optional<fs::path> ResolveGuestPath(std::string_view guest_path, PathAccess access) {
    const bool has_device = guest_path.find(':') != std::string_view::npos;
    auto [device, rest] = SplitDevice(guest_path);
    if (has_device) {
        if (device.empty() || device.find_first_of("\\/") != std::string::npos) return std::nullopt;
    } else if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) {
        return std::nullopt;  // an absolute path with no device
    }
    if (rest.find(':') != std::string_view::npos) return std::nullopt;
    if (access == PathAccess::Write && !IsWritableDevice(device)) return std::nullopt;

    std::optional<fs::path> root = DataRoot(device);
    if (!root) return std::nullopt;
    std::error_code ec;
    fs::path canonical_root = fs::weakly_canonical(*root, ec);
    if (ec) return std::nullopt;

    fs::path current = canonical_root;
    bool exists = true;
    const bool inside = ForEachComponent(rest, [&](std::string component) {
        if (component.empty() || component == ".") return true;
        if (component == ".." || component.find('\0') != std::string::npos) return false;
        Descend(current, exists, std::move(component));
        // A symbolic link on the way must lead somewhere inside the root; one
        // that leads nowhere is refused, since creating through it would
        // create its target wherever that is.
        if (exists && fs::is_symlink(fs::symlink_status(current, ec))) {
            fs::path target = fs::canonical(current, ec);
            if (ec || !IsInside(target, canonical_root)) return false;
        }
        return true;
    });
    if (!inside) return std::nullopt;

    fs::path resolved = fs::weakly_canonical(current, ec);
    if (ec || !IsInside(resolved, canonical_root)) return std::nullopt;
    return current;
}

std::optional<fs::path> GuestPathAsFound(std::string_view guest_path) {
    auto [device, rest] = SplitDevice(guest_path);
    std::optional<fs::path> current = DataRoot(device);
    if (!current) return std::nullopt;
    bool exists = true;
    ForEachComponent(rest, [&](std::string component) {
        if (!component.empty() && component != "." && component != "..")
            Descend(*current, exists, std::move(component));
        return true;
    });
    return current;
}

}  // namespace title::xapi
