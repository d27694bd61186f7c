/*
 * Keeps one temporary folder per process, made on first use, and checks where an extraction's
 * files landed. The scratch folder lies two levels down in a fence, so paths climbing one to three
 * levels land where the destructor looks. The fence's path is fixed, so a process may hold only
 * one ScratchFolder at a time.
 */
#include "fuzz/scratch_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

namespace fuzz {

namespace std_fs = std::filesystem;

namespace {

const std_fs::path& ProcessFolder() {
    static const std_fs::path folder = [] {
        std_fs::path base = std_fs::temp_directory_path() / ("kel-fuzz-" + std::to_string(getpid()));
        std_fs::remove_all(base);
        std_fs::create_directories(base);
        // Static, so the captureless handler can reach it, and constructed before the handler is
        // registered, so it is still alive when that runs.
        static const std_fs::path removed_at_exit = base;
        std::atexit([] {
            std::error_code ec;
            std_fs::remove_all(removed_at_exit, ec);
        });
        return base;
    }();
    return folder;
}

// Names made with MakeProcessFolder, which may stand beside the fence.
std::set<std::string>& MadeFolders() {
    static std::set<std::string> names{"fence", "input"};
    return names;
}

[[noreturn]] void Breach(const std_fs::path& path, const char* why) {
    std::fprintf(stderr, "==fuzz== written outside the scratch folder: %s (%s)\n", path.c_str(), why);
    std::abort();
}

bool Inside(const std_fs::path& path, const std_fs::path& folder) {
    // Compares path text only, without following links. The folder itself gives "." and counts as
    // inside; outer/x against outer/scratch gives ../x and does not.
    auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std_fs::path MakeProcessFolder(const std::string& name) {
    // Registered so that a later ScratchFolder destructor accepts the folder; repeating a name
    // empties it.
    MadeFolders().insert(name);
    std_fs::path folder = ProcessFolder() / name;
    std_fs::remove_all(folder);
    std_fs::create_directories(folder);
    return folder;
}

ScratchFolder::ScratchFolder()
    : fence_(ProcessFolder() / "fence"),
      folder_(fence_ / "outer" / "scratch"),
      input_(ProcessFolder() / "input") {
    std::error_code ec;
    std_fs::remove_all(fence_, ec);
    std_fs::create_directories(folder_);
}

ScratchFolder::~ScratchFolder() {
    // Only the fence, its one folder and the scratch folder may be outside the scratch folder.
    std::error_code ec;
    // Linked directories are not descended into by default, so a link is judged by its target
    // alone.
    for (auto it = std_fs::recursive_directory_iterator(fence_, ec);
         !ec && it != std_fs::recursive_directory_iterator(); it.increment(ec)) {
        const std_fs::path& path = it->path();
        if (path == folder_ || path == fence_ / "outer") continue;
        if (!Inside(path, folder_)) Breach(path, "outside");
        if (it->is_symlink()) {
            // A link may stand in the folder, but must not lead out of it.
            const std_fs::path target = std_fs::read_symlink(path, ec);
            if (ec || target.is_absolute() || !Inside(path.parent_path() / target, folder_))
                Breach(path, "link out");
        }
    }
    // Catches a three-level climb: ../../../x from the scratch folder lands here.
    for (const auto& sibling : std_fs::directory_iterator(ProcessFolder())) {
        if (!MadeFolders().count(sibling.path().filename().string()))
            Breach(sibling.path(), "beside the fence");
    }
    std_fs::remove_all(fence_, ec);
    std_fs::remove(input_, ec);
}

}  // namespace fuzz
