// Binding a scene's elements by identifier and playing animations by frame
// name, over a scene file of the UI framework.

#include "generated/default/ui/named_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/ui_input_data.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;

// The walk visits: dup(1), panel, panel/dup(2), panel/inner, panel/inner/deep, title.
const char* kNamedScene =
    "TestScene named\n"
    "  Text dup\n"
    "  Element panel\n"
    "    Text dup\n"
    "    Element inner\n"
    "      Text deep\n"
    "  Text title\n";

// Opens the nested scene above and keeps the handles the binding tests compare with. Both elements
// called dup are held apart, because which of them gets bound tells how far the walk went.
class NamedElements : public test::XuiFixture {
  protected:
    NamedElements() {
        WriteGameFile("named.scn", kNamedScene);
        scene_ = OpenScene("named.scn");
        panel_ = Element(scene_, "panel");
        deep_ = Element(scene_, "deep");
        title_ = Element(scene_, "title");
        // The two share an identifier, so a lookup by name could not tell them apart; they are
        // taken by position as the first child of their parent.
        first_dup_ = xui::Children(scene_).at(0);
        second_dup_ = xui::Children(panel_).at(0);
    }

    // A binding table over `identifiers`, its targets preset to `preset`.
    GuestPtr<NamedElementEntry> Table(const std::vector<std::u16string>& identifiers, uint32_t preset = 0) {
        // A row is 8 bytes, a target address and an identifier address. The extra 8 bytes keep the
        // allocation non-empty even for an empty list.
        auto table = GuestPtr<NamedElementEntry>(Alloc(uint32_t(8 * identifiers.size() + 8)));
        for (size_t i = 0; i < identifiers.size(); ++i) {
            // Every row gets a cell of its own, so rows with the same identifier can be checked
            // separately. A non-zero preset shows whether binding wrote to the cell at all.
            const uint32_t target = Alloc(4);
            Store32(target, preset);
            table[uint32_t(i)].target = target;
            table[uint32_t(i)].identifier = GuestWideText(identifiers[i]);
        }
        return table;
    }
    static std::vector<uint32_t> Bound(GuestPtr<NamedElementEntry> table, size_t n) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < n; ++i) out.push_back(Load32(table[uint32_t(i)].target));
        return out;
    }
    // Wide reports go out as a header and the message: count the messages naming `identifier`.
    size_t MissingReportsFor(const std::string& identifier) const {
        size_t n = 0;
        for (const auto& r : reports()) {
            // The comparison counts as 0 or 1. Searching for the identifier together with the ": "
            // in front of it avoids counting a message that merely contains the word elsewhere.
            n += r.kind == ReportKind::AssertMsgWide && r.text.find(": " + identifier) != std::string::npos;
        }
        return n;
    }
    size_t ReportsOf(ReportKind kind) const {
        size_t n = 0;
        for (const auto& r : reports()) n += r.kind == kind ? 1 : 0;
        return n;
    }

    uint32_t scene_ = 0, panel_ = 0, deep_ = 0, title_ = 0, first_dup_ = 0, second_dup_ = 0;
};

TEST_F(NamedElements, BindingFollowsTheWalkAndItsFlags) {
    // The repeated "title" checks that one element fills every row naming it. "deep" exists only
    // below the direct children, so it is found or reported depending on the recurse flag.
    const std::vector<std::u16string> ids = {u"dup", u"deep", u"title", u"missing", u"title"};
    const struct {
        const char* what;
        uint8_t recurse;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"recursive: the dup met last wins, both title rows bind",
         1,
         {second_dup_, deep_, title_, 0, title_}},
        {"direct children only", 0, {first_dup_, 0, title_, 0, title_}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearReports();
        // With the preset 0x1234, a 0 in the expected lists means that binding cleared the target
        // and did not just leave it alone.
        auto table = Table(ids, 0x1234);
        BindNamedElements(guest(), scene_, table, int32_t(ids.size()), 1, c.recurse);
        EXPECT_EQ(Bound(table, ids.size()), c.expected);
        EXPECT_EQ(MissingReportsFor("missing"), 1u);
        EXPECT_EQ(MissingReportsFor("deep"), c.recurse ? 0u : 1u);
        EXPECT_EQ(MissingReportsFor("title"), 0u);
    }
}

