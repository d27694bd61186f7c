// settings.ini turned into flags: the fixture table, the legacy display keys, extra keys, and files that
// are broken in one way or another.

#include <gtest/gtest.h>

#include <map>

#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging_spdlog.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"
#include "tests/host/settings_fixture.h"
#include "tests/support/settings_file_cases.h"

namespace {

using tern::cvar::GetFlagByName;
using SettingsFile = test::SettingsTest;

// One row of the table: a file's text and the flags it must lead to. The name becomes part of the
// test's name, so it must be unique in the table and hold only letters, digits and underscores.
// Only the flags in the map are compared; a row says nothing about the others.
struct IniCase {
    const char* name;
    std::string content;
    std::map<std::string, std::string> expected;
};

// gtest finds this by the argument's type and prints a failed row by its name instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const IniCase& c) { return os << c.name; }

// SettingsTest carries no parameter of its own, so the same fixture serves the plain TEST_F cases;
// the parameter is added here.
class IniFixtureTest : public test::SettingsTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniFixtureTest, GivesTheFlags) {
    RegisterVideoFlags();
    WriteIni(GetParam().content);
    kel_settings::LoadSettingsIni();
    for (const auto& [flag, value] : GetParam().expected) EXPECT_EQ(GetFlagByName(flag), value) << flag;
}

// The rows pin the edges. 45 is 15 away from both 30 and 60 and becomes 30, while 200 comes down
// to 60. The lowest 32-bit number ends at 60, as a word does. Unlimited has no frame limit (0) but
// still a refresh rate of 120. Scales of 0 and -4 are raised to 1. For vsync, 1 does not mean
// true. Only the exact text (none) clears a key binding: in capitals it is passed on as it stands,
// and an empty value leaves Space in place.
INSTANTIATE_TEST_SUITE_P(
    Table, IniFixtureTest,
    ::testing::Values(
        IniCase{"frame_rate_45_ties_to_the_earlier",
                "[display]\nframe_rate=45\n",
                {{"kel_frame_limit", "30"}, {"video_mode_refresh_rate", "30"}}},
        IniCase{"frame_rate_200",
                "[display]\nframe_rate=200\n",
                {{"kel_frame_limit", "60"}, {"video_mode_refresh_rate", "60"}}},
        IniCase{"frame_rate_unlimited_capitals",
                "[display]\nframe_rate=UNLIMITED\n",
                {{"kel_frame_limit", "0"}, {"video_mode_refresh_rate", "120"}}},
        IniCase{"frame_rate_too_far_from_every_value",
                "[display]\nframe_rate=-2147483648\n",
                {{"kel_frame_limit", "60"}, {"video_mode_refresh_rate", "60"}}},
        IniCase{"frame_rate_word",
                "[display]\nframe_rate=fast\n",
                {{"kel_frame_limit", "60"}, {"video_mode_refresh_rate", "60"}}},
        IniCase{"aniso_8_is_16x", "[display]\nanisotropic_override=8\n", {{"anisotropic_override", "5"}}},
        IniCase{"scale_0", "[display]\nresolution_scale=0\n", {{"resolution_scale", "1"}}},
        IniCase{"scale_minus_4", "[display]\nresolution_scale=-4\n", {{"resolution_scale", "1"}}},
        IniCase{"vsync_1_is_false", "[display]\nvsync=1\n", {{"vsync", "false"}}},
        IniCase{"vsync_word_is_default", "[display]\nvsync=maybe\n", {{"vsync", "false"}}},
        IniCase{"display_mode_mixed_case_blanks",
                "[display]\nDisplay_Mode  =  exclusive \n",
                {{"fullscreen", "true"}, {"fullscreen_exclusive", "true"}}},
        IniCase{"later_line_wins",
                "[display]\ndisplay_mode=exclusive\ndisplay_mode=windowed\n",
                {{"fullscreen", "false"}, {"fullscreen_exclusive", "false"}}},
        IniCase{"fxaa",
                "[display]\nanti_aliasing=FXAA\n",
                {{"swap_post_effect", "fxaa"}, {"native_2x_msaa", "false"}}},
        IniCase{"msaa",
                "[display]\nanti_aliasing=msaa2x\n",
                {{"swap_post_effect", "none"}, {"native_2x_msaa", "true"}}},
        IniCase{"keybind_none", "[keybinds]\nkeybind_a=(none)\n", {{"keybind_a", ""}}},
        IniCase{
            "keybind_none_capitals_passed_on", "[keybinds]\nkeybind_a=(NONE)\n", {{"keybind_a", "(NONE)"}}},
        IniCase{"keybind_empty_leaves_it", "[keybinds]\nkeybind_a=\n", {{"keybind_a", "Space"}}},
        IniCase{"keybind_list", "[keybinds]\nkeybind_a=Shift+Up,Q\n", {{"keybind_a", "Shift+Up,Q"}}},
        IniCase{"scale_2_turns_the_fixes_on",
                "[display]\nresolution_scale=2\n",
                {{"draw_resolution_scaled_texture_offsets", "true"},
                 {"resolve_resolution_scale_fill_half_pixel_offset", "true"}}},
        IniCase{"a_fix_given_in_the_file_wins",
                "[display]\nresolution_scale=3\ndraw_resolution_scaled_texture_offsets=false\n",
                {{"draw_resolution_scaled_texture_offsets", "false"},
                 {"resolve_resolution_scale_fill_half_pixel_offset", "true"}}}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// The load changes the file as well as the flags: the display_mode line looked for here was not in
// the text written above, which had only the old key.
TEST_F(SettingsFile, LegacyFullscreenWritesDisplayModeBack) {
    RegisterVideoFlags();
    WriteIni("[display]\nfullscreen=1\n");
    kel_settings::LoadSettingsIni();
    EXPECT_NE(ReadIni().find("display_mode=borderless"), std::string::npos) << ReadIni();
    EXPECT_EQ(GetFlagByName("fullscreen"), "true");
    EXPECT_EQ(GetFlagByName("fullscreen_exclusive"), "false");
}

// Both loads run on flags registered once, so the second has to undo what the first turned on. A
// scale of 1 names neither fix in the file, yet both must read false again.
TEST_F(SettingsFile, ScaleFixesReturnToTheirOriginalTexts) {
    RegisterVideoFlags();
    WriteIni("[display]\nresolution_scale=2\n");
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("draw_resolution_scaled_texture_offsets"), "true");
    WriteIni("[display]\nresolution_scale=1\n");
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("draw_resolution_scaled_texture_offsets"), "false");
    EXPECT_EQ(GetFlagByName("resolve_resolution_scale_fill_half_pixel_offset"), "false");
}

