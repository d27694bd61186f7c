/*
 * Parses short program texts into node trees and checks each tree as a dumped string, together
 * with the number of reports raised on the way. Most tests go through the whole parser; others
 * call its steps alone, namely reading a literal, measuring a group, building a group node and
 * finding a keyword. Reports pile up in the fixture, so a test that counts them clears them before
 * the call it measures. Each parsed root is deleted by the test that asked for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/default/effects/effects_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/effects/expression_fixture.h"

namespace {

using namespace title;

class ExpressionParser : public test::ExpressionFixture {};

// In a dumped tree the outer brackets are the program's own sequence. A call shows its name, its
// slot number after # and its arguments; a construct shows kw with the keyword's number, or -1 for
// none, and then its two groups. Literals stand as they are, with text in quotes.
TEST_F(ExpressionParser, ProgramTextsGiveTheseTrees) {
    struct {
        std::string text;
        std::string tree;
        size_t reports;
    } cases[] = {
        {"", "[]", 0},
        {" \t\n ", "[]", 0},
        {"1, 2", "[1 2]", 0},
        {"1.5 -2,3", "[1.5 -2 3]", 0},
        {"\"rim\"", "[\"rim\"]", 0},
        {"\"a b\", \"\", 4", "[\"a b\" \"\" 4]", 0},
        {"add(1, 2)", "[add#0[1 2]]", 0},
        {"add \t(1, 2)", "[add#0[1 2]]", 0},  // blanks before the group are part of its range
        {"add(mul(2, 3), sub(4, 1))", "[add#0[mul#2[2 3] sub#1[4 1]]]", 0},
        {"one(); sub(1,2)", "[one#4[] sub#1[1 2]]", 0},
        {"one(),one();one()", "[one#4[] one#4[] one#4[]]", 0},
        {"eq(\"x\", result(halt()))", "[eq#17[\"x\" result#22[halt#23[]]]]", 0},
        // A name without a group takes the rest of the text, less its last character.
        {"add 1, 2", "[add#0[1]]", 0},
        {"sq 12", "[sq#9[1]]", 0},
        // Keyword constructs, found by prefix in table order.
        {"if(lt(1, 2))(3)", "[kw0[lt#19[1 2]][3]]", 0},
        {"if (1) (2) else()(3)", "[kw0[1][2] kw2[][3]]", 0},
        {"elif(0)(1)", "[kw1[0][1]]", 0},
        {"iffy(1)(2)", "[kw0[1][2]]", 0},
        {"elsewhere()(5)", "[kw2[][5]]", 0},
        {"loop(lt(1,2))(add(1, if(1)(2)))", "[kw3[lt#19[1 2]][add#0[1 kw0[1][2]]]]", 0},
        {"ext(1)(2)", "[kw4[1][2]]", 0},
        // A construct does not consume the comma after it: nothing starts there.
        {"if(1)(2), 3", "[kw0[1][2]]", 1},
        // Parentheses inside quotes count when a group is measured.
        {"eq(\"(\", 1)", "[eq#17[\"(\" 1]]", 1},
        {"eq(\")\", 1)", "[eq#17[\"\"] \", 1)\"]", 0},
        // Unknown names become keyword constructs without a keyword.
        {"nope(1)(2)", "[kw-1[1][2]]", 1},
        {"ADD(1, 2)", "[kw-1[1 2][]]", 2},  // letter case counts; no second group is empty
        {"ad(1)()", "[kw-1[1][]]", 1},
        // Characters that start no element end the sequence there.
        {"1 # 2", "[1]", 1},
        {"add(1, 2) )", "[add#0[1 2]]", 1},
        {"(1)", "[]", 1},
        {"2 (3) 4", "[2]", 1},
    };
    // A group runs to its matching parenthesis wherever that stands. In eq(")", 1) the quoted one
    // closes it after three characters, so the argument is a lone quote, read as empty text, and
    // the leftover ", 1) becomes a second, unterminated literal. ADD(1, 2) raises two reports: one
    // for the unknown name and one for the second group, whose range is empty. In ad(1)() that
    // group is written out, so only the name is reported.
    for (const auto& c : cases) {
        ClearReports();
        auto root = Parse(c.text);
        EXPECT_EQ(Dump(root.address()), c.tree) << c.text;
        EXPECT_EQ(ReportCount(), c.reports) << c.text;
        DeleteNode(guest(), root.address());
    }
}

TEST_F(ExpressionParser, ATextLiteralLivesInItsNodeWithoutItsClosingQuote) {
    auto root = Parse("\"rim shot\", 2");
    const GuestPtr<LiteralNode> literal(root->first.address());
    EXPECT_EQ(std::string(literal->text.text), "\"rim shot");
    // The opening quote counts and the closing one does not: 1 + 8 characters make 9.
    EXPECT_EQ(uint32_t(literal->text.length), 9u);
    // The value points into the node's own text, one character in to skip the opening quote, so it
    // is good only as long as the node lives.
    EXPECT_EQ(uint32_t(literal->base.value.text), literal.address() + offsetof(LiteralNode, text) + 1);
    EXPECT_EQ(tern::memory::ReadGuestString(literal->base.value.text), "rim shot");
    DeleteNode(guest(), root.address());
}

// The returned length is how much source the literal takes up. It is 4 for "ab" because both
// quotes count, and 2 for -3abc because the letters are no part of the number.
TEST_F(ExpressionParser, LiteralLengthsAndValues) {
    struct {
        std::string text;
        int32_t length;
        int32_t tag;
        float number;
        std::string value;
    } cases[] = {
        {"12.5, 3", 4, kValueNumber, 12.5f, ""},
        {"-3abc", 2, kValueNumber, -3.0f, ""},
        {"1.2.3", 5, kValueNumber, 1.2f, ""},  // the count and the number are found independently
        {"\"ab\" 1", 4, kValueText, 0, "ab\" 1"},
        {"\"ab", 3, kValueText, 0, "ab"},  // unterminated: ends with the text
        {"\"", 1, kValueText, 0, ""},
    };
    auto cell = New<ValueCell>();
    for (const auto& c : cases) {
        uint32_t text = GuestText(c.text);
        EXPECT_EQ(ParseLiteralValue(guest(), cell, GuestPtr<char>(text)), c.length) << c.text;
        EXPECT_EQ(int32_t(cell->tag), c.tag) << c.text;
        // Only the column that the tag selects is compared; the other one holds a filler.
        if (c.tag == kValueNumber) {
            EXPECT_EQ(float(cell->number), c.number) << c.text;
            EXPECT_EQ(uint32_t(cell->text), 0u);
        } else {
            // At this stage the value still points into the source text, which is not cut at the
            // closing quote. Reading "ab" 1 from there gives ab" 1, with length 4 as the only sign
            // of where the literal ends.
            EXPECT_EQ(tern::memory::ReadGuestString(cell->text), c.value) << c.text;
        }
    }
}

TEST_F(ExpressionParser, AnUnterminatedQuoteStopsAtTheEndOfTheProgram) {
    // What lies past the program's end must never be read as part of it.
    struct {
        // The explicit length keeps the zero byte and the ,7 behind it in the string; without it
        // the string would end at the zero. A scan that ran over the zero would show up as a 7 in
        // the tree.
        std::string text;
        std::string tree;
    } cases[] = {
        {std::string("\"abc\0,7", 7), "[\"abc\"]"},
        {std::string("\"\0,7", 4), "[\"\"]"},
        {std::string("add(\"x)\0,7", 10), "[add#0[\"x\"]]"},
    };
    for (const auto& c : cases) {
        auto root = Parse(c.text);
        EXPECT_EQ(Dump(root.address()), c.tree);
        DeleteNode(guest(), root.address());
    }
}

TEST_F(ExpressionParser, LongLiteralsAreCutTo255Characters) {
    ClearReports();
    auto root = Parse("\"" + std::string(300, 't') + "\"");
    // The limit of 255 includes the opening quote, which leaves 254 of the 300 letters. What was
    // cut off starts no second element.
    EXPECT_EQ(Dump(root.address()), "[\"" + std::string(254, 't') + "\"]");
    EXPECT_GE(ReportCount(), 1u);
    DeleteNode(guest(), root.address());
}

TEST_F(ExpressionParser, NamesLongerThanAnyFunctionNameFindNothing) {
    const std::string name31(31, 'f');
    // The added record follows the 24 built-ins, so it gets slot 24 and the tree shows #24.
    AddRecord(name31, ExpressionOneHandler(), 0, true, false);
    struct {
        std::string text;
        std::string tree;
        size_t reports;
    } cases[] = {
        {name31 + "()", "[" + name31 + "#24[]]", 0},
        {name31 + "g()", "[kw-1[][]]", 2},  // its first 31 characters are a function's name
        {std::string(300, 'x') + "(1)(2)", "[kw-1[1][2]]", 1},
        {"if" + std::string(300, 'x') + "(1)(2)", "[kw0[1][2]]", 0},  // keywords still match by prefix
    };
    for (const auto& c : cases) {
        ClearReports();
        auto root = Parse(c.text);
        EXPECT_EQ(Dump(root.address()), c.tree) << c.text.substr(0, 40);
        EXPECT_EQ(ReportCount(), c.reports) << c.text.substr(0, 40);
        DeleteNode(guest(), root.address());
    }
    ClearReports();
    // The test puts its own format in place of the message so that the name handed to it can be
    // read back from the report.
    tern::memory::WriteGuestString(effects_data::kUnknownNameMessage, "unknown <%s>", 64);
    auto root = Parse(std::string(300, 'x') + "()()");
    ASSERT_EQ(ReportCount(), 1u);
    // The newline is not in the format above; reporting adds it.
    EXPECT_EQ(reports()[0].text, "unknown <" + std::string(31, 'x') + ">\n")
        << "the message names the cut name";
    DeleteNode(guest(), root.address());
}

// Functions are looked up before keywords. As a function, if takes a single group, so one() is the
// next element and not the second group of a construct.
TEST_F(ExpressionParser, AFunctionNameShadowsAKeyword) {
    AddRecord("if", ExpressionOneHandler(), 0, true, false);
    auto root = Parse("if(1) one()");
    EXPECT_EQ(Dump(root.address()), "[if#24[1] one#4[]]");
    DeleteNode(guest(), root.address());
}

// The length covers leading blanks and both parentheses: two blanks and the seven characters of
// (a(b)c) make 9. Text with no parenthesis counts to its end, which is how a name without a group
// comes to take all that follows it.
TEST_F(ExpressionParser, MeasuredGroups) {
    struct {
        std::string text;
        int32_t length;
        size_t reports;
    } cases[] = {
        {"(1, 2) 3", 6, 0}, {"  (a(b)c) d", 9, 0}, {"1, 2", 4, 0},      {"", 0, 0},
        {"((1)", 4, 1},     {"1)", 2, 1},          {"(\")\") x", 3, 0},  // a parenthesis in quotes counts
    };
    for (const auto& c : cases) {
        ClearReports();
        EXPECT_EQ(MeasureGroup(guest(), GuestPtr<char>(GuestText(c.text))), c.length) << c.text;
        EXPECT_EQ(ReportCount(), c.reports) << c.text;
    }
}

TEST_F(ExpressionParser, AnEmptyRangeIsAnEmptyGroupAndWritesNothing) {
    for (std::string text : {"", "   "}) {
        ClearReports();
        // The byte before the range belongs to someone else.
        const uint32_t block = GuestText("#" + text);
        const uint32_t range = block + 1;
        auto group = CreateGroupNode(guest(), GuestPtr<char>(range), int32_t(text.size()), table_);
        EXPECT_EQ(Dump(group.address()), "[]");
        EXPECT_EQ(ReportCount(), 1u);
        // With a size of 0, an end mark written at size - 1 would land on the # in front of the
        // range, so the block is compared together with that byte.
        EXPECT_EQ(tern::memory::ReadGuestString(block), "#" + text);
        DeleteNode(guest(), group.address());
    }
}

// A keyword matches when the name begins with it, so elsewise finds else. A name shorter than the
// keyword, such as el, does not match, nor does one in another letter case.
TEST_F(ExpressionParser, FindKeywordTakesTheFirstPrefixInTableOrder) {
    struct {
        const char* name;
        int32_t index;
    } cases[] = {{"if", 0},  {"iffy", 0}, {"elif", 1}, {"else", 2}, {"elsif", -1}, {"elsewise", 2},
                 {"el", -1}, {"i", -1},   {"IF", -1},  {"loop", 3}, {"ext2", 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindKeyword(guest(), GuestPtr<char>(GuestText(c.name))), c.index) << c.name;
    }
}

}  // namespace