// Clearing the target of a missing element does not depend on the report flag; the flag decides
// only whether the miss is reported.
TEST_F(NamedElements, WithoutTheReportFlagMissingElementsStayZeroSilently) {
    auto table = Table({u"missing", u"panel"}, 0x1234);
    BindNamedElements(guest(), scene_, table, 2, 0, 1);
    EXPECT_EQ(Bound(table, 2), (std::vector<uint32_t>{0, panel_}));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(NamedElements, AnIdentifierThatCannotBeReadIsReportedAndTheWalkGoesOn) {
    // The direct children's identifiers are read once with the heap present;
    // without it, the deeper ones cannot be handed out.
    auto warm = Table({u"title"});
    BindNamedElements(guest(), scene_, warm, 1, 0, 0);
    ClearReports();

    auto table = Table({u"deep", u"title"});
    // From here until the heap is back, reading an identifier for the first time fails. The three
    // direct children were read in the warm-up and can still be matched, so title is bound
    // although it comes after the failures.
    crt::InstallHeap(nullptr);
    BindNamedElements(guest(), scene_, table, 2, 0, 1);
    crt::InstallHeap(&heap());
    EXPECT_EQ(Bound(table, 2), (std::vector<uint32_t>{0, title_})) << "title after the unreadable ones";
    // These reports appear although the call passed 0 for the report flag, so that flag does not
    // silence failed reads.
    EXPECT_EQ(ReportsOf(ReportKind::AssertMsgValue), 3u) << "panel/dup, inner and deep";
}

// No warm-up is done here, so all six reads fail and each visited element leaves one report. The
// target keeps 0x1234, since with a count of 0 its row is not even cleared.
TEST_F(NamedElements, CountZeroWalksButBindsAndReportsNothing) {
    auto table = Table({u"title"}, 0x1234);
    crt::InstallHeap(nullptr);  // every identifier read fails, so the walk shows in the reports
    BindNamedElements(guest(), scene_, table, 0, 1, 1);
    crt::InstallHeap(&heap());
    EXPECT_EQ(Bound(table, 1), std::vector<uint32_t>{0x1234});
    EXPECT_EQ(ReportsOf(ReportKind::AssertMsgWide), 0u);
    EXPECT_EQ(ReportsOf(ReportKind::AssertMsgValue), 6u) << "all six elements were visited";
}

// The end frame is looked up under the start name with "_end" added: intro runs from 10 to
// intro_end at 40. The name still has no such partner, so its start frame 50 is also its end.
TEST_F(NamedElements, AnimationsPlayFromTheNamedFrameToItsEndFrame) {
    WriteGameFile("anim.scn",
                  "TestScene anim timeline=100 frames=intro:10,intro_end:40,still:50\n"
                  "  Text child timeline=100\n");
    const uint32_t anim = OpenScene("anim.scn");
    // This element comes from the first scene, which defines no named frames, so the same name
    // finds nothing to play.
    const uint32_t plain = Element(scene_, "title");
    // In the recursive case the child defines no frames of its own, yet it is played with the
    // numbers found on its parent. The last three cases must leave the log empty, including the
    // one for element 0.
    const struct {
        const char* what;
        uint32_t element;
        std::u16string name;
        uint8_t recurse;
        std::vector<std::string> log;
    } cases[] = {
        {"to the end frame", anim, u"intro", 0, {"play anim 10 10 40"}},
        {"recursive", anim, u"intro", 1, {"play anim 10 10 40", "play child 10 10 40"}},
        {"no end frame: the start frame alone", anim, u"still", 0, {"play anim 50 50 50"}},
        {"a name the table lacks", anim, u"outro", 0, {}},
        {"an element without named frames", plain, u"intro", 0, {}},
        {"element 0", 0, u"intro", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xui::ClearLogs();
        PlayNamedAnimation(guest(), c.element, GuestWideText(c.name), c.recurse);
        EXPECT_EQ(xui::TimelineLog(), c.log);
    }
}

}  // namespace
