// The UI framework's text files of the demo folder (the front end's string
// table and the skin), damaged as a player's copy may be and read twice: the
// framework refuses the file or keeps what it could read, and exactly one
// warning names the file by its path in the game folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_state.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/file_damage.h"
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
        demo_game::WriteTypefaces(out);
        return made;
    }();
    static const fs::path path = dir->path();
    return path;
}

struct UiFile {
    const char* name;
    const char* file;
    // Where 16 changed bytes hurt: across the end of a text's first entry, or a font's table directory.
    std::function<size_t(const std::string&)> changed_at;
    std::function<void(Guest&, uint32_t wide_path, uint32_t out)> load;
};

const UiFile kFiles[] = {
    {"UI string table", "ui/frontend.str", [](const std::string& t) { return t.find("\"\n"); },
     [](Guest& g, uint32_t path, uint32_t out) {
         if (const uint32_t table = UiLoadStringTable(g, path, out)) UiReleaseStringTable(table);
     }},
    {"UI skin", "ui/skin.txt", [](const std::string& t) { return t.find('\n') + 1; },
     [](Guest& g, uint32_t path, uint32_t) { UiLoadVisuals(g, path, 0); }},
    // The typeface is registered by its locator and read when first drawn with.
    {"typeface (TrueType)", "ui/body.ttf", [](const std::string&) { return size_t(12); },
     [](Guest& g, uint32_t, uint32_t out) {
         static const std::u16string name = u"Body", locator = u"file://ui\\body.ttf";
         const uint32_t strings = out;  // two guest words: the descriptor
         const uint32_t wide = crt::Malloc(uint32_t(2 * (name.size() + locator.size() + 2)));
         tern::memory::WriteGuestWide(wide, name, name.size() + 1);
         tern::memory::WriteGuestWide(wide + uint32_t(2 * (name.size() + 1)), locator, locator.size() + 1);
         Store32(strings, wide);
         Store32(strings + 4, wide + uint32_t(2 * (name.size() + 1)));
         UiRegisterTypeface(strings, 1);
         title::xui::detail::ApiLock lock;
         title::xui::detail::DefaultTypeface(g);
     }},
};

struct Case {
    const UiFile* file;
    test::FileDamage damage;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const UiFile& f : kFiles) {
        for (test::FileDamage d : test::DamagesFor(test::DamageSpec{})) cases.push_back({&f, d});
    }
    return cases;
}

class DamagedUiFiles : public test::XuiFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedUiFiles, TheFrameworkGoesOnAndOneWarningNamesTheFile) {
    const Case& c = GetParam();
    const std::string original = test::TempDir::Read(DemoUiFiles() / c.file->file);
    ASSERT_FALSE(original.empty()) << "the writers make " << c.file->file;
    const test::DamageSpec spec{c.file->changed_at(original), nullptr};
    test::PutDamagedFile(dir_ / "game" / c.file->file, original, c.damage, spec);

    std::string guest_path = std::string("game:\\") + c.file->file;
    for (char& ch : guest_path) ch = ch == '/' ? '\\' : ch;
    test::LogCapture log;
    const uint32_t out = Alloc(8);
    for (int use = 0; use < 2; ++use)
        c.file->load(guest(), GuestWideText(std::u16string(guest_path.begin(), guest_path.end())), out);

    // Lines a player sees (info and above) that name the file: one, and a warning.
    bool below_warning = false;
    const std::vector<std::string> naming = test::LinesNaming(log, c.file->file, &below_warning);
    std::printf("| %s | %s | %zu | %s |\n", c.file->name, test::FileDamageName(c.damage), naming.size(),
                naming.empty() ? "" : naming.front().c_str());
    EXPECT_EQ(naming.size(), 1u);
    EXPECT_FALSE(below_warning);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedUiFiles, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return test::CaseName(std::string(info.param.file->name) + "_" +
                                                   test::FileDamageName(info.param.damage));
                         });

}  // namespace
