// Files of the demo folder, damaged by the test as a player's copy may be
// damaged (cut, bytes changed, a count or size made huge, emptied, replaced by
// a folder or a link that leads nowhere or in a loop), each read twice through
// the title's own loader: the loader refuses the file or reads what it can, and
// exactly one warning names the file by its path in the game folder.

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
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
#include "tests/support/log_capture.h"
#include "tools/demo_game/demo_game.h"

namespace {

namespace fs = std::filesystem;
using namespace title;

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

enum class Damage { Cut, Changed, Huge, Empty, Folder, LinkLoop, LinkToNothing };

const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Cut:
            return "cut to half";
        case Damage::Changed:
            return "16 bytes changed";
        case Damage::Huge:
            return "a count or size huge";
        case Damage::Empty:
            return "emptied";
        case Damage::Folder:
            return "a folder";
        case Damage::LinkLoop:
            return "a link loop";
        case Damage::LinkToNothing:
            return "a link to nothing";
    }
    return "?";
}

std::string Overwrite(std::string bytes, size_t at, const std::string& with) {
    if (at + with.size() <= bytes.size()) bytes.replace(at, with.size(), with);
    return bytes;
}

struct Family {
    const char* name;
    const char* file;   // below the game folder, as the demo folder holds it
    size_t changed_at;  // where 16 changed bytes hurt: its header, or its first element
    // A count or size of the file made huge; none for a text that holds no count or size of its own.
    std::function<std::string(const std::string&)> huge;
    // Reads the file (its guest path) as the title does.
    std::function<void(Guest&, GuestPtr<char>)> load;
};

void AsResource(Guest& g, GuestPtr<char> path, int32_t kind) {
    GuestPtr<ResourceEntry> entry(AllocTracked(g, sizeof(ResourceEntry)));
    std::memset(entry.get(), 0, sizeof(ResourceEntry));
    CreateResourceObject(g, entry, path, kind, 0, 0, 0);
}

const Family kFamilies[] = {
    {"RIFF/WAVE sound", "sound/announce_1.xma", 20,
     [](const std::string& b) { return Overwrite(Overwrite(b, 22, "\xFF\xFF"), 40, "\xF0\xFF\xFF\xFF"); },
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindSound); }},
    {"Ogg Vorbis sound", "sound/theme.ogg", 28,
     [](const std::string& b) { return Overwrite(b, 26, "\xFF"); },  // 255 segments in the first page
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindSound); }},
    {"bitmap font", "fonts/main.fnt", 8, [](const std::string& b) { return Overwrite(b, 10, "\xFF\x7F"); },
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindTextBatch); }},
    {"DDS texture", "fonts/main.dds", 8,
     [](const std::string& b) {
         return Overwrite(Overwrite(b, 12, "\xFF\xFF\xFF\x7F"), 16, "\xFF\xFF\xFF\x7F");
     },
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindImage); }},
    {"PNG texture", "media/players/Alex_Adams.png", 16,
     [](const std::string& b) { return Overwrite(b, 16, std::string("\x7F\xFF\xFF\xFF", 4)); },
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindImage); }},
    {"model", "models/ball.xmesh", 8,
     [](const std::string& b) { return Overwrite(b, 12, "\xFF\xFF\xFF\xF0"); },
     [](Guest& g, GuestPtr<char> path) { AsResource(g, path, kKindModel); }},
    {"string table (XML)", "title.xml", 0, nullptr,
     [](Guest& g, GuestPtr<char> path) { LoadTextTable(g, path, 1); }},
    {"team description (XML)", "teams/0/0.xml", 0, nullptr,
     [](Guest& g, GuestPtr<char> path) { ParseMatchDescriptionFile(g, path); }},
    {"camera settings (XML)", "data/camera.txt", 0, nullptr,
     [](Guest& g, GuestPtr<char> path) {
         MatchCameraPtr camera(AllocTracked(g, sizeof(MatchCamera)));
         std::memset(camera.get(), 0, sizeof(MatchCamera));
         ScopedGameString name(g, path.address());
         LoadMatchCameraSettings(g, camera, name.ptr());
     }},
    {"transform trees (XML tree)", "data/scene_trees.txt", 0, nullptr,
     [](Guest& g, GuestPtr<char> path) {
         TreeReaderPtr reader(AllocTracked(g, sizeof(TextTreeReader)));
         ScopedGameString name(g, path.address());
         ConstructTextTreeReader(g, reader, name.ptr());
         DestroyTextTreeReader(g, reader);
     }},
    {"cue list (text definitions)", "sound/cues.txt", 40, nullptr,
     [](Guest& g, GuestPtr<char> path) {
         NamedTablePtr table(AllocTracked(g, sizeof(NamedTable)));
         InitNamedTable(g, table);
         ReadDefinitionFile(g, table, path);
         DestructNamedTable(g, table);
     }},
};

