// The UI framework's text files of the demo folder (the front end's string
// table and the skin), damaged as a player's copy may be and read twice: the
// framework refuses the file or keeps what it could read, and exactly one
// warning names the file by its path in the game folder.

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generated/default/sdk/xui/xui_framework.h"
#include "tests/support/log_capture.h"
#include "tests/support/xui_fixture.h"
#include "tools/demo_game/demo_game.h"

namespace {

namespace fs = std::filesystem;
using namespace title;
using namespace title::xui;

const fs::path& DemoUiFiles() {
    static const std::unique_ptr<test::TempDir> dir = [] {
        auto made = std::make_unique<test::TempDir>();
        demo_game::DemoGameWriter out(made->path());
        demo_game::WriteUiFiles(out);
        return made;
    }();
    static const fs::path path = dir->path();
    return path;
}

enum class Damage { Cut, Changed, Empty, Folder, LinkLoop };

const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Cut:
            return "cut to half";
        case Damage::Changed:
            return "16 bytes changed";
        case Damage::Empty:
            return "emptied";
        case Damage::Folder:
            return "a folder";
        case Damage::LinkLoop:
            return "a link loop";
    }
    return "?";
}

struct UiFile {
    const char* name;
    const char* file;
    std::function<void(Guest&, uint32_t wide_path, uint32_t out)> load;
};

const UiFile kFiles[] = {
    {"UI string table", "ui/frontend.str",
     [](Guest& g, uint32_t path, uint32_t out) {
         if (const uint32_t table = UiLoadStringTable(g, path, out)) UiReleaseStringTable(table);
     }},
    {"UI skin", "ui/skin.txt", [](Guest& g, uint32_t path, uint32_t) { UiLoadVisuals(g, path, 0); }},
};

struct Case {
    const UiFile* file;
    Damage damage;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const UiFile& f : kFiles) {
        for (Damage d : {Damage::Cut, Damage::Changed, Damage::Empty, Damage::Folder, Damage::LinkLoop})
            cases.push_back({&f, d});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(info.param.file->name) + "_" + DamageName(info.param.damage);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class DamagedUiFiles : public test::XuiFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedUiFiles, TheFrameworkGoesOnAndOneWarningNamesTheFile) {
    const Case& c = GetParam();
    const std::string original = test::TempDir::Read(DemoUiFiles() / c.file->file);
    ASSERT_FALSE(original.empty()) << "the writers make " << c.file->file;
    const fs::path at = dir_ / "game" / c.file->file;
    fs::create_directories(at.parent_path());
    std::string bytes = original;
    switch (c.damage) {
        case Damage::Cut:
            bytes = original.substr(0, original.size() / 2);
            break;
        case Damage::Changed:
            // Inside the first entry, past the comment lines a file may begin with.
            for (size_t i = original.size() / 3; i < original.size() / 3 + 16; ++i)
                bytes[i] = char(bytes[i] ^ 0x5A);
            break;
        case Damage::Empty:
            bytes.clear();
            break;
        case Damage::Folder:
            fs::create_directories(at / "inside");
            break;
        case Damage::LinkLoop:
            fs::create_symlink(at.filename(), at);
            break;
    }
    if (c.damage != Damage::Folder && c.damage != Damage::LinkLoop) WriteGameFile(c.file->file, bytes);

    std::string guest_path = std::string("game:\\") + c.file->file;
    for (char& ch : guest_path) ch = ch == '/' ? '\\' : ch;
    test::LogCapture log;
    const uint32_t out = Alloc(4);
    for (int use = 0; use < 2; ++use)
        c.file->load(guest(), GuestWideText(std::u16string(guest_path.begin(), guest_path.end())), out);

    // Lines a player sees (info and above) that name the file: one, and a warning.
    std::vector<std::string> naming;
    bool below_warning = false;
    for (const test::CapturedLine& line : log.lines()) {
        if (line.level >= spdlog::level::info && line.text.find(c.file->file) != std::string::npos) {
            naming.push_back(line.text);
            below_warning |= line.level < spdlog::level::warn;
        }
    }
    std::printf("| %s | %s | %zu | %s |\n", c.file->name, DamageName(c.damage), naming.size(),
                naming.empty() ? "" : naming.front().c_str());
    EXPECT_EQ(naming.size(), 1u);
    EXPECT_FALSE(below_warning);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedUiFiles, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
