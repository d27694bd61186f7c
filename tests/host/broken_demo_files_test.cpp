// Damaged data files of the demo game folder, each read by the game's own
// loaders as the game starts: the game still reaches its main menu and goes
// on running, and its log names the damaged file in one line (at info level
// or above) saying what was wrong.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/disk_audio_game.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/temp_dir.h"

namespace broken_demo_files {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kDemoFolder = fs::path(KEL_BUILD_DIR) / "demo-game";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of one CSV row as its fields, and back.
std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    return fields;
}
std::string Join(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, separator) : "") + parts[i];
    return out;
}

// Changes field `column` of data row `row` (0 is the first after the header).
std::string WithField(const std::string& csv, size_t row, size_t column, const std::string& value) {
    std::vector<std::string> lines = Lines(csv);
    std::vector<std::string> fields = Fields(lines.at(row + 1));
    fields.at(column) = value;
    lines[row + 1] = Join(fields, ',');
    return Join(lines, '\n') + "\n";
}

// The file's length kept, every byte zero.
std::string Zeroed(const std::string& file) { return std::string(file.size(), '\0'); }
// 32 bytes changed from `at` on.
std::string Changed(std::string file, size_t at) {
    for (size_t i = at; i < at + 32 && i < file.size(); ++i) file[i] = char(file[i] ^ 0x5A);
    return file;
}

struct BrokenFile {
    const char* name;
    const char* file;   // below the game folder
    const char* named;  // what the log line names
    std::function<std::string(const std::string&)> damage;
    bool folder = false;  // the file replaced by a folder of its name (damage unused)
};

void PrintTo(const BrokenFile& c, std::ostream* out) { *out << c.name; }

const BrokenFile kCases[] = {
    {"RosterCutShort", "players.csv", "players.csv",
     [](const std::string& csv) { return csv.substr(0, csv.size() * 2 / 5); }},
    {"RosterRowMissingColumns", "players.csv", "players.csv",
     [](const std::string& csv) {
         std::vector<std::string> lines = Lines(csv);
         std::vector<std::string> fields = Fields(lines.at(5));
         fields.resize(20);
         lines[5] = Join(fields, ',');
         return Join(lines, '\n') + "\n";
     }},
    {"RosterWordForANumber", "players.csv", "players.csv",
     [](const std::string& csv) { return WithField(csv, 2, 2, "twelve"); }},
    {"RosterIdOutOfPlace", "players.csv", "players.csv",
     [](const std::string& csv) { return WithField(csv, 6, 0, "99999999"); }},
    {"RosterUnknownKeyword", "players.csv", "players.csv",
     [](const std::string& csv) { return WithField(csv, 3, 8, "XX"); }},
    {"ClubsCutShort", "clubs.csv", "clubs.csv",
     [](const std::string& csv) { return csv.substr(0, csv.size() / 3); }},
    // The title names its sounds by their resource (".wav" in the cue file is ".xma" on disk).
    {"CuesNameAMissingSound", "sound/cues.txt", "sound/missing.",
     [](std::string cues) {
         const std::string sound = "resource:/sound/chime.wav";  // a sound of the front end
         return cues.replace(cues.find(sound), sound.size(), "resource:/sound/missing.wav");
     }},
    {"CuesCutShort", "sound/cues.txt", "cues.txt",
     [](const std::string& cues) { return cues.substr(0, cues.size() / 2); }},
    // The front end's music names a sound its group does not have.
    {"CuesSoundIdOutOfRange", "sound/cues.txt", "cues.txt",
     [](std::string cues) {
         const std::string theme = "group = 2;\n          index = 0;";
         return cues.replace(cues.find(theme), theme.size(), "group = 2;\n          index = 7;");
     }},
    {"DrawDescriptionsCutShort", "shaders/draw_descriptions.xml", "draw_descriptions.xml",
     [](const std::string& xml) { return xml.substr(0, xml.size() / 2); }},
    {"DrawDescriptionsZeroed", "shaders/draw_descriptions.xml", "draw_descriptions.xml", Zeroed},
    {"DrawDescriptionsChanged", "shaders/draw_descriptions.xml", "draw_descriptions.xml",
     [](const std::string& xml) { return Changed(xml, 0); }},
    {"ThemeZeroed", "sound/theme.ogg", "theme.ogg", Zeroed},
    // Bytes of its first page: the stream's headers cannot be read.
    {"ThemeHeadersChanged", "sound/theme.ogg", "theme.ogg",
     [](const std::string& ogg) { return Changed(ogg, 40); }},
    {"SceneCutMidLine", "ui/base.scn", "base.scn",
     [](const std::string& scene) { return scene.substr(0, scene.find("Button Online") + 10); }},
    // The front end's chime: its samples cut, its header still counting them all.
    {"ChimeCutShort", "sound/chime.xma", "sound/chime.xma",
     [](const std::string& wave) { return wave.substr(0, wave.size() / 2); }},
    {"FontIsAFolder", "fonts/main.fnt", "fonts/main.fnt", nullptr, true},
};

class BrokenDemoFiles : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenDemoFiles, TheGameReachesItsMenuAndOneLineNamesTheFile) {
    const BrokenFile& c = GetParam();
    ASSERT_TRUE(fs::exists(kDemoFolder / c.file)) << "the build writes " << kDemoFolder;
    test::TempDir dir;
    const fs::path game = dir / "game";
    fs::copy(kDemoFolder, game, fs::copy_options::recursive);
    if (c.folder) {
        fs::remove(game / c.file);
        fs::create_directories(game / c.file / "inside");
    } else {
        const std::string original = test::TempDir::Read(game / c.file);
        const std::string damaged = c.damage(original);
        ASSERT_NE(damaged, original);
        dir.Write("game/" + std::string(c.file), damaged);
    }

    const fs::path output = dir / "output.txt";
    test::KeltalvaneProcess process(
        {"--game_data_root=" + game.string(), "--headless=true", "--log_level=info,xui=debug",
         "--kel_frame_log=" + (dir / "frames.csv").string()},
        output, test::GameTestEnv(dir.path()));
    const auto log = [&] { return test::TempDir::Read(output); };
    ASSERT_TRUE(test::WaitUntil(
        [&] { return log().find("root MenuScene03") != std::string::npos || !process.Running(); }, 300s))
        << log();
    ASSERT_TRUE(process.Running()) << "the game ended\n" << log();
    // Two more seconds of the menu's frames: the game goes on.
    const auto frames = [&] { return Lines(test::TempDir::Read(dir / "frames.csv")).size(); };
    const size_t menu_frames = frames();
    EXPECT_TRUE(test::WaitUntil([&] { return frames() >= menu_frames + 120 || !process.Running(); }, 300s));
    EXPECT_TRUE(process.Running()) << log();

    std::vector<std::string> naming;
    for (const std::string& line : Lines(log())) {
        const bool shown = line.find("[info]") != std::string::npos ||
                           line.find("[warning]") != std::string::npos ||
                           line.find("[error]") != std::string::npos;
        if (shown && line.find(c.named) != std::string::npos && line.find("settings:") == std::string::npos)
            naming.push_back(line);
    }
    for (const std::string& line : naming) std::printf("%s: %s\n", c.name, line.c_str());
    EXPECT_EQ(naming.size(), 1u) << log();

    const unsigned long window = test::FindWindowByTitle(test::kGameWindowTitle, process.pid(), 60s);
    if (window != 0) test::RequestWindowClose(window);
    const test::ProcessResult result = process.Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenDemoFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

}  // namespace broken_demo_files
