// Files of the demo folder, damaged by the test as a player's copy may be
// damaged (cut, bytes changed, a count or size made huge, emptied, replaced by
// a folder or a link that leads nowhere or in a loop), each read twice through
// the title's own loader: the loader refuses the file or reads what it can, and
// exactly one warning names the file by its path in the game folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/resource.h"
#include "generated/default/core/text_table.h"
#include "generated/default/models/text_tree_reader.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/game_string.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/sound_cue.h"
#include "tests/core/resource_fixture.h"
#include "tests/support/file_damage.h"
#include "tests/support/log_capture.h"
#include "tools/demo_game/demo_game.h"

namespace {

namespace fs = std::filesystem;
using namespace title;
using test::Overwrite;

// The demo folder's files, written once for the whole table by the families' writers.
const fs::path& DemoFiles() {
    static const std::unique_ptr<test::TempDir> dir = [] {
        auto made = std::make_unique<test::TempDir>();
        demo_game::DemoGameWriter out(made->path());
        for (auto write :
             {&demo_game::WriteSoundFiles, &demo_game::WriteBitmapFonts, &demo_game::WritePictureFiles,
              &demo_game::WriteModelFiles, &demo_game::WriteTextTable, &demo_game::WriteTeamFiles,
              &demo_game::WriteCameraFiles})
            write(out);
        return made;
    }();
    static const fs::path path = dir->path();
    return path;
}

struct Family {
    const char* name;
    const char* file;  // below the game folder, as the demo folder holds it
    test::DamageSpec damage;
    // Reads the file (its guest path) as the title does.
    std::function<void(Guest&, GuestPtr<char>)> load;
};

void AsResource(Guest& g, GuestPtr<char> path, int32_t kind) {
    GuestPtr<ResourceEntry> entry(AllocTracked(g, sizeof(ResourceEntry)));
    std::memset(entry.get(), 0, sizeof(ResourceEntry));
    CreateResourceObject(g, entry, path, kind, 0, 0, 0);
}

const Family kFamilies[] = {
    {"RIFF/WAVE sound",
     "sound/announce_1.xma",
     {20,
      [](const std::string& b) { return Overwrite(Overwrite(b, 22, "\xFF\xFF"), 40, "\xF0\xFF\xFF\xFF"); }},
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindSound); }},
    {"Ogg Vorbis sound",
     "sound/theme.ogg",
     // 255 segments in the first page
     {28, [](const std::string& b) { return Overwrite(b, 26, "\xFF"); }},
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindSound); }},
    {"bitmap font",
     "fonts/main.fnt",
     {8, [](const std::string& b) { return Overwrite(b, 10, "\xFF\x7F"); }},
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindTextBatch); }},
    {"DDS texture",
     "fonts/main.dds",
     {8,
      [](const std::string& b) {
          return Overwrite(Overwrite(b, 12, "\xFF\xFF\xFF\x7F"), 16, "\xFF\xFF\xFF\x7F");
      }},
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindImage); }},
    {"PNG texture",
     "media/players/Alex_Adams.png",
     {16, [](const std::string& b) { return Overwrite(b, 16, std::string("\x7F\xFF\xFF\xFF", 4)); }},
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindImage); }},
    {"model",
     "models/ball.xmesh",
     {8, [](const std::string& b) { return Overwrite(b, 12, "\xFF\xFF\xFF\xF0"); }},
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindModel); }},
    {"string table (XML)",
     "title.xml",
     {0, nullptr},
     [](Guest& g, GuestPtr<char> path) { LoadTextTable(g, path, 1); }},
    {"team description (XML)",
     "teams/0/0.xml",
     {0, nullptr},
     [](Guest& g, GuestPtr<char> path) { ParseMatchDescriptionFile(g, path); }},
    {"camera settings (XML)",
     "data/camera.txt",
     {0, nullptr},
     [](Guest& g, GuestPtr<char> path) {
         MatchCameraPtr camera(AllocTracked(g, sizeof(MatchCamera)));
         std::memset(camera.get(), 0, sizeof(MatchCamera));
         ScopedGameString name(g, path.address());
         LoadMatchCameraSettings(g, camera, name.ptr());
     }},
    {"transform trees (XML tree)",
     "data/scene_trees.txt",
     {0, nullptr},
     [](Guest& g, GuestPtr<char> path) {
         TreeReaderPtr reader(AllocTracked(g, sizeof(TextTreeReader)));
         ScopedGameString name(g, path.address());
         ConstructTextTreeReader(g, reader, name.ptr());
         DestroyTextTreeReader(g, reader);
     }},
    {"cue list (text definitions)",
     "sound/cues.txt",
     {40, nullptr},
     [](Guest& g, GuestPtr<char> path) {
         NamedTablePtr table(AllocTracked(g, sizeof(NamedTable)));
         InitNamedTable(g, table);
         ReadDefinitionFile(g, table, path);
         DestructNamedTable(g, table);
     }},
};

struct Case {
    const Family* family;
    test::FileDamage damage;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Family& family : kFamilies) {
        for (test::FileDamage d : test::DamagesFor(family.damage)) cases.push_back({&family, d});
    }
    return cases;
}

class DamagedGameFiles : public test::ResourceFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedGameFiles, TheLoaderGoesOnAndOneWarningNamesTheFile) {
    const Case& c = GetParam();
    const std::string original = test::TempDir::Read(DemoFiles() / c.family->file);
    ASSERT_FALSE(original.empty()) << "the writers make " << c.family->file;
    test::PutDamagedFile(dir_ / c.family->file, original, c.damage, c.family->damage);
    test::LogCapture log;
    std::string guest_path = c.family->file;
    std::replace(guest_path.begin(), guest_path.end(), '/', '\\');
    for (int use = 0; use < 2; ++use) c.family->load(guest(), GuestPtr<char>(GuestText(guest_path)));

    // Lines a player sees (info and above) that name the file: one, and a warning.
    bool below_warning = false;
    const std::vector<std::string> naming = test::LinesNaming(log, c.family->file, &below_warning);
    // The table of the run: family, damage, and the line that named the file.
    std::printf("| %s | %s | %zu | %s |\n", c.family->name, test::FileDamageName(c.damage), naming.size(),
                naming.empty() ? "" : naming.front().c_str());
    EXPECT_EQ(naming.size(), 1u);
    EXPECT_FALSE(below_warning);
}

INSTANTIATE_TEST_SUITE_P(Families, DamagedGameFiles, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return test::CaseName(std::string(info.param.family->name) + "_" +
                                                   test::FileDamageName(info.param.damage));
                         });

}  // namespace
