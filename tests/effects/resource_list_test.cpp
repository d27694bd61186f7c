#include "generated/default/effects/resource_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/effects/layout_fixture.h"

namespace {

using namespace title;
using test::FakeRegistration;
using Registrations = std::vector<FakeRegistration>;

class ResourceListTest : public test::LayoutFixture {
  protected:
    // Loads a list whose root holds `elements`, into an entry of the test.
    void LoadList(const std::string& elements) {
        const ResourceListEntryPtr entry(Alloc(sizeof(ResourceListEntry)));
        LoadResourceList(
            guest(), entry,
            GuestPtr<char>(WriteFile("<resources>\n" + elements + "</resources>\n", "ui/preload.xml")));
    }
};

TEST_F(ResourceListTest, EachElementRegistersItsPathOrSeriesUnderItsKind) {
    struct Case {
        const char* elements;
        Registrations expected;
        int reports;
    };
    const Case cases[] = {
        {"<image path=\"ui/a.png\"/>", {{1, "ui/a.png", 1}}, 0},
        {"<font path=\"ui/f.fnt\" keep=\"false\"/>", {{2, "ui/f.fnt", 0}}, 0},
        {"<model path=\"m/court\"/>", {{7, "m/court", 1}}, 0},
        {"<sound path=\"s/crowd.wav\"/>", {{4, "s/crowd.wav", 1}}, 0},
        {"<sound path=\"s/crowd.wav\" stream=\"true\"/>", {{5, "s/crowd.wav", 1}}, 0},
        {"<image path=\"p#3#.png\"/>", {{1, "p1.png", 1}, {1, "p2.png", 1}, {1, "p3.png", 1}}, 0},
        {"<image path=\"p#03#.png\"/>",
         {{1, "p0.png", 1}, {1, "p1.png", 1}, {1, "p2.png", 1}, {1, "p3.png", 1}},
         0},
        {"<image path=\"p#0#.png\"/>", {{1, "p0.png", 1}}, 0},
        {"<image path=\"p#-2#.png\"/>", {}, 0},
        // The path around the number is never read as a format.
        {"<image path=\"100%s_%n#2#.png\"/>", {{1, "100%s_%n1.png", 1}, {1, "100%s_%n2.png", 1}}, 0},
        // No second marker: reported, nothing registered.
        {"<image path=\"p#3.png\"/>", {}, 1},
        // An element with no path registers the empty path.
        {"<image keep=\"0\"/>", {{1, "", 0}}, 0},
        // An unknown element registers nothing; its attributes are dropped at the next element.
        {"<video path=\"v.bik\"/><image/>", {{1, "", 1}}, 1},
        // The root alone registers and reports nothing.
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        Registered().clear();
        ClearReports();
        LoadList(c.elements);
        EXPECT_EQ(Registered(), c.expected) << c.elements;
        EXPECT_EQ(int(ReportCount()), c.reports) << c.elements;
    }
}

TEST_F(ResourceListTest, ANestedElementWipesItsParentsEntry) {
    LoadList("<image path=\"outer.png\"><font path=\"inner.fnt\"/></image>\n");
    // The inner element registers itself; the outer one's path is gone by its end.
    EXPECT_EQ(Registered(), (Registrations{{2, "inner.fnt", 1}}));
}

TEST_F(ResourceListTest, AQuitRequestMidListStopsRegistration) {
    QuitAfter(2);
    LoadList("<image path=\"a.png\"/><image path=\"b.png\"/><image path=\"c.png\"/><image path=\"d#5#\"/>\n");
    EXPECT_EQ(Registered(), (Registrations{{1, "a.png", 1}, {1, "b.png", 1}}));
}

TEST_F(ResourceListTest, ALongerPathIsRefusedAndASeriesStopsAtTheRegistrysSize) {
    LoadList("<image path=\"" + std::string(256, 'x') + "\"/>\n<image path=\"" + std::string(255, 'y') +
             "\"/>\n");
    ASSERT_EQ(Registered().size(), 1u);
    EXPECT_EQ(Registered()[0].path, std::string(255, 'y'));
    EXPECT_EQ(CountReports(ReportKind::AssertMsg, "too long"), 1);

    Registered().clear();
    ClearReports();
    LoadList("<model path=\"m#99999#\"/>\n");
    ASSERT_EQ(Registered().size(), size_t(kResourceListSeriesLimit));
    EXPECT_EQ(Registered().back().path, "m2048");
    EXPECT_EQ(CountReports(ReportKind::AssertMsg, "2048"), 1);
}

TEST_F(ResourceListTest, AFileThatCannotBeLoadedRegistersNothing) {
    const ResourceListEntryPtr entry(Alloc(sizeof(ResourceListEntry)));
    LoadResourceList(guest(), entry, GuestPtr<char>(GuestText("ui\\absent.xml")));
    EXPECT_TRUE(Registered().empty());
    EXPECT_GE(CountReports(ReportKind::Assert), 1);
}

}  // namespace
