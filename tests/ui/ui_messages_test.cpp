/*
 * Checks the UI message records and the functions that send them, using a list class whose
 * procedure the tests script. A test stores an answer under a message id in MessagesScript() and
 * calls a sender. The framework delivers the record to MessagesScriptedProcedure, which saves a
 * copy in MessagesArrivals(), writes the answer's words into the block and returns its status. The
 * test then compares what arrived with what the sender made of the answer. Both containers outlive
 * a test, so the fixture empties them before creating its element.
 */
#include "generated/default/ui/ui_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "generated/default/scenes/scene_messages.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;

// What one message looked like when it reached the scripted element.
struct MessagesArrival {
    uint32_t element;
    std::vector<uint32_t> record;  // the five words of the record
    // Copied before the answer is written, so it shows what the sender put there.
    std::vector<uint32_t> block;   // the block's words
};

// How the scripted element answers one message id.
struct MessagesAnswer {
    // The defaults let a case give just what matters: {kFailed} is a failing status with no words
    // written, and {} means success. Unless told otherwise, an answer marks the message handled.
    MessagesAnswer(uint32_t status = 0, std::map<uint32_t, uint32_t> words = {}, bool handled = true)
        : status(status), words(std::move(words)), handled(handled) {}
    uint32_t status;
    std::map<uint32_t, uint32_t> words;  // block word index -> value
    bool handled;                        // false: the framework's own behaviour runs too
};

// The scripted procedure is a free function that gets no fixture pointer, so the arrivals and the
// script are reached through these two functions.
std::vector<MessagesArrival>& MessagesArrivals() {
    static std::vector<MessagesArrival> arrivals;
    return arrivals;
}
std::map<uint32_t, MessagesAnswer>& MessagesScript() {
    static std::map<uint32_t, MessagesAnswer> script;
    return script;
}

// The order matters: the record and block are saved first, then the answer is written over the
// block the sender will read back.
uint32_t MessagesScriptedProcedure(Guest&, uint32_t element, uint32_t message, uint32_t) {
    GuestPtr<UiMessage> m(message);
    MessagesArrival arrival{element, {}, {}};
    // The words are size, id, handled flag, block size in bytes and block address, at offsets 0,
    // 4, 8, 12 and 16.
    for (uint32_t i = 0; i < 5; ++i) arrival.record.push_back(Load32(message + 4 * i));
    // A message without a block leaves the list empty. The block size is in bytes, so 8 gives two
    // words.
    for (uint32_t i = 0; m->data && i < m->data_size / 4; ++i)
        arrival.block.push_back(Load32(m->data + 4 * i));
    MessagesArrivals().push_back(arrival);
    auto answer = MessagesScript().find(m->id);
    // With no script for the id, the handled flag stays clear and the framework's own behaviour
    // follows.
    if (answer == MessagesScript().end()) return 0;
    // A scripted index has to lie inside the sender's block, as it is not compared with data_size
    // here.
    for (auto [index, value] : answer->second.words) Store32(m->data + 4 * index, value);
    if (answer->second.handled) m->handled = 1;
    return answer->second.status;
}
// Gives the host function a guest address, which the class record below needs for its procedure
// field.
TITLE_FUNCTION_SYNTHETIC(MessagesScriptedProcedure);

// The top bit is set, so it is negative, and thus a failure, when read as a signed status.
constexpr uint32_t kFailed = 0x80004005;

class UiMessagesTest : public test::XuiFixture {
  protected:
    // Registers ScriptedList on top of List, then creates the element that the tests send to.
    // Deriving from List matters when an answer leaves a message unhandled: the real list
    // behaviour then runs. EXPECT is used because ASSERT returns from the function, which a
    // constructor does not allow.
    UiMessagesTest() {
        MessagesArrivals().clear();
        MessagesScript().clear();
        auto record = New<xui::UiClassRecord>();
        record->class_name = GuestWideText(u"ScriptedList");
        record->base_name = GuestWideText(u"List");
        record->procedure = GuestAddressOf<&MessagesScriptedProcedure>();
        EXPECT_EQ(xui::UiRegisterClass(record.address(), Alloc(4)), 0u);
        const uint32_t out = Alloc(4);
        EXPECT_EQ(xui::UiCreateObject(guest(), GuestWideText(u"ScriptedList"), out), 0u);
        element_ = Load32(out);
    }

