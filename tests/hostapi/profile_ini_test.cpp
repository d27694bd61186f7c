/*
 * Tests reading and editing of INI files through Win32-style profile calls, down to the exact
 * bytes left on disk. Most tests put a file in the fixture's temporary folder, call a read or
 * write, then compare the result, the file's contents and sometimes the folder listing. Reads
 * cover trimming, duplicates, truncation and fallbacks; writes cover in-place edits, UTF-16 files
 * and refused input. The last tests interrupt a write through a probe called at each step, fill
 * the disk, or run writers in forked processes, to show that the old or the new file survives
 * whole and that concurrent edits are kept.
 */
#include "hostapi/profile_ini.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/full_disk.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ProfileIniTest : public ::testing::Test {
  protected:
    // The probe is not part of the fixture, so it is cleared here even when a failed assertion
    // ends a test early; otherwise it would act on the writes of later tests.
    void TearDown() override { hostapi::SetProfileWriteProbe(nullptr); }

    void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Contents() const { return test::ReadFileText(path_); }
    std::string Read(const char* section, const char* key, const char* fallback = "dflt",
                     uint32_t size = 256) {
        // The buffer starts full of X, so the check of buf[n] proves that the call wrote its own
        // terminator. The size must be at least 1 to leave room for it.
        std::string buf(size, 'X');
        uint32_t n =
            hostapi::GetPrivateProfileStringA(section, key, fallback, buf.data(), size, path_.c_str());
        EXPECT_EQ(buf[n], '\0');
        return buf.substr(0, n);
    }
    // Lists names in no particular order, which is enough for the callers here because they expect
    // a single file.
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        return names;
    }

    // Members are initialised in the order of declaration: dir_ needs temp_, and path_ needs dir_.
    // Reordering them would read a member before it is built.
    test::TempDir temp_;
    const std::string dir_ = temp_.path();
    const std::string path_ = dir_ + "/settings.ini";
};

// Shared by the string and section reads. It mixes padded names, a duplicate key, an empty value,
// a line without "=" and a number with trailing text, so changing a line here also changes the
// expected lists and counts below.
constexpr const char* kSample =
    "; written by hand\r\n"
    "[Display]\r\n"
    "  Display_Mode = exclusive \r\n"
    "# another comment\r\n"
    "frame_rate=45\r\n"
    "frame_rate=60\r\n"
    "empty=\r\n"
    "stray line\r\n"
    "\r\n"
    "[ keybinds ]\r\n"
    "keybind_a=Space,Semicolon\r\n"
    "[other]\r\n"
    "n=-12abc\r\n";

