// The leaderboard result lists: the texts they answer from the reader's rows
// and the placeholders while a row is missing, the team text, the count
// query, and the announcement of the items when the row count changes.

#include "generated/default/menus/leaderboard_lists.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/leaderboard_reader_fake.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using test::FakeLeaderboardReader;
using Lines = std::vector<std::string>;

// 256 + 5 = 261. The low byte is the team and the bits above it are the score, so the results list
// shows 1 and the full list shows 261.
constexpr uint32_t kTeamRating = (1 << 8) | 5;  // score 1, team 5

// The list messages each list sends itself, with their two first words.
Lines& ListMessages() {
    // A function-local static, because the recorder is a plain function without a fixture. Nothing
    // empties it between tests; the test that records clears it itself.
    static Lines lines;
    return lines;
}
// From a list object's address to the map function it had before Record replaced it; the recorder
// needs it to pass messages on.
std::map<uint32_t, uint32_t>& RealMaps() {
    static std::map<uint32_t, uint32_t> maps;
    return maps;
}

// Writes down the four message kinds that announce items, then passes every message to the list's
// own map, so the list behaves as it would without the recorder.
uint32_t RecordListMessage(Guest& g, uint32_t object, uint32_t message) {
    GuestPtr<xui::UiMessage> m(message);
    const uint32_t id = m->id;
    if (id == xui::kMsgSelectRow || id == xui::kMsgScrollTo || id == xui::kMsgInsertItems ||
        id == xui::kMsgRemoveItems) {
        std::string line = std::to_string(id);
        // Insert and remove carry two words, the other two kinds one, which gives lines such as
        // \"2013 0 1\" and \"2011 1\".
        const uint32_t words = id == xui::kMsgInsertItems || id == xui::kMsgRemoveItems ? 2 : 1;
        for (uint32_t i = 0; i < words; ++i) line += " " + std::to_string(Load32(m->data + 4 * i));
        ListMessages().push_back(line);
    }
    // Record must have stored the object first; for an unknown object operator[] would insert a
    // zero address and that would be called.
    return CallGuest<uint32_t>(g, RealMaps()[object], object, message);
}
TITLE_FUNCTION_SYNTHETIC(RecordListMessage);

// One scene holds both lists over the same fake reader, so a test can put the same question to
// each and compare. Query sends a text request through the framework and turns the answer or the
// failure code into a string; Record reroutes a list's messages for the announcement test. Tests
// change the reader's rows, pending state or existence and ask again without reopening the scene.
class LeaderboardListsTest : public test::SceneKit {
  protected:
    LeaderboardListsTest() {
        WriteStringTable({{"LB_LOADING", "Loading"}});
        reader_ = std::make_unique<FakeLeaderboardReader>(guest());
        WriteScene("lists.scn",
                   "Scene lists rect=0,0,640,480\n"
                   "  MenuScene31 results rect=0,0,300,200 items=\"a\",\"b\",\"c\"\n"
                   "  MenuScene19 full rect=300,0,300,200 items=\"a\",\"b\",\"c\"\n");
        scene_ = Open("lists.scn");
        EXPECT_NE(scene_, 0u);
        results_ = Element(scene_, "results");
        full_ = Element(scene_, "full");
        // Entry 5 is the team that kTeamRating names in its low byte; its short name \"HW\" is the
        // text expected for such a row.
        GuestPtr<RosterTeam> team = New<RosterTeam>();
        team->short_name[0] = u'H';
        team->short_name[1] = u'W';
        Store32(kGroupRecordTable + 4 * 5, team.address());
        ClearReports();
    }
    // Releases the reader before SceneKit is torn down. Tests that have already dropped it lose
    // nothing, as resetting an empty pointer does nothing.
    ~LeaderboardListsTest() override { reader_.reset(); }