// This fixes the starting values the other tests lean on: vsync is true and the frame limit 60
// before any file speaks. A missing file is no fault and gives no warning, unlike one that exists
// but cannot be read.
TEST_F(SettingsFile, NoFileChangesNothing) {
    RegisterVideoFlags();
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("vsync"), "true");
    EXPECT_EQ(GetFlagByName("kel_frame_limit"), "60");
    EXPECT_TRUE(kel_settings::detail::state().pending_flags.empty());
    kel_settings::FlushStartupLog();
    EXPECT_TRUE(SettingsLinesAt(spdlog::level::warn).empty());
}

// The set is compared whole, so schema and present_effect must both stay out of it: only a key
// that really set a flag by its own name is recorded.
TEST_F(SettingsFile, ExtraDisplayKeySetsTheFlagOfThatName) {
    RegisterVideoFlags();
    WriteIni("[display]\nschema=2\nlog_level=warn\npresent_effect=sharp\n");
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("log_level"), "warn");
    EXPECT_EQ(GetFlagByName("present_effect"), "");  // an older key the game ignores
    EXPECT_EQ(kel_settings::detail::state().ini_flag_names, std::set<std::string>{"log_level"});
}

// A refused key costs only itself: vsync in the same section still applies. The match ignores
// case, as the capitals of GAME_DATA_ROOT show, and one warning lists all three keys in file order
// and in the file's own spelling.
TEST_F(SettingsFile, FileCannotNameALibraryOrADataRoot) {
    RegisterVideoFlags();
    std::string plugin_before = GetFlagByName("gpu_plugin");
    std::string root_before = GetFlagByName("game_data_root");
    // The two literals join into one text, so the third entry reads cache_root=/tmp/c.
    WriteIni(
        "[display]\ngpu_plugin=../../tmp/evil\nGAME_DATA_ROOT=/tmp/elsewhere\ncache_root=/tmp/"
        "c\nvsync=false\n");
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("gpu_plugin"), plugin_before);
    EXPECT_EQ(GetFlagByName("game_data_root"), root_before);
    EXPECT_EQ(GetFlagByName("vsync"), "false");
    // The lookups above use the lower-case name; this makes sure the file's own spelling was not
    // left waiting as a pending flag either.
    for (const auto& p : kel_settings::detail::state().pending_flags) EXPECT_NE(p.name, "GAME_DATA_ROOT");
    kel_settings::FlushStartupLog();
    auto warnings = SettingsLinesAt(spdlog::level::warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("gpu_plugin, GAME_DATA_ROOT, cache_root"), std::string::npos)
        << warnings[0].text;
}