TEST_F(ProfileIniTest, StringReads) {
    Put(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"display", "display_mode", "exclusive"},  // names ignore case, blanks around key and value go
        {"DISPLAY", "DISPLAY_MODE", "exclusive"},
        {"display", "frame_rate", "60"},  // the later of two wins, as in the game's whole-section read
        {"display", "empty", ""},         // present but empty is not the fallback
        {"display", "missing", "dflt"},
        {"display", "keybind_a", "dflt"},  // a key of another section
        {"keybinds", "keybind_a", "Space,Semicolon"},
        {"nosection", "x", "dflt"},
        {"display", "; written by hand", "dflt"},  // comments are no keys
        {"display", "stray line", "dflt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

// The result counts the characters copied, without the terminator: size 5 yields "0123", and size
// 11 just fits the ten digits. A fallback is cut by the same rule, a null fallback reads as empty
// text, and size 1 leaves room for the terminator alone.
TEST_F(ProfileIniTest, StringReadCutsAtBufferAndDefaultsWithoutFile) {
    Put("[s]\nlong=0123456789\n");
    EXPECT_EQ(Read("s", "long", "", 5), "0123");
    EXPECT_EQ(Read("s", "long", "", 11), "0123456789");
    EXPECT_EQ(Read("s", "missing", "abcdefgh", 4), "abc");
    EXPECT_EQ(Read("s", "missing", nullptr), "");
    char one = 'X';
    EXPECT_EQ(hostapi::GetPrivateProfileStringA("s", "long", "", &one, 1, path_.c_str()), 0u);
    EXPECT_EQ(one, '\0');

    fs::remove(path_);
    EXPECT_EQ(Read("s", "long", "fallback"), "fallback");
    EXPECT_EQ(hostapi::GetPrivateProfileIntA("s", "long", 7, path_.c_str()), 7);
    EXPECT_FALSE(fs::exists(path_));  // reading never creates the file
}

// The fallback serves a missing key only. A key that is present but has no leading number gives 0,
// text after the digits is ignored, and a value too large for 32 bits stops at INT32_MAX.
TEST_F(ProfileIniTest, IntReads) {
    Put("[s]\na=42\nb=-12abc\nc=word\nd=\ne= 99999999999\n");
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {{"a", 42}, {"b", -12}, {"c", 0}, {"d", 0}, {"e", INT32_MAX}, {"missing", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(hostapi::GetPrivateProfileIntA("S", c.key, 5, path_.c_str()), c.expected) << c.key;
    }
}

TEST_F(ProfileIniTest, SectionReadListsEntriesAndCutsAtBuffer) {
    Put(kSample);
    std::vector<char> buf(256, 'X');
    uint32_t n = hostapi::GetPrivateProfileSectionA("DISPLAY", buf.data(), buf.size(), path_.c_str());
    // The length is given because the text contains NULs. The five entries take 25 + 14 + 14 + 7 +
    // 11 = 71 characters, each with its own NUL; the NUL that closes the list is not counted.
    // Unlike a read by key, the list keeps both duplicates and the line without "=", and leaves
    // blanks around "=" as they are.
    const std::string expected("Display_Mode = exclusive\0frame_rate=45\0frame_rate=60\0empty=\0stray line\0",
                               71);
    ASSERT_EQ(n, expected.size());
    EXPECT_EQ(std::string(buf.data(), n), expected);
    EXPECT_EQ(buf[n], '\0');

    // Too small: cut so that the text still ends in two NULs, result size - 2.
    std::vector<char> small(20, 'X');
    n = hostapi::GetPrivateProfileSectionA("display", small.data(), small.size(), path_.c_str());
    EXPECT_EQ(n, 18u);
    // The cut may fall inside an entry: here the list ends in "Display_Mode = exc".
    EXPECT_EQ(std::string(small.data(), 18), expected.substr(0, 18));
    EXPECT_EQ(small[18], '\0');
    EXPECT_EQ(small[19], '\0');

    // A missing section or file gives an empty list.
    n = hostapi::GetPrivateProfileSectionA("nothing", buf.data(), buf.size(), path_.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
    fs::remove(path_);
    // Refilled so that the NUL checked below must come from this call and not from the one before.
    buf.assign(256, 'X');
    EXPECT_EQ(hostapi::GetPrivateProfileSectionA("display", buf.data(), buf.size(), path_.c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
}

// A write changes or adds one line and carries the rest over. A replaced line is rebuilt from the
// file's own spelling of the key, without blanks around it. A new section is set off by a blank
// line, and a last line without a break first gets one, as in the "a=1" case.
TEST_F(ProfileIniTest, WritesEditInPlaceAndKeepEverythingElse) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"creates the file", nullptr, "display", "schema", "2", "[display]\nschema=2\n"},
        {"replaces the value, keeps comments and unknown keys",
         "; mine\n[display]\n# note\nfoo=bar\nvsync=true\nzzz\n", "display", "vsync", "false",
         "; mine\n[display]\n# note\nfoo=bar\nvsync=false\nzzz\n"},
        {"matches names without case and keeps the file's spelling", "[Display]\n VSync = true \n", "DISPLAY",
         "vsync", "false", "[Display]\nVSync=false\n"},
        {"adds a key at the end of its section, before blank lines", "[display]\na=1\n\n[keybinds]\nk=v\n",
         "display", "b", "2", "[display]\na=1\nb=2\n\n[keybinds]\nk=v\n"},
        {"adds a section at the end", "[display]\na=1", "keybinds", "keybind_a", "(none)",
         "[display]\na=1\n\n[keybinds]\nkeybind_a=(none)\n"},
        {"keeps CRLF line breaks", "[display]\r\na=1\r\n", "display", "b", "2",
         "[display]\r\na=1\r\nb=2\r\n"},
        {"edits only the last of duplicate keys, the one reads take", "[s]\nk=1\nk=2\n", "s", "k", "3",
         "[s]\nk=1\nk=3\n"},
        {"writes an empty value", "[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"},
        {"reads past a byte-order mark and keeps it", "\xEF\xBB\xBF[s]\nk=1\n", "S", "k", "2",
         "\xEF\xBB\xBF[s]\nk=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that a null "before" really starts without a
        // file.
        fs::remove(path_);
        if (c.before != nullptr) Put(c.before);
        EXPECT_TRUE(hostapi::WritePrivateProfileStringA(c.section, c.key, c.value, path_.c_str()));
        EXPECT_EQ(Contents(), c.after);
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"settings.ini"});  // no temporary left behind
    }
}

// The bytes of text as UTF-16 with its byte-order mark, as a Windows editor saves "Unicode".
std::string Utf16(std::string_view text, bool little) {
    std::string out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    // Works for ASCII text only, since each byte becomes one unit with a zero high byte: "k" gives
    // 6B 00 in little-endian order and 00 6B in big-endian.
    for (char c : text) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

TEST_F(ProfileIniTest, Utf16FilesAreReadAndWrittenBackAsUtf16) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
        Put(Utf16("[display]\r\nvsync=true\r\nframe_rate=30\r\n", little));
        EXPECT_EQ(Read("display", "vsync"), "true");
        std::vector<char> buf(256, 'X');
        // The count is in bytes of the converted text, not of the UTF-16 file: "vsync=true" and
        // "frame_rate=30" with their NULs make 11 + 14 = 25.
        EXPECT_EQ(hostapi::GetPrivateProfileSectionA("display", buf.data(), buf.size(), path_.c_str()), 25u);
        EXPECT_EQ(std::string(buf.data()), "vsync=true");
        ASSERT_TRUE(hostapi::WritePrivateProfileStringA("display", "vsync", "false", path_.c_str()));
        // A key added to a UTF-16 file must take on its byte order and its CRLF breaks, which the
        // comparison of the whole contents below checks.
        ASSERT_TRUE(hostapi::WritePrivateProfileStringA("display", "schema", "2", path_.c_str()));
        EXPECT_EQ(Contents(), Utf16("[display]\r\nvsync=false\r\nframe_rate=30\r\nschema=2\r\n", little));
    }
}

TEST_F(ProfileIniTest, Utf16ThatWouldNotComeBackWholeIsReadButNeverWritten) {
    const std::string cases[] = {
        Utf16("[s]\nk=1\n", true) + "x",                         // an odd byte at the end
        Utf16("[s]\nk=1\n", true) + std::string("\x00\xD8", 2),  // a lone high surrogate
    };
    for (const std::string& before : cases) {
        Put(before);
        EXPECT_EQ(Read("s", "k"), "1");
        // A write puts out the whole file again from decoded text, and these stray bytes would not
        // survive that, so the write is refused while reads still work.
        EXPECT_FALSE(hostapi::WritePrivateProfileStringA("s", "k", "2", path_.c_str()));
        EXPECT_EQ(Contents(), before);
    }
}

// Found by fuzzing: a UTF-16 file holds only what UTF-8 can say. A name or value of other bytes was
// stored as U+FFFD and read back as something else; it is refused and the file left as it was.
TEST_F(ProfileIniTest, Utf16FileRefusesANameItCannotHold) {
    const std::string before = std::string("\xFF\xFEk\0\n\0", 6);  // the fuzzer's input: "k" as UTF-16LE
    const char* notUtf8[][3] = {
        {"\xFF\xFEk", "key", "1"},   // the section the fuzzer took from the file's raw first line
        {"s", "k\xE9", "1"},         // a Latin-1 byte
        {"s", "k", "\xC0\x80"},      // an overlong NUL
        {"s", "k", "\xED\xA0\x80"},  // a surrogate spelled in UTF-8
    };
    for (const auto& b : notUtf8) {
        SCOPED_TRACE(std::string(b[0]) + "|" + b[1] + "|" + b[2]);
        Put(before);
        // Cleared first, so that EILSEQ can only have been set by this call.
        errno = 0;
        EXPECT_FALSE(hostapi::WritePrivateProfileStringA(b[0], b[1], b[2], path_.c_str()));
        EXPECT_EQ(errno, EILSEQ);
        EXPECT_EQ(Contents(), before);
    }
    // UTF-8 names and values are stored and read back.
    Put(before);
    // Two-, three- and four-byte UTF-8 sequences are covered; the last needs a surrogate pair in
    // the file.
    ASSERT_TRUE(
        hostapi::WritePrivateProfileStringA("s\xC3\xA4", "k\xE2\x82\xAC", "\xF0\x9F\x8F\x80", path_.c_str()));
    EXPECT_EQ(Read("s\xC3\xA4", "k\xE2\x82\xAC"), "\xF0\x9F\x8F\x80");
    // A single-byte file stores the same bytes as they are.
    Put("[s]\n");
    // The same key byte was refused above, so the check depends on the encoding of the existing
    // file and not on the name alone.
    ASSERT_TRUE(hostapi::WritePrivateProfileStringA("s", "k\xE9", "1", path_.c_str()));
    EXPECT_EQ(Read("s", "k\xE9"), "1");
}

// A NUL ends what every read sees of its line; the text after it is no entry of its own.
TEST_F(ProfileIniTest, NulEndsALine) {
    // The length of 19 keeps the embedded NULs, where a plain literal would stop at the first.
    // "c=d" sits behind a NUL on the line of "k", and the last line holds nothing but a NUL.
    Put(std::string("[s]\nk=ab\0c=d\nz=1\n\0\n", 19));
    EXPECT_EQ(Read("s", "k"), "ab");
    EXPECT_EQ(Read("s", "c"), "dflt");
    std::vector<char> buf(64, 'X');
    ASSERT_EQ(hostapi::GetPrivateProfileSectionA("s", buf.data(), buf.size(), path_.c_str()), 9u);
    EXPECT_EQ(std::string(buf.data(), 9), std::string("k=ab\0z=1\0", 9));
    // Returns the visible part of each line that a NUL cuts. The last line shows up here as an
    // empty string, though the section read above leaves it out as blank.
    EXPECT_EQ(hostapi::GetProfileLinesEndedByNul("s", path_.c_str()), (std::vector<std::string>{"k=ab", ""}));
    EXPECT_TRUE(hostapi::GetProfileLinesEndedByNul("other", path_.c_str()).empty());
}

// Each name or value here would read back as something else: a line break starts a new line, "]"
// ends the section name early, "=" splits the key, and a leading ";" or "[" turns the key into a
// comment or a header.
TEST_F(ProfileIniTest, WriteRefusesWhatWouldBreakTheFile) {
    Put("[s]\nk=1\n");
    const char* bad[][3] = {
        {"s", "k", "1\n[evil]\nx=y"},
        {"s", "k\nx", "1"},
        {"s]", "k", "1"},
        {"s", "a=b", "1"},
        {"s", "", "1"},
        {"s", ";k", "1"},
        {"s", "[k", "1"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(hostapi::WritePrivateProfileStringA(b[0], b[1], b[2], path_.c_str()))
            << b[1] << "=" << b[2];
    }
    // A null value is refused and does not delete the key.
    EXPECT_FALSE(hostapi::WritePrivateProfileStringA("s", "k", nullptr, path_.c_str()));
    EXPECT_EQ(Contents(), "[s]\nk=1\n");
    // The folder is not created.
    std::string nested = dir_ + "/missing/settings.ini";
    EXPECT_FALSE(hostapi::WritePrivateProfileStringA("s", "k", "1", nested.c_str()));
}

TEST_F(ProfileIniTest, RoundTripThroughReads) {
    ASSERT_TRUE(hostapi::WritePrivateProfileStringA("display", "display_mode", "windowed", path_.c_str()));
    ASSERT_TRUE(
        hostapi::WritePrivateProfileStringA("keybinds", "keybind_start", "2,X,Return", path_.c_str()));
    // Differs from the first write only in case, so it must replace that value rather than add a
    // second section or key.
    ASSERT_TRUE(hostapi::WritePrivateProfileStringA("Display", "Display_Mode", "exclusive", path_.c_str()));
    EXPECT_EQ(Read("display", "display_mode"), "exclusive");
    EXPECT_EQ(Read("KEYBINDS", "KEYBIND_START"), "2,X,Return");
    EXPECT_EQ(Contents(), "[display]\ndisplay_mode=exclusive\n\n[keybinds]\nkeybind_start=2,X,Return\n");

    // Found by fuzzing: names are written without the blanks around them, and read back with them too.
    ASSERT_TRUE(hostapi::WritePrivateProfileStringA(" NEW ", "  spaced key ", " value ", path_.c_str()));
    EXPECT_EQ(Read(" NEW ", "  spaced key "), "value");
    EXPECT_EQ(Read("new", "spaced key"), "value");
    EXPECT_EQ(Read("display", " display_mode\t"), "exclusive");
}

// Listed in the order a write passes through them. Up to kTempSynced the old file is still in
// place; from kRenamed on the new one is. The failure and kill tests both rely on that split.
constexpr hostapi::ProfileWriteStep kSteps[] = {
    hostapi::ProfileWriteStep::kTempCreated, hostapi::ProfileWriteStep::kTempHalfWritten,
    hostapi::ProfileWriteStep::kTempWritten, hostapi::ProfileWriteStep::kTempSynced,
    hostapi::ProfileWriteStep::kRenamed};

// The probe lambdas capture nothing and read the step from here, so it has to be set before the
// write starts.
hostapi::ProfileWriteStep g_stopAt;

TEST_F(ProfileIniTest, FailedWriteLeavesTheOldFile) {
    const std::string old = "; keep me\n[display]\nvsync=true\nunknown=1\n";
    for (hostapi::ProfileWriteStep step : kSteps) {
        if (step == hostapi::ProfileWriteStep::kRenamed) continue;  // past the point of no return
        SCOPED_TRACE(static_cast<int>(step));
        Put(old);
        g_stopAt = step;
        // Returning false makes the write fail at that step. It must then report failure and
        // remove its temporary file, as the folder listing below checks.
        hostapi::SetProfileWriteProbe([](hostapi::ProfileWriteStep s) { return s != g_stopAt; });
        EXPECT_FALSE(hostapi::WritePrivateProfileStringA("display", "vsync", "false", path_.c_str()));
        hostapi::SetProfileWriteProbe(nullptr);
        EXPECT_EQ(Contents(), old);
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"settings.ini"});
    }
}

