#include "hostapi/profile_ini.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/text_compare.h"
#include "runtime/text/utf.h"

namespace hostapi {
namespace {

using hostapi::EqualsIgnoreCase;

std::atomic<ProfileWriteProbe> g_probe{nullptr};

bool Probe(ProfileWriteStep step) {
    ProfileWriteProbe probe = g_probe.load();
    return probe == nullptr || probe(step);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

enum class LineKind { kBlank, kComment, kSection, kEntry, kOther };

// One line of the file: its text without the line break, and what it is.
struct Line {
    std::string text;
    bool hasBreak = false;
    LineKind kind = LineKind::kOther;
    std::string name;   // section name or key, trimmed
    std::string value;  // entry value, trimmed
};

// What a reader sees of a line: a NUL ends it, as it ends the text handed to the caller.
std::string_view ReadPart(const Line& line) {
    return Trim(std::string_view(line.text).substr(0, line.text.find('\0')));
}

void Classify(Line& line) {
    std::string_view t = ReadPart(line);
    line.name.clear();
    line.value.clear();
    if (t.empty()) {
        line.kind = LineKind::kBlank;
    } else if (t.front() == ';' || t.front() == '#') {
        line.kind = LineKind::kComment;
    } else if (t.front() == '[') {
        size_t close = t.find(']');
        if (close == std::string_view::npos) {
            line.kind = LineKind::kOther;
        } else {
            line.kind = LineKind::kSection;
            line.name = std::string(Trim(t.substr(1, close - 1)));
        }
    } else if (size_t eq = t.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::kEntry;
        line.name = std::string(Trim(t.substr(0, eq)));
        line.value = std::string(Trim(t.substr(eq + 1)));
    } else {
        line.kind = LineKind::kOther;
    }
}

// How the file's text is stored: a Windows editor saving "Unicode" writes UTF-16 with a byte-order mark.
enum class TextEncoding { kSingleByte, kUtf16Le, kUtf16Be };

struct IniFile {
    std::vector<Line> lines;
    bool crlf = false;  // the file's own line break, kept for the lines a write adds
    bool bom = false;   // a UTF-8 byte-order mark before the first line, kept as it was
    TextEncoding encoding = TextEncoding::kSingleByte;
    // UTF-16 that would not come back byte for byte once written (an odd length, a lone surrogate):
    // readable, but never replaced, so nothing of it is lost.
    bool keepAsIs = false;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

std::u16string UnitsOf(std::string_view bytes, bool littleEndian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        auto lo = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 0 : 1)]);
        auto hi = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 1 : 0)]);
        units[i] = static_cast<char16_t>(hi << 8 | lo);
    }
    return units;
}

std::string BytesOf(std::u16string_view units, bool littleEndian) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        bytes += littleEndian ? lo : hi;
        bytes += littleEndian ? hi : lo;
    }
    return bytes;
}

std::optional<std::string> ReadWhole(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = reason;
        return std::nullopt;
    }
    std::string data;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int reason = errno;
            ::close(fd);
            errno = reason;
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

IniFile ParseText(const std::string& data);

// A UTF-16 file is parsed as UTF-8 text and written back as UTF-16 with its mark.
IniFile Parse(const std::string& raw) {
    std::string_view head = std::string_view(raw).substr(0, 2);
    if (head != kUtf16LeBom && head != kUtf16BeBom) return ParseText(raw);
    bool little = head == kUtf16LeBom;
    std::string_view body = std::string_view(raw).substr(2);
    std::u16string units = UnitsOf(body, little);
    std::string text = tern::text::Utf16ToUtf8(units);
    IniFile file = ParseText(text);
    file.encoding = little ? TextEncoding::kUtf16Le : TextEncoding::kUtf16Be;
    file.keepAsIs = body.size() % 2 != 0 || tern::text::Utf8ToUtf16(text) != units;
    return file;
}

IniFile ParseText(const std::string& data) {
    IniFile file;
    size_t pos = 0;
    if (std::string_view(data).substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        file.bom = true;
        pos = kUtf8Bom.size();
    }
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            line.text = data.substr(pos, nl - pos);
            line.hasBreak = true;
            pos = nl + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            if (file.lines.empty()) file.crlf = true;
        }
        Classify(line);
        file.lines.push_back(std::move(line));
    }
    return file;
}

IniFile Load(const char* path) {
    std::optional<std::string> data = ReadWhole(path);
    return data ? Parse(*data) : IniFile{};
}