// A damaged file and what must survive it. A frame_limit of 30 means the good line before or after
// the damage was applied; 60 is the starting value, for a file with nothing usable.
struct BrokenCase {
    const char* name;
    std::string content;
    const char* warning_part;  // what the one warning line names
    std::string frame_limit;   // kel_frame_limit afterwards
};

std::ostream& operator<<(std::ostream& os, const BrokenCase& c) { return os << c.name; }

class BrokenIniTest : public test::SettingsTest, public ::testing::WithParamInterface<BrokenCase> {};

// However many lines are bad, there is one warning. vsync must stay true in every row, which for
// the overlong section proves that the entry past the buffer was not applied.
TEST_P(BrokenIniTest, CostsNothingAndWarnsOnce) {
    RegisterVideoFlags();
    WriteIni(GetParam().content);
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("kel_frame_limit"), GetParam().frame_limit);
    EXPECT_EQ(GetFlagByName("vsync"), "true");
    kel_settings::FlushStartupLog();
    auto warnings = SettingsLinesAt(spdlog::level::warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find(GetParam().warning_part), std::string::npos) << warnings[0].text;
}

// Since 37 is odd, the 200 steps give 200 different byte values, among them a line feed (i = 83)
// and a NUL (i = 145), so the junk breaks into lines and holds a zero byte. An equals sign is
// swapped for x, so that no junk line can pass for key=value. The end adds control bytes and a
// section header that is never closed.
std::string Junk() {
    std::string junk = "[display]\n";
    for (int i = 0; i < 200; ++i)
        junk += static_cast<char>((i * 37 + 11) % 256 == '=' ? 'x' : (i * 37 + 11) % 256);
    return junk + "\n\x01\x02\x03\n[disp\n";
}

// The NUL row needs its explicit length of 29 (10 + 3 + 14 + 2 bytes), because a string built from
// the bare literal would end at the first NUL, right after the header; change the number with the
// text. In the last row the 40000-byte filler pushes vsync=false past the 32768-byte buffer.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenIniTest,
    ::testing::Values(BrokenCase{"junk", Junk(), "not key=value", "60"},
                      BrokenCase{"truncated_line", "[display]\nframe_rate=30\nvsy", "(first: \"vsy\")", "30"},
                      BrokenCase{"nul_bytes_do_not_end_the_section",
                                 std::string("[display]\n\0\0\nframe_rate=30\nx\n", 29), "1 line(s)", "30"},
                      BrokenCase{"section_longer_than_the_buffer",
                                 "[display]\nframe_rate=30\nzz_filler=" + std::string(40000, 'a') +
                                     "\nvsync=false\n",
                                 "beyond 32768 bytes", "30"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// A [display] section whose entries, each with its terminator, take `size` bytes: a filler entry sized to
// make it so, with vsync=false as the last entry.
std::string DisplaySectionOfSize(size_t size) {
    const std::string first = "frame_rate=30";
    const std::string last = "vsync=false";
    const std::string filler_key = "zz_filler=";
    // The three +1 are the terminators; the header line is not counted. For 32767 the filler is
    // 32767 - 14 - 12 - 11 = 32730 letters. The subtraction is unsigned, so a size below 37 would
    // wrap round to a huge one.
    size_t filler = size - (first.size() + 1) - (last.size() + 1) - (filler_key.size() + 1);
    return "[display]\n" + first + "\n" + filler_key + std::string(filler, 'a') + "\n" + last + "\n";
}

// Sizes around the 32768-byte buffer: up to 32767 bytes the section fits with its final terminator.
class SectionSizeTest : public test::SettingsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SectionSizeTest, FitsWholeOrDropsTheCutLastEntryWithAWarning) {
    // 32767 bytes of entries and the final terminator fill the 32768 bytes exactly; one byte more
    // cuts into the last entry.
    const bool fits = GetParam() <= 32767;
    RegisterVideoFlags();
    WriteIni(DisplaySectionOfSize(GetParam()));
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("kel_frame_limit"), "30");
    // vsync starts as true, so false shows that the last entry arrived whole, and true that the
    // cut one was dropped and not read in part.
    EXPECT_EQ(GetFlagByName("vsync"), fits ? "false" : "true");
    kel_settings::FlushStartupLog();
    auto warnings = SettingsLinesAt(spdlog::level::warn);
    if (fits) {
        // The message is built only when the check fails, so front() is reached only with at least
        // one warning in the list.
        EXPECT_TRUE(warnings.empty()) << warnings.front().text;
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("beyond 32768 bytes"), std::string::npos) << warnings[0].text;
    }
}

