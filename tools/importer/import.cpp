#include "tools/importer/import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "hostapi/file_copy.h"
#include "hostapi/folders.h"
#include "hostapi/step_observer.h"
#include "hostapi/text_compare.h"
#include "hostapi/zip_extract.h"
#include "tools/importer/import_log.h"
#include "tools/importer/progress.h"
#include "tools/importer/stfs.h"
#include "tools/importer/validate.h"

namespace importer {
namespace {

constexpr int kGameFolderSearchDepth = 6;
constexpr int kContentFileSearchDepth = 8;
constexpr int kExtractedGameFolderDepth = 2;
constexpr uint32_t kExpectedFileCount = 498;
constexpr uint32_t kIncompleteFileCount = 248;
constexpr uint32_t kCopyProgressEvery = 25;
constexpr size_t kMaxDestinationLength = 259;
// Longest archive or staging path the extraction takes, counting a quote as two
// characters (the extraction command once carried both paths in quoted strings).
constexpr size_t kMaxQuotedZipPathLength = 519;
constexpr const char* kExecutableName = "default.xex";

size_t QuotedLength(const std::string& path) {
    size_t length = path.size();
    for (char c : path) {
        if (c == '\'') ++length;
    }
    return length;
}

bool EndsWithZip(const std::string& path) {
    return path.size() >= 5 && hostapi::EqualsIgnoreCase(path.substr(path.size() - 4), ".zip");
}

std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool HoldsExecutable(const std::string& folder) {
    auto entries = hostapi::ListFolder(folder);
    if (!entries) return false;
    for (const hostapi::FolderEntry& entry : *entries) {
        if (hostapi::EqualsIgnoreCase(entry.name, kExecutableName)) return true;
    }
    return false;
}

// True when a symbolic link, or a file with a second name, lies below the folder.
bool TreeHoldsLinks(const std::string& folder) {
    auto entries = hostapi::ListFolder(folder);
    if (!entries) return false;
    for (const hostapi::FolderEntry& entry : *entries) {
        if (entry.is_link) return true;
        const std::string path = folder + "/" + entry.name;
        if (entry.kind == hostapi::PathKind::kFolder && TreeHoldsLinks(path)) return true;
        struct stat st;
        if (entry.kind == hostapi::PathKind::kFile && lstat(path.c_str(), &st) == 0 && st.st_nlink > 1)
            return true;
    }
    return false;
}

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> IdOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

class GameSourceImport {
  public:
    GameSourceImport(std::string destination, const ExpectedBuild& build)
        : destination_(std::move(destination)), build_(build) {}

    int Run(const std::string& source);

  private:
    int ExtractZip(const std::string& archive);
    int SearchFolder(const std::string& folder);
    int ExtractPackage(const std::string& package);
    int AfterExtraction();
    int ValidateAndCopy(const std::string& game_folder, const char* suffix);
    int CopyGameFiles(const std::string& root, const std::string& relative);
    bool MakeTargetFolder(const std::string& relative, bool& made);
    bool MoveWholeFolder(const std::string& source, const std::string& relative,
                         const std::string& entry_relative, bool& parent_made);
    void CountMovedFiles(const std::string& folder);
    void CountCopiedFile(uint64_t bytes);
    void DeleteStagingFolders();

    std::string ZipStage() const { return destination_ + ".zip-stage-" + std::to_string(getpid()); }
    std::string StfsStage() const { return destination_ + ".stfs-stage-" + std::to_string(getpid()); }

