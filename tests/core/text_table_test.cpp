/*
 * Checks a key and value table filled from small XML documents, which come from files under the
 * "game" data root or straight from a string in guest memory. Each child element of the root makes
 * one entry, and a lookup gives the guest address of the value or 0. The table keeps its entries
 * from one load to the next, so a later document adds keys and replaces values. Further tests
 * cover stray text, overlong keys, a full table and a document that breaks off.
 */
#include "generated/default/core/text_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/title_function.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class TextTable : public test::GuestFixture {
  protected:
    TextTable() {
        // The process id and test name keep tests that run at the same time in separate
        // directories.
        root_ = std::filesystem::temp_directory_path() /
                ("kel_text_table_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_);
        xapi::SetDataRoot("game", root_);
    }
    ~TextTable() override {
        xapi::ClearDataRoots();
        std::error_code ec;
        // The error_code form does not throw when removal fails, which matters inside a
        // destructor.
        std::filesystem::remove_all(root_, ec);
    }

    void WriteFile(const std::string& name, const std::string& content) {
        std::ofstream(root_ / name, std::ios::binary) << content;
    }
    // `report` decides whether a file that can't be found is reported; the table is left alone
    // either way.
    void Load(const std::string& name, uint32_t report = 1) {
        LoadTextTable(guest(), GuestPtr<char>(GuestText(name)), report);
    }
    void Parse(const std::string& document) {
        ParseTextTable(guest(), GuestPtr<char>(GuestText(document)), uint32_t(document.size()));
    }

    // The value of a key, or "<null>".
    std::string Find(const std::string& key) {
        // Address 0 stands both for a key that isn't there and for an entry whose value is empty;
        // only Count() tells them apart.
        uint32_t v = FindTextTableString(guest(), GuestPtr<char>(GuestText(key)));
        return v ? tern::memory::ReadGuestString(v) : "<null>";
    }
    int32_t Count() { return int32_t(Load32(kTextTableCount)); }

    std::filesystem::path root_;
};

TEST_F(TextTable, LooksUpKeysOfAFile) {
    WriteFile("keys.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<keywords>\n"
              "  <a>first value</a>\n"
              "  <b>  second  </b>\n"
              "  <blank>   </blank>\n"
              "</keywords>\n");
    Load("keys.xml");
    // "blank" counts as an entry although looking it up gives null.
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Find("a"), "first value");
    EXPECT_EQ(Find("b"), "  second");    // leading whitespace kept, trailing dropped
    EXPECT_EQ(Find("blank"), "<null>");  // an entry with an empty value
    EXPECT_EQ(Find("c"), "<null>");
    EXPECT_EQ(Find("A"), "<null>");         // case-sensitive
    EXPECT_EQ(Find("keywords"), "<null>");  // the root makes no entry
    EXPECT_EQ(Find(""), "<null>");
    EXPECT_EQ(ReportCount(), 0u);

    // Reaches the lookup through its guest address, as guest code would, and must find the same
    // value.
    const uint32_t value = CallGuest<uint32_t>(guest(), 0x8211bc48, GuestPtr<char>(GuestText("a")));
    EXPECT_EQ(tern::memory::ReadGuestString(value), "first value");
}

TEST_F(TextTable, DuplicateKeysAndASecondFileReplaceValues) {
    WriteFile("one.xml", "<keywords><a>1</a><b>2</b><a>3</a></keywords>");
    WriteFile("two.xml", "<keywords><b>two</b><c>three</c></keywords>");
    Load("one.xml");
    // Three elements but two keys: the second <a> overwrites the first one's value.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Find("a"), "3");
    Load("two.xml");
    // Only "c" is new, so the count goes from 2 to 3. "a" is absent from the second file and keeps
    // its value.
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Find("a"), "3");
    EXPECT_EQ(Find("b"), "two");
    EXPECT_EQ(Find("c"), "three");
}

TEST_F(TextTable, MissingFileLeavesTheTableAndReportsOnRequest) {
    WriteFile("one.xml", "<keywords><a>1</a></keywords>");
    Load("one.xml");
    Load("absent.xml", 0);
    EXPECT_EQ(ReportCount(), 0u);
    Load("absent.xml", 1);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Find("a"), "1");
}

TEST_F(TextTable, TextAfterAChildReplacesItsValue) {
    // Text goes to the entry made last, even after that element has closed, so text belonging to
    // the root ends up in "a".
    Parse("<keywords><a>x</a>late text</keywords>");
    EXPECT_EQ(Find("a"), "late text");
}

TEST_F(TextTable, TextBeforeAnyEntryIsDropped) {
    // The same rule with no entry made yet: the text has nowhere to go.
    Parse("<keywords>orphan<a>x</a></keywords>");
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Find("a"), "x");
}

TEST_F(TextTable, AttributesAreReportedAndIgnored) {
    Parse("<keywords><a k=\"v\">x</a></keywords>");
    EXPECT_EQ(Find("a"), "x");
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(TextTable, LongKeysAreCutAndDoNotMatchAgain) {
    // A stored key holds at most 63 characters. The second element's 70 characters are compared
    // with the stored 63, don't match, and make a second entry with the same cut key. Each cut is
    // reported, and a lookup by the 63 characters finds the earlier entry.
    const std::string long_key(70, 'k');
    Parse("<keywords><" + long_key + ">one</" + long_key + "><" + long_key + ">two</" + long_key +
          "></keywords>");
    EXPECT_EQ(Count(), 2);  // the cut key does not match the long name again
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(Find(long_key), "<null>");
    EXPECT_EQ(Find(long_key.substr(0, 63)), "one");
}

TEST_F(TextTable, AFullTableKeepsItsEntriesAndDropsNewKeys) {
    std::string doc = "<keywords>";
    // Makes k0 to k257, two more than fit. k256 and k257 are dropped with one report each.
    for (int i = 0; i < 258; ++i)
        doc += "<k" + std::to_string(i) + ">v" + std::to_string(i) + "</k" + std::to_string(i) + ">";
    // An existing key can still get a new value when the table is full, since that needs no new
    // entry.
    doc += "<k5>again</k5></keywords>";
    Parse(doc);
    EXPECT_EQ(Count(), kTextTableCapacity);
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(Find("k255"), "v255");
    EXPECT_EQ(Find("k256"), "<null>");
    EXPECT_EQ(Find("k5"), "again");
    EXPECT_EQ(Find("k254"), "v254");  // the dropped keys' text went nowhere
}

TEST_F(TextTable, MalformedDocumentKeepsTheEntriesMadeBeforeTheError) {
    // Entries are made while parsing, not at the end, so even the element that never closes keeps
    // the text read so far.
    Parse("<keywords><a>1</a><b>2</b><c>unclosed");
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Find("b"), "2");
    EXPECT_EQ(Find("c"), "unclosed");
}

}  // namespace