    // Word 1 of a record is its id, so this gives the ids in the order they arrived.
    std::vector<uint32_t> Ids() {
        std::vector<uint32_t> ids;
        for (const auto& a : MessagesArrivals()) ids.push_back(a.record[1]);
        return ids;
    }

    uint32_t element_ = 0;
};

TEST_F(UiMessagesTest, InitAloneGivesAnEmptyRecordWithNoBlock) {
    const uint32_t message = Alloc(20);
    // The filler makes the zeros below meaningful: a field that init skipped would still read
    // 0xEEEEEEEE.
    std::memset(GuestToHost(message), 0xEE, 20);
    UiMessageInit(guest(), message, 2012);
    GuestPtr<UiMessage> m(message);
    EXPECT_EQ(m->size, 20u);
    EXPECT_EQ(m->id, 2012u);
    EXPECT_EQ(m->handled, 0u);
    EXPECT_EQ(m->data_size, 0u);
    EXPECT_EQ(m->data, 0u);
}

// The caller supplies the memory for both record and block, and a builder fills them in. 2012
// takes one argument but has a two-word block, so its second word must be cleared, not left as it
// was.
TEST_F(UiMessagesTest, BuildersWriteTheRecordAndAZeroFilledBlockWithTheirArguments) {
    struct Case {
        const char* name;
        std::function<void(Guest&, uint32_t, uint32_t)> build;
        uint32_t id;
        std::vector<uint32_t> block;
    };
    const std::vector<Case> cases = {
        {"27", [](Guest& g, uint32_t m, uint32_t b) { InitMessage27(g, m, b); }, 27, {0}},
        {"2003", [](Guest& g, uint32_t m, uint32_t b) { InitMessage2003(g, m, b, 7); }, 2003, {7}},
        {"2008", [](Guest& g, uint32_t m, uint32_t b) { InitMessage2008(g, m, b, 9); }, 2008, {9}},
        {"2010", [](Guest& g, uint32_t m, uint32_t b) { InitMessage2010(g, m, b); }, 2010, {0}},
        {"2011",
         [](Guest& g, uint32_t m, uint32_t b) { InitMessage2011(g, m, b, 0xFFFFFFFF); },
         2011,
         {0xFFFFFFFF}},
        {"2012", [](Guest& g, uint32_t m, uint32_t b) { InitMessage2012(g, m, b, 3); }, 2012, {3, 0}},
        {"2013", [](Guest& g, uint32_t m, uint32_t b) { InitMessage2013(g, m, b, 4, 5); }, 2013, {4, 5}},
        {"2055", [](Guest& g, uint32_t m, uint32_t b) { InitMessage2055(g, m, b, 1); }, 2055, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is 16 bytes while the largest expected one is 8, which leaves filler behind it
        // to check.
        const uint32_t message = Alloc(20), block = Alloc(16);
        std::memset(GuestToHost(message), 0xEE, 20);
        std::memset(GuestToHost(block), 0xEE, 16);
        c.build(guest(), message, block);
        const uint32_t size = uint32_t(4 * c.block.size());
        EXPECT_EQ(Load32(message + 0), 20u);
        EXPECT_EQ(Load32(message + 4), c.id);
        EXPECT_EQ(Load32(message + 8), 0u);
        EXPECT_EQ(Load32(message + 12), size);
        EXPECT_EQ(Load32(message + 16), block);
        for (uint32_t i = 0; i < c.block.size(); ++i) EXPECT_EQ(Load32(block + 4 * i), c.block[i]) << i;
        // For a one-word block this is the word at offset 4, for a two-word block the one at
        // offset 8.
        EXPECT_EQ(Load32(block + size), 0xEEEEEEEEu) << "nothing past the block";
    }
}

// The senders treat the answer differently. 27 returns word 0 and 2009 word 1 even when the status
// is a failure; 2010 turns a failure into -1; 2012 returns word 1, or 0 if the send failed or the
// word is negative. 2003, 2008, 2011, 2013, 2014, 2016, 2018 and 2055 pass the status straight
// back.
TEST_F(UiMessagesTest, SendersDeliverTheirBlockAndReadTheAnswerByTheirRule) {
    struct Case {
        const char* name;
        std::function<uint32_t(Guest&, uint32_t)> send;
        uint32_t id;
        std::vector<uint32_t> arrived;  // the block as the element saw it
        MessagesAnswer answer;
        // Signed results are cast to unsigned, so -1 appears as 0xFFFFFFFF.
        uint32_t result;
    };
    // In 2016 the two arguments land in words 0 and 3 of a ten-word block, in 2018 in words 0 and
    // 4 of a seven-word one; word 2 is 1 in both. In the negative 2012 case, 0xFFFFFFFE is -2 and
    // so becomes 0.
    const std::vector<Case> cases = {
        {"27", [](Guest& g, uint32_t e) { return UiSendQuery27(g, e); }, 27, {0}, {0, {{0, 44}}}, 44},
        {"27 failed",
         [](Guest& g, uint32_t e) { return UiSendQuery27(g, e); },
         27,
         {0},
         {kFailed, {{0, 44}}},
         44},
        {"2007",
         [](Guest& g, uint32_t e) { return UiSendQueryValue(g, e, 0); },
         2007,
         {0, 0},
         {0, {{0, 6}, {1, 8}}},
         6},
        {"2010",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2010(g, e)); },
         2010,
         {0},
         {0, {{0, 12}}},
         12},
        {"2010 failed",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2010(g, e)); },
         2010,
         {0},
         {kFailed, {{0, 12}}},
         0xFFFFFFFF},
        {"2003",
         [](Guest& g, uint32_t e) { return UiSendQuery2003(g, e, 1); },
         2003,
         {1},
         {kFailed},
         kFailed},
        {"2008", [](Guest& g, uint32_t e) { return UiSendQuery2008(g, e, 2); }, 2008, {2}, {5}, 5},
        {"2011",
         [](Guest& g, uint32_t e) { return UiSendQuery2011(g, e, 3); },
         2011,
         {3},
         {kFailed},
         kFailed},
        {"2055", [](Guest& g, uint32_t e) { return UiGetChildMessage2055(g, e, 4); }, 2055, {4}, {0}, 0},
        {"2009",
         [](Guest& g, uint32_t e) { return UiSendQueryObject(g, e, 5); },
         2009,
         {5, 0},
         {kFailed, {{0, 1}, {1, 0x1234}}},
         0x1234},
        {"2012",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2012(g, e)); },
         2012,
         {0, 0},
         {0, {{0, 9}, {1, 7}}},
         7},
        {"2012 negative",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2012(g, e)); },
         2012,
         {0, 0},
         {0, {{1, 0xFFFFFFFE}}},
         0},
        {"2012 failed",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2012(g, e)); },
         2012,
         {0, 0},
         {kFailed, {{1, 7}}},
         0},
        {"2012 from 3",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2012NonNegative(g, e)); },
         2012,
         {3, 0},
         {0, {{1, 7}}},
         7},
        {"2012 from 3, negative",
         [](Guest& g, uint32_t e) { return uint32_t(UiSendQuery2012NonNegative(g, e)); },
         2012,
         {3, 0},
         {0, {{1, 0x80000000}}},
         0},
        {"2013",
         [](Guest& g, uint32_t e) { return UiSendQueryList(g, e, 6, 7); },
         2013,
         {6, 7},
         {kFailed},
         kFailed},
        {"2014", [](Guest& g, uint32_t e) { return UiSendMessage2014(g, e, 8, 9); }, 2014, {8, 9}, {3}, 3},
        {"2016",
         [](Guest& g, uint32_t e) { return UiSendToResolvedElement(g, e, 10, 11); },
         2016,
         {10, 0, 1, 11, 0, 0, 0, 0, 0, 0},
         {0},
         0},
        {"2018",
         [](Guest& g, uint32_t e) { return UiSendToResolvedElementText(g, e, 12, 13); },
         2018,
         {12, 0, 1, 0, 13, 0, 0},
         {kFailed},
         kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagesArrivals().clear();
        MessagesScript().clear();
        MessagesScript()[c.id] = c.answer;
        EXPECT_EQ(c.send(guest(), element_), c.result);
        // One send must give exactly one delivery, and the first arrival is read next, so an empty
        // list has to stop the test here.
        ASSERT_EQ(MessagesArrivals().size(), 1u);
        const MessagesArrival& a = MessagesArrivals()[0];
        EXPECT_EQ(a.element, element_);
        EXPECT_EQ(a.record[0], 20u);
        EXPECT_EQ(a.record[1], c.id);
        EXPECT_EQ(a.record[2], 0u) << "handled is clear on arrival";
        // The record counts bytes: the ten words of 2016 give 40.
        EXPECT_EQ(a.record[3], 4 * c.arrived.size());
        // The block belongs to the sender, so its address is not predictable, only that there is
        // one.
        EXPECT_NE(a.record[4], 0u);
        EXPECT_EQ(a.block, c.arrived);
    }
}