    std::string destination_;
    const ExpectedBuild& build_;
    uint32_t files_copied_ = 0;
    uint64_t bytes_copied_ = 0;
    std::string zip_stage_;             // set while a ZIP staging folder exists
    std::string stfs_stage_;            // set while an STFS staging folder exists
    std::vector<FolderId> copy_chain_;  // folders being copied, outermost first
    bool move_files_ = false;           // the files copied are the import's own
};

int GameSourceImport::Run(const std::string& source) {
    if (destination_.empty() || destination_.size() > kMaxDestinationLength) {
        PrintLine("ERROR The game folder path is not usable.\n");
        return kExitFileSystem;
    }
    switch (hostapi::GetPathKind(source)) {
        case hostapi::PathKind::kMissing:
            PrintLine("ERROR The ZIP or folder was not found.\n");
            return kExitNothingToDo;
        case hostapi::PathKind::kFolder:
            return SearchFolder(source);
        case hostapi::PathKind::kFile:
            if (hostapi::EqualsIgnoreCase(hostapi::FileNameOf(source), kContentFileName))
                return ExtractPackage(source);
            if (EndsWithZip(source)) return ExtractZip(source);
            break;
        case hostapi::PathKind::kOther:
            break;
    }
    PrintLine(
        "ERROR Supply a .zip archive, an extracted game folder (default.xex), or the Xbox LIVE content file "
        "%s "
        "(title 4D5A31C7).\n",
        kContentFileName);
    return kExitSourceNotUsable;
}

int GameSourceImport::ExtractZip(const std::string& archive) {
    const std::string stage = ZipStage();
    DeleteTree(stage);
    PrintProgress(0.03, kStageExtractingZip);
    bool extracted = false;
    if (QuotedLength(archive) > kMaxQuotedZipPathLength || QuotedLength(stage) > kMaxQuotedZipPathLength) {
        LogLine("The path of the ZIP or of its extraction folder %s is too long.", stage.c_str());
    } else if (!hostapi::CreateFolderTree(stage)) {
        LogLine("Could not create the extraction folder %s: %s", stage.c_str(), std::strerror(errno));
    } else {
        hostapi::ZipExtractProblem problem;
        extracted = hostapi::ExtractZip(archive, stage, &problem) == hostapi::ZipExtractResult::kOk;
        if (!extracted && problem.member.empty()) {
            LogLine("Could not extract %s: %s", archive.c_str(), problem.reason.c_str());
        } else if (!extracted) {
            LogLine("Could not extract %s: member %s: %s", archive.c_str(), problem.member.c_str(),
                    problem.reason.c_str());
        }
    }
    if (!extracted) {
        DeleteTree(stage);
        PrintLine("ERROR The ZIP could not be extracted.\n");
        return kExitSourceNotUsable;
    }
    zip_stage_ = stage;
    return SearchFolder(stage);
}

int GameSourceImport::SearchFolder(const std::string& folder) {
    if (auto game_folder = FindGameFolder(folder, kGameFolderSearchDepth))
        return ValidateAndCopy(*game_folder, "");
    if (auto package = FindLiveContentFile(folder, kContentFileSearchDepth)) return ExtractPackage(*package);
    PrintLine(
        "ERROR No usable Kel Talvane content found.\n"
        "Point Setup at either:\n"
        "  - an extracted game folder (or ZIP) with default.xex, or\n"
        "  - an Xbox LIVE package tree containing:\n"
        "      ...\\4D5A31C7\\000D0000\\%s\n"
        "    (the inner file must match a supported SHA-256).\n",
        kContentFileName);
    DeleteStagingFolders();
    return kExitSourceNotUsable;
}

// The package's digest decides whether anything past the "Verifying" line may be
// shown, but it costs a whole pass over the package. It runs on a second thread while
// this one extracts, with every line held back until the digest is known: a supported
// package then shows its lines as if the two had run one after the other, and any
// other stops the extraction, leaves nothing behind and shows only its refusal.
int GameSourceImport::ExtractPackage(const std::string& package) {
    int result = CheckLivePackageFile(package);
    if (result != kExitOk) {
        DeleteStagingFolders();
        return result;
    }
    PrintProgress(0.04, kStageVerifyingPackage);

    std::atomic<bool> refused{false};
    PackageDigest digest = PackageDigest::kUnreadable;
    auto hash = [&] {
        digest = HashLivePackage(package, build_);
        if (digest == PackageDigest::kSupported) {
            ReleaseHeldOutput();
        } else {
            refused.store(true);
        }
    };
    HoldOutput();
    std::thread hasher;
    try {
        hasher = std::thread(hash);
    } catch (const std::system_error&) {
        hash();  // no second thread to be had: hash first, then extract
    }

    const std::string stage = StfsStage();
    if (!refused.load()) {
        DeleteTree(stage);
        stfs_stage_ = stage;
        PrintProgress(0.05, kStageExtractingPackage);
        result = ExtractStfsPackage(package, stage, PrintProgress, &refused);
    }
    if (hasher.joinable()) hasher.join();
    if (digest != PackageDigest::kSupported) {
        DiscardHeldOutput();
        DeleteStagingFolders();
        return ReportPackageDigest(digest);
    }
    // The package may lie inside the ZIP staging folder; it is not needed any more.
    DeleteTree(zip_stage_);
    zip_stage_.clear();
    if (result != kExitOk) {
        DeleteStagingFolders();
        return result;
    }
    return AfterExtraction();
}

int GameSourceImport::AfterExtraction() {
    if (auto game_folder = FindGameFolder(stfs_stage_, kExtractedGameFolderDepth)) {
        return ValidateAndCopy(*game_folder, " (from STFS package)");
    }
    PrintLine("ERROR STFS extraction did not produce default.xex.\n");
    DeleteStagingFolders();
    return kExitIncomplete;
}

int GameSourceImport::ValidateAndCopy(const std::string& game_folder, const char* suffix) {
    PrintProgress(0.68, kStageValidating);
    int result = ValidateGameFiles(game_folder, build_);
    if (result != kExitOk) {
        DeleteStagingFolders();
        return result;
    }
    PrintProgress(0.70, kStageCopying);
    // Files the import extracted itself are moved into place rather than copied; the
    // user's own files are copied. Links inside an extracted tree could lead to the
    // same file twice, or give two game files one body, so such a tree is copied.
    move_files_ = (!zip_stage_.empty() || !stfs_stage_.empty()) && !TreeHoldsLinks(game_folder);
    result = CopyGameFiles(game_folder, "");
    DeleteStagingFolders();
    if (result != kExitOk) {
        PrintLine("ERROR Could not write the game files.\n");
        return kExitFileSystem;
    }
    if (files_copied_ <= kIncompleteFileCount) {
        PrintLine("ERROR Only %u files were copied (expected about %d). The dump looks incomplete.\n",
                  files_copied_, static_cast<int>(kExpectedFileCount));
        return kExitIncomplete;
    }
    result = ValidateGameFiles(destination_, build_);
    if (result != kExitOk) return result;
    PrintLine("OK %u files%s\n", files_copied_, suffix);
    return kExitOk;
}

int GameSourceImport::CopyGameFiles(const std::string& root, const std::string& relative) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    auto entries = hostapi::ListFolder(folder);
    if (!entries) {
        LogLine("Could not list %s: %s", folder.c_str(), std::strerror(errno));
        return kExitFileSystem;
    }