struct Case {
    const Family* family;
    Damage damage;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(info.param.family->name) + "_" + DamageName(info.param.damage);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Family& family : kFamilies) {
        for (Damage d : {Damage::Cut, Damage::Changed, Damage::Huge, Damage::Empty, Damage::Folder,
                         Damage::LinkLoop, Damage::LinkToNothing}) {
            if (d != Damage::Huge || family.huge) cases.push_back({&family, d});
        }
    }
    return cases;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class DamagedGameFiles : public test::ResourceFixture, public ::testing::WithParamInterface<Case> {
  protected:
    // Puts the damaged file into the game folder.
    void Damage(const Family& family, enum Damage damage) {
        const std::string original = test::TempDir::Read(DemoFiles() / family.file);
        ASSERT_FALSE(original.empty()) << "the writers make " << family.file;
        const fs::path at = dir_ / family.file;
        fs::create_directories(at.parent_path());
        std::string bytes;
        switch (damage) {
            case Damage::Cut:
                bytes = original.substr(0, original.size() / 2);
                break;
            case Damage::Changed:
                bytes = original;
                for (size_t i = family.changed_at; i < family.changed_at + 16 && i < bytes.size(); ++i)
                    bytes[i] = char(bytes[i] ^ 0x5A);
                break;
            case Damage::Huge:
                bytes = family.huge(original);
                break;
            case Damage::Empty:
                break;
            case Damage::Folder:
                fs::create_directories(at / "inside");
                return;
            case Damage::LinkLoop:
                fs::create_symlink(at.filename(), at);
                return;
            case Damage::LinkToNothing:
                fs::create_symlink("nothing_here.bin", at);
                return;
        }
        if (damage != Damage::Empty) ASSERT_NE(bytes, original);
        Write(family.file, bytes);
    }
};

TEST_P(DamagedGameFiles, TheLoaderGoesOnAndOneWarningNamesTheFile) {
    const Case& c = GetParam();
    Damage(*c.family, c.damage);
    test::LogCapture log;
    std::string guest_path = c.family->file;
    std::replace(guest_path.begin(), guest_path.end(), '/', '\\');
    for (int use = 0; use < 2; ++use) c.family->load(guest(), GuestPtr<char>(GuestText(guest_path)));

    // Lines a player sees (info and above) that name the file: one, and a warning.
    std::vector<std::string> naming;
    bool below_warning = false;
    for (const test::CapturedLine& line : log.lines()) {
        if (line.level >= spdlog::level::info &&
            Lower(line.text).find(Lower(c.family->file)) != std::string::npos) {
            naming.push_back(line.text);
            below_warning |= line.level < spdlog::level::warn;
        }
    }
    // The table of the run: family, damage, and the line (or lines) that named the file.
    std::printf("| %s | %s | %zu | %s |\n", c.family->name, DamageName(c.damage), naming.size(),
                naming.empty() ? "" : naming.front().c_str());
    EXPECT_EQ(naming.size(), 1u);
    EXPECT_FALSE(below_warning);
}

INSTANTIATE_TEST_SUITE_P(Families, DamagedGameFiles, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