// Word 0 of the answer is the return value and word 1 goes through the pointer: 6 comes back and 8
// is stored. The word after it is a guard against a wider write. The sender table above covers the
// null pointer.
TEST_F(UiMessagesTest, QueryValueWritesTheSecondWordOnlyThroughAGivenPointer) {
    MessagesScript()[2007] = {0, {{0, 6}, {1, 8}}};
    const uint32_t out = Alloc(8);
    Store32(out, 0xAAAAAAAA);
    Store32(out + 4, 0xBBBBBBBB);
    EXPECT_EQ(UiSendQueryValue(guest(), element_, out), 6u);
    EXPECT_EQ(Load32(out), 8u);
    EXPECT_EQ(Load32(out + 4), 0xBBBBBBBBu);
}

TEST_F(UiMessagesTest, ResolvedSendsGoToTheElementTheHandleNamesAndNowhereForAStaleOne) {
    const uint32_t out = Alloc(4);
    // A second element, so that a delivery to the fixture's own would be noticed. The count of two
    // below also relies on creation itself not reaching the scripted procedure.
    ASSERT_EQ(xui::UiCreateObject(guest(), GuestWideText(u"ScriptedList"), out), 0u);
    const uint32_t other = Load32(out);
    MessagesScript()[2016] = {0};
    MessagesScript()[2018] = {0};
    EXPECT_EQ(UiSendToResolvedElement(guest(), other, 1, 2), 0u);
    EXPECT_EQ(UiSendToResolvedElementText(guest(), other, 1, 2), 0u);
    ASSERT_EQ(MessagesArrivals().size(), 2u);
    EXPECT_EQ(MessagesArrivals()[0].element, other);
    EXPECT_EQ(MessagesArrivals()[1].element, other);

    xui::UiDestroyObject(guest(), other);
    // Cleared after the destroy, so that just the two sends to the stale handle are judged. They
    // must report a negative status and deliver nothing.
    MessagesArrivals().clear();
    EXPECT_LT(int32_t(UiSendToResolvedElement(guest(), other, 1, 2)), 0);
    EXPECT_LT(int32_t(UiSendToResolvedElementText(guest(), other, 1, 2)), 0);
    EXPECT_TRUE(MessagesArrivals().empty());
}