    // Linked folders are followed, but a folder already being copied further up (a
    // link back to an ancestor) would never end, and the destination itself may sit
    // inside the source when the user points both at the same tree.
    std::optional<FolderId> self = IdOf(folder);
    if (!self) return kExitFileSystem;
    copy_chain_.push_back(*self);
    const std::optional<FolderId> destination = IdOf(destination_);

    int result = kExitOk;
    bool target_folder_made = false;
    for (const hostapi::FolderEntry& entry : *entries) {
        const std::string entry_relative = relative.empty() ? entry.name : relative + "/" + entry.name;
        const std::string source_path = root + "/" + entry_relative;
        if (entry.kind == hostapi::PathKind::kFolder) {
            std::optional<FolderId> id = IdOf(source_path);
            if (!id || *id == destination) continue;
            bool on_chain = false;
            for (const FolderId& seen : copy_chain_) on_chain = on_chain || seen == *id;
            if (on_chain) continue;
            if (move_files_ && MoveWholeFolder(source_path, relative, entry_relative, target_folder_made)) {
                continue;
            }
            if (CopyGameFiles(root, entry_relative) != kExitOk) {
                result = kExitFileSystem;
                break;
            }
            continue;
        }
        // Devices, pipes and dangling links are no game files.
        if (entry.kind != hostapi::PathKind::kFile) continue;

        if (!MakeTargetFolder(relative, target_folder_made)) {
            result = kExitFileSystem;
            break;
        }
        uint64_t bytes = 0;
        const std::string target = destination_ + "/" + entry_relative;
        if (!(move_files_ ? hostapi::MoveFileReplacing(source_path, target, &bytes)
                          : hostapi::CopyFileReplacing(source_path, target, &bytes))) {
            // The files before this one are in place, this one and those after are not.
            LogLine("Could not write %s (copied %u files before it): %s", target.c_str(), files_copied_,
                    std::strerror(errno));
            result = kExitFileSystem;
            break;
        }
        hostapi::PassStep("game file in place");
        CountCopiedFile(bytes);
    }
    copy_chain_.pop_back();
    return result;
}

bool GameSourceImport::MakeTargetFolder(const std::string& relative, bool& made) {
    if (made) return true;
    const std::string folder = relative.empty() ? destination_ : destination_ + "/" + relative;
    made = hostapi::CreateFolderTree(folder);
    if (!made) LogLine("Could not create the folder %s: %s", folder.c_str(), std::strerror(errno));
    return made;
}

// A folder of the import's own that the destination does not have yet arrives in one
// rename instead of file by file, and leaves nothing behind to be removed; its files
// are counted (and reported) as if they had come one by one, in the same order.
bool GameSourceImport::MoveWholeFolder(const std::string& source, const std::string& relative,
                                       const std::string& entry_relative, bool& parent_made) {
    const std::string target = destination_ + "/" + entry_relative;
    if (hostapi::PathExists(target) || !MakeTargetFolder(relative, parent_made)) return false;
    if (!hostapi::MovePath(source, target)) return false;
    hostapi::PassStep("game folder in place");
    CountMovedFiles(target);
    return true;
}

void GameSourceImport::CountMovedFiles(const std::string& folder) {
    auto entries = hostapi::ListFolder(folder);
    if (!entries) return;
    for (const hostapi::FolderEntry& entry : *entries) {
        const std::string path = folder + "/" + entry.name;
        if (entry.kind == hostapi::PathKind::kFolder) {
            CountMovedFiles(path);
        } else if (entry.kind == hostapi::PathKind::kFile) {
            struct stat st;
            CountCopiedFile(lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0);
        }
    }
}

void GameSourceImport::CountCopiedFile(uint64_t bytes) {
    bytes_copied_ += bytes;
    ++files_copied_;
    if (files_copied_ % kCopyProgressEvery == 0) {
        PrintProgress(0.70 + 0.25 * static_cast<double>(files_copied_) / kExpectedFileCount, kStageCopying);
    }
}

void GameSourceImport::DeleteStagingFolders() {
    DeleteTree(zip_stage_);
    zip_stage_.clear();
    DeleteTree(stfs_stage_);
    stfs_stage_.clear();
}

}  // namespace