// Saving settings onto a disk with no byte left fails and keeps the old file whole.
TEST_F(ProfileIniTest, WriteOntoAFullDiskFailsAndLeavesTheOldFile) {
    // Declared before the disk, so it is destroyed after it and the folder outlives what is
    // mounted inside.
    test::TempDir temp;
    test::FullDisk disk;
    const fs::path folder = temp / "settings";
    if (!disk.Mount(folder)) GTEST_SKIP() << disk.why();
    const std::string path = (folder / "settings.ini").string();
    const std::string old = "; keep me\n[display]\nvsync=true\n" + std::string(2000, ';') + "\n";
    std::ofstream(path, std::ios::binary) << old;
    // Comes after the old file is written, which would otherwise find no room. It leaves the file
    // "filler" that the listing below expects.
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(hostapi::WritePrivateProfileStringA("display", "vsync", "false", path.c_str()));
    EXPECT_EQ(test::ReadFileText(path), old);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "settings.ini"})) << "no temporary file is left";
}

// A process killed at any step of a write leaves either the whole old or the whole new file.
TEST_F(ProfileIniTest, WriteKilledAtAnyStepLeavesOldOrNewFile) {
    const std::string old = "; keep me\n[display]\nvsync=true\nunknown=1\n" + std::string(20000, ';') + "\n";
    const std::string updated =
        "; keep me\n[display]\nvsync=false\nunknown=1\n" + std::string(20000, ';') + "\n";
    for (hostapi::ProfileWriteStep step : kSteps) {
        SCOPED_TRACE(static_cast<int>(step));
        Put(old);
        // The child must leave through _exit. Returning would run the rest of the test and the
        // fixture's teardown a second time in the child.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            g_stopAt = step;
            hostapi::SetProfileWriteProbe([](hostapi::ProfileWriteStep s) {
                // _exit runs no destructors or exit handlers, so the write gets no chance to clean
                // up, just as if the process had been killed. Status 0 tells the parent that the
                // chosen step was reached, and 3 that it was not.
                if (s == g_stopAt) ::_exit(0);
                return true;
            });
            hostapi::WritePrivateProfileStringA("display", "vsync", "false", path_.c_str());
            ::_exit(3);  // the probe never fired
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string now = Contents();
        if (step == hostapi::ProfileWriteStep::kRenamed) {
            EXPECT_EQ(now, updated);
        } else {
            EXPECT_EQ(now, old);
        }
        // A later write still works and clears away any temporary the killed one left.
        EXPECT_TRUE(hostapi::WritePrivateProfileStringA("display", "other", "1", path_.c_str()));
        EXPECT_EQ(Read("display", "other"), "1");
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"settings.ini"});
    }
}

// Two processes writing different keys of the same file at the same time lose none of them.
TEST_F(ProfileIniTest, ConcurrentWritersKeepEachOthersKeys) {
    // Each write reads the file, changes one line and replaces the whole file. Without exclusion
    // between processes, one writer could replace the file with a copy that lacks the other's
    // newest key.
    Put("[display]\nschema=2\n");
    constexpr int kRounds = 40;
    std::vector<pid_t> kids;
    for (int k = 0; k < 2; ++k) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kRounds; ++i) {
                std::string key = "writer" + std::to_string(k) + "_" + std::to_string(i);
                // The first failed write makes the child skip its remaining ones and exit with 1,
                // which the parent reports.
                ok = ok && hostapi::WritePrivateProfileStringA("display", key.c_str(), "1", path_.c_str());
            }
            ::_exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both writers have ended by now, so the file is settled: 2 x 40 = 80 new keys must be
    // present, along with the schema entry that was there before.
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < kRounds; ++i) {
            std::string key = "writer" + std::to_string(k) + "_" + std::to_string(i);
            EXPECT_EQ(Read("display", key.c_str()), "1") << key;
        }
    }
    EXPECT_EQ(Read("display", "schema"), "2");
}

}  // namespace
