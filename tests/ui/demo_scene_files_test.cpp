// The demo folder's scene files against the title's own data: every scene
// file the title opens is there, and its root is a scene class the title
// registers (or the framework's plain scene), so no road ends on a scene the
// folder lacks.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "generated/default/title_data.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

std::string Narrow(std::u16string_view wide) { return std::string(wide.begin(), wide.end()); }

// The class of a scene file's root line (its first line that is no comment).
std::string RootClass(const std::string& file) {
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        return line.substr(0, line.find(' '));
    }
    return {};
}

TEST(DemoSceneFiles, EverySceneFileTheTitleOpensIsThereRootedInARegisteredSceneClass) {
    test::TempDir dir;
    demo_game::WriteDemoGame(dir.path());
    std::set<std::string> classes = {"Scene"};
    for (const title::TitleDatum* d : title::AllTitleData()) {
        if (d->kind == title::DataKind::WideText && d->role.starts_with("scenes: class name"))
            classes.insert(Narrow(d->wide));
    }
    ASSERT_GT(classes.size(), 30u);
    size_t files = 0;
    for (const title::TitleDatum* d : title::AllTitleData()) {
        if (d->kind != title::DataKind::WideText || !Narrow(d->wide).ends_with(".scn")) continue;
        const std::string name = Narrow(d->wide);
        // An ending the title puts on other names (the narrow display's) is no file.
        if (name.starts_with("_")) continue;
        ++files;
        const std::string text = test::TempDir::Read(dir / ("ui/" + name));
        EXPECT_FALSE(text.empty()) << name << " (" << d->role << ") is not in the demo folder";
        EXPECT_EQ(classes.count(RootClass(text)), 1u) << name << " is rooted in " << RootClass(text);
    }
    EXPECT_GT(files, 20u);
}

}  // namespace
