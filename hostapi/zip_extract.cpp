#include "hostapi/zip_extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "hostapi/step_observer.h"

namespace hostapi {
namespace {

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

// A relative member path with no "." or ".." trickery that could climb out.
bool IsContainedPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string WithSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// Runs the extraction with the folder as the current folder, so member names stay
// relative and libarchive's own checks apply to them alone; the caller's current
// folder is restored afterwards.
class CurrentFolderScope {
  public:
    explicit CurrentFolderScope(const std::string& folder) {
        saved_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entered_ = saved_ >= 0 && chdir(folder.c_str()) == 0;
    }
    ~CurrentFolderScope() {
        if (saved_ >= 0) {
            if (entered_ && fchdir(saved_) != 0) {
                // Nothing sensible is left to do; the folder we came from is gone.
            }
            close(saved_);
        }
    }
    bool entered() const { return entered_; }

  private:
    int saved_ = -1;
    bool entered_ = false;
};

// The library's own words for its last complaint, with the system's reason when the
// complaint came from a failed system call.
std::string LibraryText(archive* a, bool with_system_reason) {
    const char* text = archive_error_string(a);
    std::string out = text && *text ? text : "the archive library gave no reason";
    const int error = archive_errno(a);
    if (with_system_reason && error > 0) {
        const std::string system = std::strerror(error);
        if (out.find(system) == std::string::npos) out += " (" + system + ")";
    }
    return out;
}

// A member must not turn something an earlier member made into a folder, or a folder
// into a file: one of the two would be lost, and the folder would no longer be what
// the archive holds. Runs in the extraction folder, on the relative member name.
std::optional<std::string> KindConflict(const std::string& name, bool is_folder) {
    std::string self = name;
    while (self.size() > 1 && self.back() == '/') self.pop_back();
    struct stat st;
    for (size_t slash = self.find('/'); slash != std::string::npos; slash = self.find('/', slash + 1)) {
        if (slash == 0 || self[slash - 1] == '/') continue;
        const std::string parent = self.substr(0, slash);
        if (lstat(parent.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
            return "it lies in " + parent + ", which the archive made a file";
        }
    }
    if (lstat(self.c_str(), &st) != 0 || S_ISDIR(st.st_mode) == is_folder) return std::nullopt;
    return is_folder ? std::string("it is a folder where the archive made a file")
                     : std::string("it is a file where the archive made a folder");
}

// Copies one member's data as the archive holds it: in order, without gaps, no more
// and no fewer bytes than its header declares.
ZipExtractResult CopyData(archive* reader, archive* writer, la_int64_t declared, bool size_known,
                          std::string& reason) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    for (;;) {
        int rc = archive_read_data_block(reader, &block, &size, &offset);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK) {
            reason = LibraryText(reader, false);
            return ZipExtractResult::kUnreadable;
        }
        if (offset != written) {
            reason = "its data does not follow on from itself";
            return ZipExtractResult::kUnreadable;
        }
        const auto block_size = static_cast<la_int64_t>(size);
        if (size_known && block_size > declared - written) {
            reason = "it holds more data than its header says (" + std::to_string(declared) + " bytes)";
            return ZipExtractResult::kUnreadable;
        }
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            reason = LibraryText(writer, true);
            return ZipExtractResult::kWriteFailed;
        }
        written += block_size;
    }
    if (size_known && written != declared) {
        reason =
            "it holds " + std::to_string(written) + " bytes, its header says " + std::to_string(declared);
        return ZipExtractResult::kUnreadable;
    }
    return ZipExtractResult::kOk;
}

}  // namespace

ZipExtractResult ExtractZip(const std::string& archive_path, const std::string& folder,
                            ZipExtractProblem* problem) {
    ZipExtractProblem ignored;
    ZipExtractProblem& why = problem ? *problem : ignored;
    why = {};
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    if (!reader || !writer) {
        why.reason = "the archive library could not start";
        return ZipExtractResult::kWriteFailed;
    }
    // Only the reader that works from the central directory: one that streams local
    // headers would take an archive cut short after its last member for a whole one.
    archive_read_support_format_zip_seekable(reader.get());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    archive_write_disk_set_standard_lookup(writer.get());

    // Opened before moving into the folder so a relative archive path still works.
    if (archive_read_open_filename(reader.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK) {
        why.reason = LibraryText(reader.get(), true);
        return ZipExtractResult::kUnreadable;
    }
    CurrentFolderScope scope(folder);
    if (!scope.entered()) {
        why.reason = "the extraction folder cannot be entered: " + std::string(std::strerror(errno));
        return ZipExtractResult::kWriteFailed;
    }

    for (;;) {
        archive_entry* entry = nullptr;
        int rc = archive_read_next_header(reader.get(), &entry);
        if (rc == ARCHIVE_EOF) break;
        const char* raw_name = entry ? archive_entry_pathname(entry) : nullptr;
        why.member = raw_name ? raw_name : "";
        if (rc != ARCHIVE_OK) {
            why.reason = LibraryText(reader.get(), false);
            return ZipExtractResult::kUnreadable;
        }
        if (!raw_name) {
            why.reason = "its name cannot be read";
            return ZipExtractResult::kUnreadable;
        }
        const std::string name = WithSlashes(raw_name);
        if (!IsContainedPath(name)) {
            why.reason = "its name leads outside the folder";
            return ZipExtractResult::kUnsafeMember;
        }
        archive_entry_set_pathname(entry, name.c_str());

        if (const char* hardlink = archive_entry_hardlink(entry)) {
            const std::string target = WithSlashes(hardlink);
            if (!IsContainedPath(target)) {
                why.reason = "it links to a name outside the folder";
                return ZipExtractResult::kUnsafeMember;
            }
            archive_entry_set_hardlink(entry, target.c_str());
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            // A link may only lead down from where it stands: one that climbs ("..") could,
            // through another link, climb past the folder itself.
            const char* target = archive_entry_symlink(entry);
            if (!target || !IsContainedPath(target)) {
                why.reason = "it links to a name outside the folder";
                return ZipExtractResult::kUnsafeMember;
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            why.reason = "it is neither a file, a folder nor a link";
            return ZipExtractResult::kUnsafeMember;
        }
        if (auto conflict = KindConflict(name, type == AE_IFDIR)) {
            why.reason = *conflict;
            return ZipExtractResult::kConflictingMember;
        }

        // The library would stretch or cut the file to the size the header declares;
        // the size is checked here instead, so nothing lands past the data there is.
        const bool size_known = archive_entry_size_is_set(entry) != 0;
        const la_int64_t declared = archive_entry_size(entry);
        archive_entry_unset_size(entry);

        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            why.reason = LibraryText(writer.get(), true);
            return ZipExtractResult::kWriteFailed;
        }
        if (type == AE_IFREG) {
            ZipExtractResult copied = CopyData(reader.get(), writer.get(), declared, size_known, why.reason);
            if (copied != ZipExtractResult::kOk) return copied;
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            why.reason = LibraryText(writer.get(), true);
            return ZipExtractResult::kWriteFailed;
        }
        PassStep("zip member extracted");
    }
    why.member.clear();
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        why.reason = LibraryText(writer.get(), true);
        return ZipExtractResult::kWriteFailed;
    }
    return ZipExtractResult::kOk;
}

}  // namespace hostapi
