// Status, count and name-id texts of the menu scenes.

#include "generated/default/app/front_end_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_manager_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;

// Checks the menu texts for a status, a count and a name id by calling the lookups on guest memory
// and reading the results back. Status texts come from a string file written into a temporary
// folder mapped as the game root, and a new UI manager is made to load it. The destructor body
// drops the manager, the open files and the roots while folder_ still exists, because members are
// destroyed after that body.
class FrontEndTextsTest : public test::GuestFixture {
  protected:
    FrontEndTextsTest() { xapi::SetDataRoot("game", folder_.path()); }
    ~FrontEndTextsTest() override {
        DestroyUiManager(guest());
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }

    // The UI manager with a front-end string table of these lines.
    void UseStringTable(const std::string& lines) {
        // The old manager goes first, and the table name and file are in place before GetUiManager
        // is called, so the string table it holds comes from these lines.
        DestroyUiManager(guest());
        tern::memory::WriteGuestWide(ui_data::kFrontEndStringTableName, u"game:\\front.str", 32);
        folder_.Write("front.str", lines);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(GetUiManager(guest())->string_table, 0u);
    }

    test::TempDir folder_;
};

// Kinds 0 to 4 and 5 to 9 use the same five keys, so 6 reads the same text as 1. Any other kind
// tried here gives STATUS_UNKNOWN and one report.
TEST_F(FrontEndTextsTest, StatusKindsShareTheirKeyAndOthersFallBack) {
    UseStringTable(
        "STATUS_IDLE = \"Idle\"\nSTATUS_READY = \"Ready 100%s\"\nSTATUS_WAITING = \"Waiting\"\n"
        "STATUS_PLAYING = \"Playing\"\nSTATUS_DONE = \"Done\"\nSTATUS_UNKNOWN = \"Unknown\"\n");
    struct Case {
        uint32_t kind;
        std::u16string text;
        size_t reports;
    } cases[] = {
        {0, u"Idle", 0},    {5, u"Idle", 0},    {1, u"Ready 100%s", 0}, {6, u"Ready 100%s", 0},
        {2, u"Waiting", 0}, {7, u"Waiting", 0}, {3, u"Playing", 0},     {8, u"Playing", 0},
        {4, u"Done", 0},    {9, u"Done", 0},    {10, u"Unknown", 1},    {0xFFFFFFFF, u"Unknown", 1},
    };
    const uint32_t buffer = Alloc(64);
    for (const Case& c : cases) {
        ClearReports();
        FormatStatusText(guest(), c.kind, buffer, 32);
        EXPECT_EQ(tern::memory::ReadGuestWide(buffer), c.text) << c.kind;
        EXPECT_EQ(ReportCount(), c.reports) << c.kind;
    }
    // The localized text is copied, never formatted, and cut to the length.
    FormatStatusText(guest(), 1, buffer, 6);
    // A length of 6 counts the terminator, so five characters remain of "Ready 100%s".
    EXPECT_EQ(tern::memory::ReadGuestWide(buffer), u"Ready");
}

TEST_F(FrontEndTextsTest, AMissingStringGivesAnEmptyText) {
    UseStringTable("STATUS_IDLE = \"Idle\"\n");
    // The old text makes an untouched buffer distinguishable from one that was set to empty.
    const uint32_t buffer = GuestWideText(u"stale");
    FormatStatusText(guest(), 2, buffer, 6);
    EXPECT_EQ(tern::memory::ReadGuestWide(buffer), u"");
}

// The last value with its own text is 31. Both 32 and 0xFFFFFFFF, which is -1 when read as signed,
// give the dash.
TEST_F(FrontEndTextsTest, CountTextsComeFromTheTableOrTheDefault) {
    struct Case {
        uint32_t value;
        std::u16string text;
    } cases[] = {{0, u"0th"}, {1, u"1st"}, {21, u"21st"}, {31, u"31st"}, {32, u"-"}, {0xFFFFFFFF, u"-"}};
    const uint32_t buffer = Alloc(60);
    for (const Case& c : cases) {
        FormatCountText(guest(), c.value, buffer);
        EXPECT_EQ(tern::memory::ReadGuestWide(buffer), c.text) << c.value;
    }
}

// A different case, a shorter prefix, a longer name and an empty name all give -1, and none of
// these misses raises a report.
TEST_F(FrontEndTextsTest, NameIdsAreFoundByExactName) {
    struct Case {
        std::u16string name;
        int32_t id;
    } cases[] = {{u"ARC", 0},  {u"MAV", 12}, {u"VIP", 21},  {u"FAL", 31},
                 {u"fal", -1}, {u"FA", -1},  {u"FALL", -1}, {u"", -1}};
    for (const Case& c : cases) EXPECT_EQ(LookupNameId(guest(), GuestWideText(c.name)), c.id);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