TEST_F(UiMessagesTest, ScrollFollowsASelectionOnlyWhenItSucceededAndTheItemIsHidden) {
    // Three items: 0..2 are visible, 5 is not.
    MessagesScript()[2013] = {0, {}, false};
    // The answer leaves 2013 unhandled, so List itself takes first item 0 and count 3 and later
    // knows which items are visible.
    ASSERT_EQ(UiSendQueryList(guest(), element_, 0, 3), 0u);
    struct Case {
        const char* name;
        uint32_t item;
        uint32_t status_2008;
        std::vector<uint32_t> ids;
        uint32_t result;
    };
    // Item 1 is visible, so 2008 is enough. For item 5 a failing 2008 ends the sequence with its
    // status; a successful one is followed by 2011, whose status is returned.
    for (const Case& c : {Case{"visible", 1, 0, {2008}, 0}, Case{"2008 failed", 5, kFailed, {2008}, kFailed},
                          Case{"hidden", 5, 0, {2008, 2011}, 0x8000FFFF}}) {
        SCOPED_TRACE(c.name);
        MessagesArrivals().clear();
        MessagesScript()[2008] = {c.status_2008};
        // A different failure code from kFailed, so that the result tells which of the two
        // messages it came from.
        MessagesScript()[2011] = {0x8000FFFF};
        EXPECT_EQ(UiQuery2008Then2011(guest(), element_, c.item), c.result);
        EXPECT_EQ(Ids(), c.ids);
        // Both messages carry the item as their single block word.
        for (const auto& a : MessagesArrivals()) EXPECT_EQ(a.block, std::vector<uint32_t>{c.item});
    }
}

// Calling through the guest address must run the same sender and bring the scripted 17 back as a
// signed result.
TEST_F(UiMessagesTest, GuestCallersReachTheSenders) {
    MessagesScript()[2010] = {0, {{0, 17}}};
    EXPECT_EQ(CallGuest<int32_t>(guest(), GuestAddressOf<&UiSendQuery2010>(), element_), 17);
}

}  // namespace