void DeleteTree(const std::string& path) {
    if (!path.empty()) hostapi::RemoveTree(path);
}

int ImportGameSource(const std::string& source, const std::string& destination, const ExpectedBuild& build) {
    GameSourceImport import(StripTrailingSeparators(destination), build);
    return import.Run(source);
}

std::optional<std::string> FindGameFolder(const std::string& folder, int depth) {
    if (HoldsExecutable(folder)) return folder;
    if (depth <= 0) return std::nullopt;
    auto entries = hostapi::ListFolder(folder);
    if (!entries) return std::nullopt;
    for (const hostapi::FolderEntry& entry : *entries) {
        if (entry.kind != hostapi::PathKind::kFolder) continue;
        if (auto found = FindGameFolder(folder + "/" + entry.name, depth - 1)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> FindLiveContentFile(const std::string& folder, int depth) {
    const std::string name = kContentFileName;
    for (const std::string& probe : {"4D5A31C7/000D0000/" + name, "000D0000/" + name, name}) {
        if (auto found = hostapi::FindPathNoCase(folder, probe)) return found;
    }
    if (depth <= 0) return std::nullopt;
    auto entries = hostapi::ListFolder(folder);
    if (!entries) return std::nullopt;
    for (const hostapi::FolderEntry& entry : *entries) {
        if (entry.kind == hostapi::PathKind::kFolder) {
            if (auto found = FindLiveContentFile(folder + "/" + entry.name, depth - 1)) return found;
        } else if (hostapi::EqualsIgnoreCase(entry.name, name)) {
            return folder + "/" + entry.name;
        }
    }
    return std::nullopt;
}

}  // namespace importer