// Three sizes that fit, up to the limit itself, and the first that does not.
INSTANTIATE_TEST_SUITE_P(Bytes, SectionSizeTest,
                         ::testing::Values(size_t{32765}, size_t{32766}, size_t{32767}, size_t{32768}));

// Here the filler itself is cut: its key and the start of its value lie inside the buffer, so it
// would look like a complete entry if the cut were not noticed.
TEST_F(SettingsFile, CutSectionDoesNotApplyItsHalfReadEntry) {
    RegisterVideoFlags();
    WriteIni("[display]\nframe_rate=30\nzz_filler=" + std::string(40000, 'a') + "\n");
    kel_settings::LoadSettingsIni();
    for (const auto& p : kel_settings::detail::state().pending_flags) EXPECT_NE(p.name, "zz_filler");
}

TEST_F(SettingsFile, UnreadableFileKeepsTheDefaults) {
    RegisterVideoFlags();
    // A folder fails to read for every user, whereas taking away the read permission would not
    // stop root.
    std::filesystem::create_directories(IniPath());  // a folder where the file should be
    kel_settings::LoadSettingsIni();
    EXPECT_EQ(GetFlagByName("kel_frame_limit"), "60");
    kel_settings::FlushStartupLog();
    auto warnings = SettingsLinesAt(spdlog::level::warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("could not be read"), std::string::npos);
}

// The reader keeps the case of keys and returns both b entries, so which of two lines wins is left
// to its caller. An entry with an empty key is dropped, and the next section header ends the
// reading.
TEST(ReadDisplaySection, TrimsAndKeepsOrderAndDuplicates) {
    test::TempDir dir;
    auto file = dir.Write("s.ini", "[display]\n  b =\t 2 \t\nA=1\n=skip\nb=3\n[keybinds]\nc=4\n");
    auto entries = kel_settings::ReadDisplaySection(file.string());
    std::vector<std::pair<std::string, std::string>> expected{{"b", "2"}, {"A", "1"}, {"b", "3"}};
    EXPECT_EQ(entries, expected);
}

// The first value is fullscreen, the second exclusive, and exclusive wins even with fullscreen
// off. ON counts in capitals too, but yes does not count as on, hence windowed in the last line.
TEST(DisplayModeFromFlags, ExclusiveWinsAndMissingIsFalse) {
    EXPECT_EQ(kel_settings::DisplayModeFromFlags("no", "ON"), "exclusive");
    EXPECT_EQ(kel_settings::DisplayModeFromFlags("1", std::nullopt), "borderless");
    EXPECT_EQ(kel_settings::DisplayModeFromFlags(std::nullopt, std::nullopt), "windowed");
    EXPECT_EQ(kel_settings::DisplayModeFromFlags("yes", "0"), "windowed");
}

}  // namespace

// The table the editor's tests read too: both programs take the same value from the same file.
TEST_F(SettingsFile, SharedCasesGiveTheGameTheirValue) {
    RegisterVideoFlags();
    for (const test::SettingsFileCase& c : test::SettingsFileCases()) {
        SCOPED_TRACE(c.name);
        // Flags outlive a round of the loop, so each case starts from the same value and cannot
        // pass on what the case before it left behind.
        tern::cvar::SetFlagByName("vsync", "false");
        WriteIni(c.content);
        kel_settings::LoadSettingsIni();
        EXPECT_EQ(GetFlagByName("vsync"), c.game_vsync);
    }
}
