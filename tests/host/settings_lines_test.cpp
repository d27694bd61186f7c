// What the game makes of settings.ini lines: the value each flag takes and the line the log gets, if
// any. Values outside a setting's allowed ones quietly take the nearest or the default; what the file
// could not say the way it meant is named once per run, however often the file is read.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging_spdlog.h"
#include "src/host_settings.h"
#include "tests/host/settings_fixture.h"

namespace {

using tern::cvar::GetFlagByName;

struct LineCase {
    const char* name;
    std::string content;
    std::map<std::string, std::string> used;  // flag -> value afterwards
    const char* line;                         // part of the one settings line written; null: none
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class SettingsLines : public test::SettingsTest, public ::testing::WithParamInterface<LineCase> {
  protected:
    // The settings lines of the log but the summary of effective values every start writes.
    std::vector<std::string> Said() const {
        std::vector<std::string> out;
        for (const std::string& line : SettingsTest::SettingsLines()) {
            if (line.rfind("settings: effective ", 0) != 0) out.push_back(line);
        }
        return out;
    }
};

// The overlay reads the file again when it comes up and whenever it reloads: the value holds and
// the line is not written again.
TEST_P(SettingsLines, GiveTheirValueAndAtMostOneLine) {
    const LineCase& c = GetParam();
    RegisterVideoFlags();
    WriteIni(c.content);
    kel_settings::LoadSettingsIni();
    kel_settings::LoadSettingsIni();
    kel_settings::FlushStartupLog();
    kel_settings::LoadSettingsIni();
    for (const auto& [flag, value] : c.used) EXPECT_EQ(GetFlagByName(flag), value) << flag;
    const std::vector<std::string> said = Said();
    if (c.line == nullptr) {
        EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
    } else {
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find(c.line), std::string::npos) << said[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLines,
    ::testing::Values(
        LineCase{"frame_rate_huge",
                 "[display]\nframe_rate=99999999999999\n",
                 {{"kel_frame_limit", "60"}},
                 nullptr},
        LineCase{"frame_rate_word", "[display]\nframe_rate=fast\n", {{"kel_frame_limit", "60"}}, nullptr},
        LineCase{"resolution_scale_2_to_the_31",
                 "[display]\nresolution_scale=2147483648\n",
                 {{"resolution_scale", "1"}},
                 nullptr},
        LineCase{"resolution_scale_word",
                 "[display]\nresolution_scale=max\n",
                 {{"resolution_scale", "1"}},
                 nullptr},
        LineCase{"anisotropic_minus_1_is_off",
                 "[display]\nanisotropic_override=-1\n",
                 {{"anisotropic_override", "0"}},
                 nullptr},
        LineCase{"header_without_bracket_is_a_missing_section",
                 "[display\nframe_rate=30\nvsync=false\n",
                 {{"kel_frame_limit", "60"}, {"vsync", "true"}},
                 nullptr},
        LineCase{"broken_header_inside_the_section_says_nothing",
                 "[display]\nvsync=false\n[keybinds\n",
                 {{"vsync", "false"}},
                 nullptr},
        LineCase{"extra_key_as_written_frame_limit_minus_5",
                 "[display]\nkel_frame_limit=-5\n",
                 {{"kel_frame_limit", "-5"}},
                 nullptr},
        LineCase{"extra_key_refresh_rate_0",
                 "[display]\nvideo_mode_refresh_rate=0\n",
                 {{"video_mode_refresh_rate", "0"}},
                 nullptr},
        LineCase{"extra_key_refused",
                 "[display]\nkel_frame_limit=fps\n",
                 {{"kel_frame_limit", "60"}},
                 "settings: rejected kel_frame_limit=fps"},
        LineCase{"line_without_equals",
                 "[display]\nvsync\nframe_rate=30\n",
                 {{"kel_frame_limit", "30"}},
                 "1 line(s) of [display] that are not key=value (first: \"vsync\")"},
        LineCase{"key_the_file_may_not_set",
                 "[display]\ngpu_plugin=evil\n",
                 {},
                 "keys the settings file may not set: gpu_plugin"},
        LineCase{"nul_ends_a_value",
                 std::string("[display]\nvsync=false") + '\0' + "frame_rate=30\n",
                 {{"vsync", "false"}, {"kel_frame_limit", "60"}},
                 "the rest of 1 line(s) after a NUL byte (first: \"vsync=false\")"},
        LineCase{"nul_ends_a_key_binding",
                 std::string("[keybinds]\nkeybind_a=Q") + '\0' + ",W\n",
                 {{"keybind_a", "Q"}},
                 "the rest of 1 line(s) after a NUL byte (first: \"keybind_a=Q\")"},
        LineCase{"section_cut_at_32_kib",
                 "[display]\nframe_rate=30\nzz=" + std::string(40000, 'a') + "\n",
                 {{"kel_frame_limit", "30"}},
                 "the end of [display] beyond 32768 bytes"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A window the display cannot hold is cut to the display's usable area, said in one line that names
// the file, the keys and the size used. SDL's dummy video driver stands for the display; {W} and {H}
// stand for its usable size.
struct WindowCase {
    const char* name;
    const char* content;
    const char* width;  // afterwards
    const char* height;
    const char* line;  // the one warning; null: none
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) { return os << c.name; }

class WindowSizeFromTheFile : public test::SettingsTest, public ::testing::WithParamInterface<WindowCase> {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Rect area{};
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
        width_ = std::to_string(area.w);
        height_ = std::to_string(area.h);
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    }
    std::string Filled(std::string text) const {
        for (size_t at; (at = text.find("{W}")) != std::string::npos;) text.replace(at, 3, width_);
        for (size_t at; (at = text.find("{H}")) != std::string::npos;) text.replace(at, 3, height_);
        return text;
    }
    std::string width_, height_;
};

TEST_P(WindowSizeFromTheFile, IsCutToTheDisplayAndSaidOnce) {
    const WindowCase& c = GetParam();
    WriteIni(c.content);
    kel_settings::LoadSettingsIni();
    kel_settings::LoadSettingsIni();
    kel_settings::FlushStartupLog();
    EXPECT_EQ(GetFlagByName("window_width"), Filled(c.width));
    EXPECT_EQ(GetFlagByName("window_height"), Filled(c.height));
    std::vector<std::string> said;
    for (const test::CapturedLine& l : SettingsLinesAt(spdlog::level::warn)) said.push_back(l.text);
    if (c.line == nullptr) {
        EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
    } else {
        EXPECT_EQ(said, std::vector<std::string>{Filled(c.line)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowSizeFromTheFile,
    ::testing::Values(
        WindowCase{
            "both_too_large", "[display]\nwindow_width=100000\nwindow_height=100000\n", "{W}", "{H}",
            "settings: settings.ini: window_width=100000, window_height=100000 are more than the display "
            "holds; the window opens at {W}x{H}"},
        WindowCase{"width_too_large", "[display]\nwindow_width=100000\nwindow_height=400\n", "{W}", "400",
                   "settings: settings.ini: window_width=100000 is more than the display holds; the window "
                   "opens at {W}x400"},
        WindowCase{"fits", "[display]\nwindow_width=640\nwindow_height=480\n", "640", "480", nullptr}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