    // The text a list answers for (item, column) with message `id`, or the
    // failure code as "error <hex>"; the handled word through `handled`.
    std::string Query(uint32_t list, uint32_t id, int32_t item, uint32_t column,
                      uint32_t* handled = nullptr) {
        uint32_t h = 0;
        // Five words serve both requests: the item in word 0, the column in word 1, and the
        // answered text address in word 3 for kMsgItemText or word 4 for kMsgItemText2.
        const uint32_t words = 5;
        const uint32_t block = Alloc(4 * words);
        // Zeroed so that a request nobody answers leaves a null text address and reads as
        // \"(none)\".
        for (uint32_t i = 0; i < words; ++i) Store32(block + 4 * i, 0);
        Store32(block, uint32_t(item));
        Store32(block + 4, column);
        const uint32_t message = Alloc(sizeof(xui::UiMessage));
        GuestPtr<xui::UiMessage> m(message);
        m->size = 20;
        m->id = id;
        m->handled = 0;
        m->data_size = 4 * words;
        m->data = block;
        const uint32_t status = xui::UiSendMessage(guest(), list, message);
        h = m->handled;
        // Copied out before the status is looked at, since some failing queries are expected to
        // have set it.
        if (handled) *handled = h;
        if (status != 0) {
            // \"error \" and eight hex digits take 14 characters and the terminator one more, so
            // 16 is enough.
            char hex[16];
            std::snprintf(hex, sizeof(hex), "error %08X", status);
            return hex;
        }
        const uint32_t text = Load32(block + (id == xui::kMsgItemText ? 12 : 16));
        return text ? tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(text, 64)) : "(none)";
    }
    std::string Text(uint32_t list, int32_t item, uint32_t column) {
        return Query(list, xui::kMsgItemText, item, column);
    }
    // Routes the list's messages through the recorder.
    void Record(uint32_t list) {
        // An object's first word points to a table whose first word is its map function. The real
        // function is saved, then the object gets a new table that starts with the recorder. Call
        // this once per list: a second call would save the recorder as the real map, and it would
        // then call itself without end.
        const uint32_t object = ObjectOf(list);
        RealMaps()[object] = Load32(Load32(object));
        const uint32_t table = Alloc(16);
        Store32(table, GuestAddressOf<&RecordListMessage>());
        Store32(object, table);
    }

    // Held by pointer so that a test can destroy the reader midway and see how the lists answer
    // without one.
    std::unique_ptr<FakeLeaderboardReader> reader_;
    uint32_t scene_ = 0;
    // The MenuScene31 list, which shows the score and answers the team text.
    uint32_t results_ = 0;
    // The MenuScene19 list, which shows the whole rating and leaves the team text unanswered.
    uint32_t full_ = 0;
};

TEST_F(LeaderboardListsTest, RowsAreShownByColumnWithTheScoreOrTheWholeRating) {
    reader_->SetRows({{11, 1, 0x7300, "Ace"}, {12, 2, kTeamRating, "Bee"}});
    struct Case {
        uint32_t list;
        int32_t item;
        uint32_t column;
        std::string text;
    };
    // 0x7300 is 29440; shifted right by 8 it is 0x73, or 115. Item 2 lies past the two rows and
    // item -1 before them, so both get the placeholders: \"Loading\" in column 1 and \"-\" in the
    // others.
    const Case cases[] = {
        {results_, 1, 0, "2"}, {results_, 1, 1, "Bee"},     {results_, 1, 2, "1"}, {results_, 0, 2, "115"},
        {full_, 1, 0, "2"},    {full_, 1, 1, "Bee"},        {full_, 1, 2, "261"},  {full_, 0, 2, "29440"},
        {results_, 2, 0, "-"}, {results_, 2, 1, "Loading"}, {full_, -1, 2, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list == full_) + " " + std::to_string(c.item) + " " +
                     std::to_string(c.column));
        EXPECT_EQ(Text(c.list, c.item, c.column), c.text);
    }
    // A negative rating keeps its sign through the shift.
    reader_->SetRows({{11, 1, -(int64_t(3) << 8) | 5, "Ace"}});
    EXPECT_EQ(Text(results_, 0, 2), "-3");
}

// Row 0 is present throughout, so the placeholders come from the pending read and not from a
// missing row. A placeholder still counts as an answer, hence handled is 1.
TEST_F(LeaderboardListsTest, WhileAReadIsPendingEveryColumnIsItsPlaceholder) {
    reader_->SetRows({{11, 1, kTeamRating, "Ace"}});
    reader_->SetReadPending(true);
    for (uint32_t list : {results_, full_}) {
        uint32_t handled = 0;
        EXPECT_EQ(Query(list, xui::kMsgItemText, 0, 1, &handled), "Loading");
        EXPECT_EQ(handled, 1u);
        EXPECT_EQ(Text(list, 0, 0), "-");
        EXPECT_EQ(Text(list, 0, 2), "-");
    }
    EXPECT_EQ(Query(results_, xui::kMsgItemText2, 0, 0), "-");
    EXPECT_TRUE(FakeLeaderboardReader::Calls().empty()) << "a page was asked for during a read";
    // With the reader gone the same placeholder is answered.
    reader_.reset();
    EXPECT_EQ(Text(results_, 0, 0), "-");
}