std::string Serialise(const IniFile& file) {
    std::string out(file.bom ? kUtf8Bom : std::string_view{});
    const char* brk = file.crlf ? "\r\n" : "\n";
    for (const Line& line : file.lines) {
        out += line.text;
        if (line.hasBreak) out += brk;
    }
    if (file.encoding == TextEncoding::kSingleByte) return out;
    bool little = file.encoding == TextEncoding::kUtf16Le;
    return std::string(little ? kUtf16LeBom : kUtf16BeBom) + BytesOf(tern::text::Utf8ToUtf16(out), little);
}

// Calls fn(index) for every line that belongs to a section of that name, in file order.
template <typename Fn>
void ForEachInSection(const IniFile& file, std::string_view section, Fn fn) {
    section = Trim(section);
    bool inside = false;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        const Line& line = file.lines[i];
        if (line.kind == LineKind::kSection) {
            inside = EqualsIgnoreCase(line.name, section);
            continue;
        }
        if (inside && !fn(i)) return;
    }
}

std::optional<std::string> FindValue(const IniFile& file, std::string_view section, std::string_view key) {
    key = Trim(key);  // as a write trims it: a key written with blanks around it reads back
    std::optional<std::string> found;
    ForEachInSection(file, section, [&](size_t i) {
        const Line& line = file.lines[i];
        if (line.kind == LineKind::kEntry && EqualsIgnoreCase(line.name, key))
            found = std::string(line.value);
        return true;
    });
    return found;
}

uint32_t CopyCut(std::string_view text, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool ValidNames(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr || value == nullptr) return false;
    std::string_view s(section), k(key), v(value);
    if (HasLineBreak(s) || HasLineBreak(k) || HasLineBreak(v)) return false;
    if (s.find(']') != std::string_view::npos) return false;
    std::string_view tk = Trim(k);
    if (tk.empty() || tk.find('=') != std::string_view::npos) return false;
    if (tk.front() == '[' || tk.front() == ';' || tk.front() == '#') return false;
    return true;
}

