#pragma once
// A guest world for expression programs: the parser's character sets, keywords
// and built-in names written by the test, the 24 built-in records filled, a
// function table with room for the test's own records, and helpers that parse,
// dump, evaluate and delete programs.

#include <string>
#include <string_view>

#include "generated/default/effects/expression_parser.h"
#include "tests/support/guest_fixture.h"

namespace test {

class ExpressionFixture : public GuestFixture {
  protected:
    // Room for records of the test after the 24 built-ins.
    static constexpr int32_t kExtraSlots = 8;

    ExpressionFixture();
    ~ExpressionFixture() override;

    // Parses a guest copy of `source` (which may hold zero bytes: everything
    // after the first one lies past the program's end) and checks that every
    // byte of the copy, and the guard bytes around it, are as they were.
    GuestPtr<title::SequenceNode> Parse(std::string_view source);

    // The tree as text: a sequence is [elements], a number literal its value, a
    // text literal "its text", a function call name#slot[arguments], a keyword
    // construct kw<index>[first clause][second clause]. Checks the links,
    // the literals' constant flag and that a text value lives in its node.
    std::string Dump(uint32_t node);

    title::ValueCell Evaluate(uint32_t node);
    float EvaluateNumber(uint32_t node) { return Evaluate(node).number; }

    // A record of the test, added to the fixture's table.
    GuestPtr<title::ExpressionFunctionRecord> AddRecord(std::string_view name, uint32_t handler,
                                                        uint32_t user_word, bool cacheable,
                                                        bool always_constant);

    GuestPtr<title::ExpressionFunctionTable> table_;
    GuestPtr<title::ValueCell> result_;
};

}  // namespace test