TEST_F(LeaderboardListsTest, AMissingRowAsksTheReaderForItsPage) {
    // One row is loaded although the count is 250, so item 230 is a valid place whose row is
    // missing.
    reader_->SetRows({{11, 1, kTeamRating, "Ace"}}, 0, 250);
    EXPECT_EQ(Text(results_, 230, 0), "-");
    ASSERT_FALSE(FakeLeaderboardReader::Calls().empty());
    // Item 230, counted from 0, belongs to the page that starts at row 201, counted from 1.
    EXPECT_EQ(FakeLeaderboardReader::Calls()[0], "page 201");
}

TEST_F(LeaderboardListsTest, BadQueriesFailAndTheTextQuerySetsHandledFirst) {
    reader_->SetRows({{11, 1, kTeamRating, "Ace"}});
    struct Case {
        const char* name;
        uint32_t list;
        uint32_t id;
        uint32_t column;
        bool null_block;
        std::string answer;
        uint32_t handled;
        size_t reports;
    };
    // 80070057 is the standard invalid-argument code and 80004005 the general failure. A missing
    // block fails without a report, a bad column with one. The text query has set handled by then,
    // but the team query has not.
    const Case cases[] = {
        {"text, no block", results_, xui::kMsgItemText, 0, true, "error 80070057", 1, 0},
        {"full text, no block", full_, xui::kMsgItemText, 0, true, "error 80070057", 1, 0},
        {"text, column 3", results_, xui::kMsgItemText, 3, false, "error 80004005", 1, 1},
        {"full text, column 7", full_, xui::kMsgItemText, 7, false, "error 80004005", 1, 1},
        {"team, no block", results_, xui::kMsgItemText2, 0, true, "error 80070057", 0, 0},
        {"team, column 1", results_, xui::kMsgItemText2, 1, false, "error 80004005", 0, 1},
        {"team query to the full list", full_, xui::kMsgItemText2, 0, false, "(none)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        uint32_t handled = 0;
        std::string answer;
        if (c.null_block) {
            // Sent with no words, in place of Query, which would supply a block.
            const uint32_t status = Send(c.list, c.id, {}, &handled);
            char hex[24];
            std::snprintf(hex, sizeof(hex), "error %08X", status);
            answer = status ? hex : "0";
        } else {
            answer = Query(c.list, c.id, 0, c.column, &handled);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(reports().size(), c.reports);
    }
}

TEST_F(LeaderboardListsTest, TeamTextComesFromTheRowsTeamIdWhenTheTableHoldsIt) {
    struct Case {
        const char* name;
        int64_t rating;
        std::string text;
    };
    // The low byte alone picks the team: (9 << 8) | 6 asks for entry 6, which was not filled. 255
    // is the largest id that byte can hold. All four queries are handled, whether or not a team is
    // found.
    const Case cases[] = {
        {"team 5", kTeamRating, "HW"},
        {"an empty entry", (9 << 8) | 6, "-"},
        {"an id past the table", (9 << 8) | 32, "-"},
        {"the largest id", (9 << 8) | 255, "-"},
    };
    // Whatever lies past the table must not be taken for a team.
    Store32(kGroupRecordTable + 4 * kRosterTeamCount, Load32(kGroupRecordTable + 4 * 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader_->SetRows({{11, 1, c.rating, "Ace"}});
        uint32_t handled = 0;
        EXPECT_EQ(Query(results_, xui::kMsgItemText2, 0, 0, &handled), c.text);
        EXPECT_EQ(handled, 1u);
    }
}

// The 40 letters come back as 31, which is what a scratch of 32 characters holds beside its
// terminator. No rows are set yet, so column 1 answers the placeholder.
TEST_F(LeaderboardListsTest, LongTagsAndPlaceholdersAreCutToTheScratch) {
    WriteStringTable({{"LB_LOADING", std::string(40, 'w')}});
    EXPECT_EQ(Text(results_, 0, 1), std::string(31, 'w'));
    EXPECT_EQ(Text(full_, 0, 1), std::string(31, 'w'));

    // A tag that fills its 16 bytes with no terminator, followed by more text.
    reader_->SetRows({{11, 1, kTeamRating, std::string(16, 'T')}});
    GuestPtr<LeaderboardRow> row(GetLeaderboardRow(guest(), LeaderboardServicePtr(reader_->address()), 0));
    ASSERT_TRUE(row);
    // Fills the bytes from column_count on with 'x', so no stray zero can end the tag. Only a
    // limit of 16 characters gives the expected text.
    std::memset(reinterpret_cast<uint8_t*>(row.get()) + offsetof(LeaderboardRow, column_count), 'x', 40);
    EXPECT_EQ(Text(results_, 0, 1), std::string(16, 'T'));
}

TEST_F(LeaderboardListsTest, CountQueryOfKindZeroIsAnsweredWhileAReaderExists) {
    // The count is 42 although one row is loaded, so the answer has to be the reader's total.
    reader_->SetRows({{11, 1, kTeamRating, "Ace"}}, 0, 42);
    for (uint32_t list : {results_, full_}) {
        const uint32_t block = Alloc(8);
        struct Case {
            uint32_t kind;
            uint32_t handled;
            uint32_t count;
        };
        for (const Case& c : {Case{0, 1, 42}, Case{1, 0, 77}}) {
            SCOPED_TRACE(c.kind);
            Store32(block, c.kind);
            // 77 is a marker: if it is still there afterwards, the list did not write a count.
            Store32(block + 4, 77);
            const uint32_t message = Alloc(sizeof(xui::UiMessage));
            GuestPtr<xui::UiMessage> m(message);
            m->size = 20;
            m->id = xui::kMsgItemCount;
            m->handled = 0;
            m->data_size = 8;
            m->data = block;
            // To the object's map alone: the framework would answer what the list leaves.
            EXPECT_EQ(CallGuest<uint32_t>(guest(), Load32(Load32(ObjectOf(list))), ObjectOf(list), message),
                      0u);
            EXPECT_EQ(uint32_t(m->handled), c.handled);
            EXPECT_EQ(Load32(block + 4), c.count);
        }
    }
    // A count query without a block names no kind and is not answered.
    const uint32_t bare = Alloc(sizeof(xui::UiMessage));
    GuestPtr<xui::UiMessage> b(bare);
    b->size = 20;
    b->id = xui::kMsgItemCount;
    b->handled = 0;
    b->data_size = 0;
    b->data = 0;
    EXPECT_EQ(CallGuest<uint32_t>(guest(), Load32(Load32(ObjectOf(results_))), ObjectOf(results_), bare), 0u);
    EXPECT_EQ(uint32_t(b->handled), 0u);

    // Without a reader even kind 0 goes unanswered, so handled stays 0 and the marker stays in
    // place.
    reader_.reset();
    const uint32_t message = Alloc(sizeof(xui::UiMessage));
    const uint32_t block = Alloc(8);
    Store32(block, 0);
    Store32(block + 4, 77);
    GuestPtr<xui::UiMessage> m(message);
    m->size = 20;
    m->id = xui::kMsgItemCount;
    m->handled = 0;
    m->data_size = 8;
    m->data = block;
    CallGuest<uint32_t>(guest(), Load32(Load32(ObjectOf(results_))), ObjectOf(results_), message);
    EXPECT_EQ(uint32_t(m->handled), 0u);
    EXPECT_EQ(Load32(block + 4), 77u);
}

TEST_F(LeaderboardListsTest, ItemsAreAnnouncedOnceForEachNewRowCountInEachListsOrder) {
    Record(results_);
    Record(full_);
    reader_->SetRows({{11, 1, kTeamRating, "Ace"}, {12, 2, kTeamRating, "Bee"}}, 1);
    reader_->SetReadPending(true);
    // The render message is where a list compares the row count. A read is pending, so nothing may
    // be announced, and the first render after it must still announce the two rows.
    Send(results_, xui::kMsgRender, {0, 0, 0, 0, 0});
    Send(full_, xui::kMsgRender, {0, 0, 0, 0, 0});
    EXPECT_TRUE(ListMessages().empty()) << "announced during a read";
    reader_->SetReadPending(false);

    // Two rounds but only one set of messages per list: the second render finds the count
    // unchanged and stays silent.
    for (int tick = 0; tick < 2; ++tick) {
        Send(results_, xui::kMsgRender, {0, 0, 0, 0, 0});
        Send(full_, xui::kMsgRender, {0, 0, 0, 0, 0});
    }
    // Both lists send 2013 and 2014 first; after that MenuScene31 sends 2011 before 2008 and
    // MenuScene19 the other way round.
    EXPECT_EQ(ListMessages(), (Lines{"2013 0 1", "2014 0 1", "2011 1", "2008 1",     // MenuScene31
                                     "2013 0 1", "2014 0 1", "2008 1", "2011 1"}));  // MenuScene19
    EXPECT_EQ(int32_t(GuestPtr<LeaderboardListObject>(ObjectOf(results_))->row_count_shown), 2);

    ListMessages().clear();
    // Going from 2 rows to 1 is a change as well, so the one list that is rendered sends its four
    // messages again.
    reader_->SetRowCount(1);
    Send(results_, xui::kMsgRender, {0, 0, 0, 0, 0});
    EXPECT_EQ(ListMessages().size(), 4u);
}

}  // namespace
