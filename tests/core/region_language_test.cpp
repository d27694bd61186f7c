/*
 * Checks how the console's region, locale and language become the title's own indices, and how a
 * file's presence is reported. Each table row sets the console values through xapi, calls the
 * query and compares the index. For the language, a language.txt in the game folder comes first,
 * and the console decides when that file is absent or matches no name. The fixture's destructor
 * resets the console settings, so they do not carry over to a later test.
 */
#include "generated/default/core/region_language.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/xapi/xapi_config.h"
#include "tests/core/zip_fixture.h"

namespace {

using namespace title;

class RegionLanguage : public test::GameFolderFixture {
  protected:
    ~RegionLanguage() override { xapi::ResetConsoleConfig(); }
};

TEST_F(RegionLanguage, RegionIndexFromRegionAndLocale) {
    // Region 0x201 gives 5, 4 or 1 for the locales 13, 27 and 1, while 0x101 gives 3 for both 0
    // and 13.
    struct {
        uint32_t region, locale, index;
    } cases[] = {
        {0x0FF, 0, 0},  {0x101, 0, 3},  {0x102, 0, 2},   {0x1FC, 0, 2},  {0x1FF, 0, 2},
        {0x201, 13, 5}, {0x201, 27, 4}, {0x201, 1, 1},   {0x2FE, 13, 5}, {0x2FF, 27, 4},
        {0x2FF, 0, 1},  {0x3FF, 0, 3},  {0x101, 13, 3},   // the locale counts only for 0x2xx
        {0x000, 0, 0},  {0x1FD, 13, 0}, {0xFFFF, 27, 0},  // codes outside the table
    };
    for (const auto& c : cases) {
        xapi::SetGameRegion(c.region);
        xapi::SetLocale(c.locale);
        EXPECT_EQ(QueryGameRegion(guest()), c.index)
            << std::hex << c.region << " locale " << std::dec << c.locale;
    }
}

TEST_F(RegionLanguage, LanguageFromOverrideFileOrConsole) {
    // Where an override matches, the console language has a different index, so the result tells
    // which source decided: "portuguese" gives 7, while console language 3 alone gives 4.
    struct {
        const char* override_text;  // null: no file
        uint32_t console;
        uint32_t index;
    } cases[] = {
        {nullptr, 1, 0},
        {nullptr, 2, 1},
        {nullptr, 3, 4},
        {nullptr, 4, 2},
        {nullptr, 5, 3},
        {nullptr, 6, 5},
        {nullptr, 7, 9},
        {nullptr, 8, 10},
        {nullptr, 9, 7},
        {nullptr, 10, 11},
        {nullptr, 11, 16},
        {nullptr, 12, 8},
        {nullptr, 0, 0},
        {nullptr, 13, 0},        // codes outside 1 to 12
        {"portuguese\n", 3, 7},  // name 7, then a line end
        {"ENGLISH", 2, 0},       // case does not count
        {"engl", 3, 4},          // a part of a name matches nothing
        {"", 3, 4},              // an empty text matches nothing
        {"dutchness", 1, 6},     // anything may follow the name
        {"polish", 1, 16},
        {"klingon", 11, 16},  // no match: the console decides
    };
    for (const auto& c : cases) {
        // A file left by the row before would decide this row too. Removing an absent file is not
        // an error.
        std::filesystem::remove(root() / "language.txt");
        // Null and empty text differ: the empty text still writes a file, one without content.
        if (c.override_text) WriteFile("language.txt", c.override_text);
        xapi::SetLanguage(c.console);
        EXPECT_EQ(GetTitleLanguage(guest()), c.index)
            << (c.override_text ? c.override_text : "<no file>") << " console " << c.console;
    }
    // The last row left its file behind. Without a file the reader returns a marker, not a
    // language index.
    std::filesystem::remove(root() / "language.txt");
    EXPECT_EQ(ReadLanguageOverride(guest()), kNoLanguageOverride);
}

TEST_F(RegionLanguage, FileExists) {
    WriteFile("data/there.bin", "x");
    EXPECT_EQ(FileExists(guest(), GuestPtr<char>(GuestText("data/there.bin"))), 1);
    // Absence is −2 and not 0, so the result cannot be used as a plain truth value.
    EXPECT_EQ(FileExists(guest(), GuestPtr<char>(GuestText("data/absent.bin"))), -2);
}

}  // namespace
