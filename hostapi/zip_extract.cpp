#include "hostapi/zip_extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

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

ZipExtractResult CopyData(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int rc = archive_read_data_block(reader, &block, &size, &offset);
        if (rc == ARCHIVE_EOF) return ZipExtractResult::kOk;
        if (rc < ARCHIVE_WARN) return ZipExtractResult::kUnreadable;
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
            return ZipExtractResult::kWriteFailed;
        }
    }
}

}  // namespace

ZipExtractResult ExtractZip(const std::string& archive_path, const std::string& folder) {
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    if (!reader || !writer) return ZipExtractResult::kWriteFailed;
    // Only the reader that works from the central directory: one that streams local
    // headers would take an archive cut short after its last member for a whole one.
    archive_read_support_format_zip_seekable(reader.get());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    archive_write_disk_set_standard_lookup(writer.get());

    // Opened before moving into the folder so a relative archive path still works.
    if (archive_read_open_filename(reader.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK) {
        return ZipExtractResult::kUnreadable;
    }
    CurrentFolderScope scope(folder);
    if (!scope.entered()) return ZipExtractResult::kWriteFailed;

    for (;;) {
        archive_entry* entry = nullptr;
        int rc = archive_read_next_header(reader.get(), &entry);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return ZipExtractResult::kUnreadable;

        const char* raw_name = archive_entry_pathname(entry);
        if (!raw_name) return ZipExtractResult::kUnreadable;
        const std::string name = WithSlashes(raw_name);
        if (!IsContainedPath(name)) return ZipExtractResult::kUnsafeMember;
        archive_entry_set_pathname(entry, name.c_str());

        if (const char* hardlink = archive_entry_hardlink(entry)) {
            const std::string target = WithSlashes(hardlink);
            if (!IsContainedPath(target)) return ZipExtractResult::kUnsafeMember;
            archive_entry_set_hardlink(entry, target.c_str());
        }
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            // A link may only lead down from where it stands: one that climbs ("..") could,
            // through another link, climb past the folder itself.
            const char* target = archive_entry_symlink(entry);
            if (!target || !IsContainedPath(target)) return ZipExtractResult::kUnsafeMember;
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return ZipExtractResult::kUnsafeMember;
        }

        rc = archive_write_header(writer.get(), entry);
        if (rc < ARCHIVE_WARN) return ZipExtractResult::kWriteFailed;
        if (type == AE_IFREG) {
            ZipExtractResult copied = CopyData(reader.get(), writer.get());
            if (copied != ZipExtractResult::kOk) return copied;
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return ZipExtractResult::kWriteFailed;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return ZipExtractResult::kWriteFailed;
    return ZipExtractResult::kOk;
}

}  // namespace hostapi