// Applies key = value to the parsed file. Returns false when nothing changes.
bool Edit(IniFile& file, std::string_view section, std::string_view key, std::string_view value) {
    std::string_view k = Trim(key);
    std::string_view v = Trim(value);
    // An existing key: rewrite its line (the last, the one reads take), keeping the key as the file
    // spells it.
    std::optional<size_t> hit;
    ForEachInSection(file, section, [&](size_t i) {
        const Line& line = file.lines[i];
        if (line.kind == LineKind::kEntry && EqualsIgnoreCase(line.name, k)) hit = i;
        return true;
    });
    if (hit) {
        Line& line = file.lines[*hit];
        if (line.value == v) return false;
        std::string text = std::string(line.name) + "=" + std::string(v);
        line.text = std::move(text);
        Classify(line);
        return true;
    }

    Line entry;
    entry.text = std::string(k) + "=" + std::string(v);
    entry.hasBreak = true;
    Classify(entry);

    // An existing section: add the key after its last non-blank line.
    std::optional<size_t> header;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        if (file.lines[i].kind == LineKind::kSection && EqualsIgnoreCase(file.lines[i].name, section)) {
            header = i;
            break;
        }
    }
    if (header) {
        size_t end = *header + 1;
        while (end < file.lines.size() && file.lines[end].kind != LineKind::kSection) ++end;
        size_t at = end;
        while (at > *header + 1 && file.lines[at - 1].kind == LineKind::kBlank) --at;
        file.lines[at - 1].hasBreak = true;
        file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    } else {
        // A new section at the end of the file, set off by a blank line.
        if (!file.lines.empty()) {
            file.lines.back().hasBreak = true;
            if (file.lines.back().kind != LineKind::kBlank) {
                Line blank;
                blank.hasBreak = true;
                Classify(blank);
                file.lines.push_back(std::move(blank));
            }
        }
        Line head;
        head.text = "[" + std::string(section) + "]";
        head.hasBreak = true;
        Classify(head);
        file.lines.push_back(std::move(head));
        file.lines.push_back(std::move(entry));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempRandom = 6;  // the XXXXXX of mkostemp

// Temporary files of writes that were killed before their rename. Only called under the folder lock,
// which every writer holds from before it creates its temporary file until after the rename, so none of
// them belongs to a write still running.
void RemoveStaleTemps(const std::string& path) {
    std::string folder = FolderOf(path);
    size_t slash = path.find_last_of('/');
    std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(kTempMark);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name.size() == prefix.size() + kTempRandom && name.substr(0, prefix.size()) == prefix) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// Writes the contents to a temporary file beside the target and renames it over the target. 0 on
// success, else the reason as an errno value (EIO when a test probe stopped it).
int ReplaceFile(const std::string& path, const std::string& contents, mode_t mode) {
    std::string temp = path + std::string(kTempMark) + std::string(kTempRandom, 'X');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    auto fail = [&error](int reason) {
        if (error == 0) error = reason;
        return false;
    };
    size_t half = contents.size() / 2;
    bool ok =
        (Probe(ProfileWriteStep::kTempCreated) || fail(EIO)) && (::fchmod(fd, mode) == 0 || fail(errno));
    ok = ok && (WriteAll(fd, contents.data(), half) || fail(errno)) &&
         (Probe(ProfileWriteStep::kTempHalfWritten) || fail(EIO));
    ok = ok && (WriteAll(fd, contents.data() + half, contents.size() - half) || fail(errno)) &&
         (Probe(ProfileWriteStep::kTempWritten) || fail(EIO));
    ok = ok && (::fsync(fd) == 0 || fail(errno)) && (Probe(ProfileWriteStep::kTempSynced) || fail(EIO));
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Probe(ProfileWriteStep::kRenamed) ? 0 : EIO;
}

// Holds an exclusive advisory lock on the folder of the file for the read-modify-write.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Why the lock could not be taken (an errno value).
    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

uint32_t GetPrivateProfileSectionA(const char* section, char* buffer, uint32_t size, const char* path) {
    if (buffer == nullptr || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string out;
    if (section != nullptr && path != nullptr) {
        IniFile file = Load(path);
        ForEachInSection(file, section, [&](size_t i) {
            const Line& line = file.lines[i];
            if (line.kind == LineKind::kEntry || line.kind == LineKind::kOther) {
                out += ReadPart(line);
                out += '\0';
            }
            return true;
        });
    }
    // Room for the list and the final NUL.
    if (out.size() + 1 <= size) {
        std::memcpy(buffer, out.data(), out.size());
        buffer[out.size()] = '\0';
        return static_cast<uint32_t>(out.size());
    }
    std::memcpy(buffer, out.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* fallback, char* buffer,
                                  uint32_t size, const char* path) {
    std::optional<std::string> value;
    if (section != nullptr && key != nullptr && path != nullptr) value = FindValue(Load(path), section, key);
    if (value) return CopyCut(*value, buffer, size);
    return CopyCut(fallback != nullptr ? fallback : "", buffer, size);
}

int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t fallback, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return fallback;
    std::optional<std::string> value = FindValue(Load(path), section, key);
    if (!value) return fallback;
    errno = 0;
    long long n = std::strtoll(value->c_str(), nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

namespace {

// Whether the text survives a UTF-16 file unchanged: valid UTF-8, no overlong or surrogate forms.
bool StoresAsUtf16(std::string_view text) {
    return tern::text::Utf16ToUtf8(tern::text::Utf8ToUtf16(text)) == text;
}

// The edit under the folder lock; 0 on success, else the reason as an errno value.
int WriteLocked(const std::string& target, std::string_view section, const char* key, const char* value) {
    RemoveStaleTemps(target);
    std::optional<std::string> old = ReadWhole(target.c_str());
    const int readError = errno;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISREG(st.st_mode)) return EINVAL;
        if (!old) return readError != 0 ? readError : EIO;  // never replace what we could not read
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    IniFile file = old ? Parse(*old) : IniFile{};
    if (file.keepAsIs) return EILSEQ;
    // A UTF-16 file holds only what UTF-8 can say; bytes that are not UTF-8 would come back as other
    // characters, so the name or value is refused rather than stored wrong.
    if (file.encoding != TextEncoding::kSingleByte &&
        !(StoresAsUtf16(section) && StoresAsUtf16(key) && StoresAsUtf16(value))) {
        return EILSEQ;
    }
    if (!Edit(file, section, key, value) && old) return 0;
    return ReplaceFile(target, Serialise(file), mode);
}

}  // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* path) {
    if (path == nullptr || *path == '\0' || !ValidNames(section, key, value)) {
        errno = EINVAL;
        return false;
    }
    std::string target(path);
    int error = 0;
    {
        FolderLock lock(FolderOf(target));
        error = lock.held() ? WriteLocked(target, Trim(section), key, value) : lock.error();
    }
    errno = error;
    return error == 0;
}

std::vector<std::string> GetProfileLinesEndedByNul(const char* section, const char* path) {
    std::vector<std::string> lines;
    if (section == nullptr || path == nullptr) return lines;
    IniFile file = Load(path);
    ForEachInSection(file, section, [&](size_t i) {
        const Line& line = file.lines[i];
        if (line.text.find('\0') != std::string::npos) lines.emplace_back(ReadPart(line));
        return true;
    });
    return lines;
}

void SetProfileWriteProbe(ProfileWriteProbe probe) { g_probe.store(probe); }

}  // namespace hostapi
