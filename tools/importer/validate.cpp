/*
 * Decides whether a game folder or a content package matches the expected build, and turns each
 * mismatch into a message and an exit code. ValidateGameFiles identifies the executable by content
 * first and then compares the other files by size alone. VerifyLivePackage chains
 * CheckLivePackageFile, HashLivePackage and ReportPackageDigest; the hashing step prints nothing
 * and hands its outcome on as a PackageDigest, so the message can be written later by the caller's
 * thread.
 */
#include "tools/importer/validate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "hostapi/file_descriptor.h"
#include "hostapi/folders.h"
#include "hostapi/text_compare.h"
#include "tools/importer/progress.h"
#include "tools/importer/stfs.h"

namespace importer {
namespace {

// Size of the regular file at `relative` below the folder, found without regard to case.
std::optional<uint64_t> GameFileSize(const std::string& folder, const std::string& relative) {
    std::optional<std::string> path = hostapi::FindPathNoCase(folder, relative);
    if (!path) return std::nullopt;
    hostapi::FileDescriptor file(open(path->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    // fstat runs only on a valid descriptor. A missing, unopenable or non-regular file gives no
    // size, which the caller treats like a wrong one.
    if (!file.valid() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool IsSupportedExecutable(const std::string& folder, const ExpectedBuild& build) {
    // The executable has to be the first entry of build.files. A build without files or without an
    // executable digest matches no folder.
    if (build.files.empty() || !build.executable_digest) return false;
    const ExpectedGameFile& executable = build.files.front();
    std::optional<std::string> path = hostapi::FindPathNoCase(folder, executable.name);
    if (!path) return false;
    hostapi::FileDescriptor file(open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return false;
    char magic[4];
    // Magic and size are compared before the digest, so a wrong file is usually turned away
    // without being read whole.
    if (pread(file.get(), magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic) ||
        std::memcmp(magic, "XEX2", 4) != 0) {
        return false;
    }
    struct stat st;
    if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != executable.size) {
        return false;
    }
    hostapi::Sha256Digest digest;
    return hostapi::Sha256File(*path, digest) && digest == *build.executable_digest;
}

}  // namespace

int ValidateGameFiles(const std::string& folder, const ExpectedBuild& build) {
    if (!IsSupportedExecutable(folder, build)) {
        PrintLine("ERROR default.xex is missing or is not the supported Kel Talvane build.\n");
        return kExitWrongBuild;
    }
    // Stops at the first mismatch, so one run names one file at most. The executable is in the
    // list too and has its size compared again.
    for (const ExpectedGameFile& file : build.files) {
        std::optional<uint64_t> size = GameFileSize(folder, file.name);
        if (!size || *size != file.size) {
            PrintLine("ERROR Missing or wrong size: %s\n", file.name.c_str());
            return kExitIncomplete;
        }
    }
    return kExitOk;
}

int VerifyLivePackage(const std::string& package_path, const ExpectedBuild& build) {
    const int result = CheckLivePackageFile(package_path);
    if (result != kExitOk) return result;
    // The line comes before hashing, which reads the whole package; 0.04 stays below the 0.05 from
    // which extraction counts on.
    PrintProgress(0.04, kStageVerifyingPackage);
    return ReportPackageDigest(HashLivePackage(package_path, build));
}

int CheckLivePackageFile(const std::string& package_path) {
    // Only the last path component is compared, so the package may lie in any folder.
    if (!hostapi::EqualsIgnoreCase(hostapi::FileNameOf(package_path), kContentFileName)) {
        PrintLine("ERROR Expected LIVE content file named %s.\n", kContentFileName);
        return kExitWrongBuild;
    }
    if (!CheckStfsHeader(package_path)) {
        PrintLine("ERROR %s is not a LIVE/PIRS/CON package for title 4D5A31C7.\n", kContentFileName);
        return kExitWrongBuild;
    }
    return kExitOk;
}

PackageDigest HashLivePackage(const std::string& package_path, const ExpectedBuild& build) {
    hostapi::Sha256Digest digest;
    if (!hostapi::Sha256File(package_path, digest)) return PackageDigest::kUnreadable;
    // An empty digest list matches nothing and yields kUnsupported.
    if (std::find(build.package_digests.begin(), build.package_digests.end(), digest) !=
        build.package_digests.end()) {
        return PackageDigest::kSupported;
    }
    return PackageDigest::kUnsupported;
}

int ReportPackageDigest(PackageDigest digest) {
    switch (digest) {
        case PackageDigest::kSupported:
            return kExitOk;
        case PackageDigest::kUnreadable:
            PrintLine("ERROR Could not read LIVE package %s.\n", kContentFileName);
            return kExitWrongBuild;
        case PackageDigest::kUnsupported:
            // Leaves the switch for the message below; an unreadable package returns the same exit
            // code and differs only in its text.
            break;
    }
    PrintLine("ERROR Unsupported SHA-256 for the inner LIVE package %s.\n", kContentFileName);
    return kExitWrongBuild;
}

}  // namespace importer
