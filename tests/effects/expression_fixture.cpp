/*
 * Builds the guest data that expression programs depend on, and parses, prints and runs programs
 * against it. The constructor writes the texts first, then fills the built-in records, and
 * constructs the function table last. Parsing resolves names through that table, so a test must
 * add its records before it parses a text that calls them. Parse hands the tree to the caller, who
 * deletes it; evaluations share one guest cell and return a copy of it.
 */
#include "tests/effects/expression_fixture.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "generated/default/effects/effects_data.h"
#include "runtime/memory/guest_text.h"

namespace test {

using namespace title;
using namespace title::effects_data;

namespace {

// The names the tests call the built-ins by, in slot order.
constexpr const char* kBuiltinNames[kBuiltinExpressionCount] = {
    "add",  "sub", "mul", "div", "one", "step", "floor", "sat", "sin", "sq", "tri",    "ease",
    "rand", "and", "or",  "xor", "not", "eq",   "le",    "lt",  "ge",  "gt", "result", "halt"};
// Conditional, alternative, fallback, loop, extension.
constexpr const char* kKeywords[kExpressionKeywordCount] = {"if", "elif", "else", "loop", "ext"};

constexpr uint32_t kGuardSize = 16;
// The guard is not zero, so a stray terminator written into it is noticed and a scan that overruns
// the text does not happen to stop there.
constexpr uint8_t kGuard = 0xA5;

void WriteText(uint32_t address, std::string_view text) {
    tern::memory::WriteGuestString(address, text, text.size() + 1);
}

}  // namespace

ExpressionFixture::ExpressionFixture() {
    WriteText(kExpressionBlankSet, " \t\n");
    // Dot and minus count as number characters, which lets a program write -7.9 as one literal.
    WriteText(kExpressionNumberSet, "0123456789.-");
    WriteText(kExpressionNameSet, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    WriteText(kExpressionStringTerminators, "\"");
    // The table holds 32-bit guest addresses, four bytes each. A keyword's position is the index
    // that Dump prints after "kw", so "if" is kw0 and "ext" is kw4.
    for (uint32_t i = 0; i < kExpressionKeywordCount; ++i)
        Store32(kExpressionKeywordTable + 4 * i, GuestText(kKeywords[i]));
    for (uint32_t slot = 0; slot < kBuiltinExpressionCount; ++slot)
        WriteText(ExpressionName(slot), kBuiltinNames[slot]);
    // The names are already in guest memory at this point, so a record reads correctly whether its
    // initializer copies the name or keeps its address.
    for (uint32_t i = 0; i < kBuiltinExpressionCount; ++i)
        CallGuest(guest(), BuiltinExpressionInitializer(i));

    table_ = New<ExpressionFunctionTable>();
    ConstructExpressionFunctionTable(guest(), table_, kExtraSlots);
    result_ = New<ValueCell>();
}

// Trees are not tracked here: each test deletes its own.
ExpressionFixture::~ExpressionFixture() { DestroyExpressionFunctionTable(guest(), table_); }

GuestPtr<SequenceNode> ExpressionFixture::Parse(std::string_view source) {
    const uint32_t size = uint32_t(source.size()) + 1;
    // The layout is guard, text, terminator, guard. For "add" the size is 4 and the block 36
    // bytes: the text starts at 16, its zero is at 19 and the second guard begins at 20.
    const uint32_t block = Alloc(size + 2 * kGuardSize);
    // This host copy both fills the guest block and serves as the reference for the comparison
    // after the parse.
    std::vector<uint8_t> expected(size + 2 * kGuardSize, kGuard);
    std::memcpy(expected.data() + kGuardSize, source.data(), source.size());
    expected[kGuardSize + source.size()] = 0;
    std::memcpy(GuestToHost(block), expected.data(), expected.size());

    const GuestPtr<SequenceNode> root =
        CreateSequenceNode(guest(), GuestPtr<char>(block + kGuardSize), table_);

    EXPECT_EQ(std::memcmp(GuestToHost(block), expected.data(), expected.size()), 0)
        << "the source changed while parsing " << source.substr(0, 80);
    EXPECT_TRUE(root) << source.substr(0, 80);
    // Nothing of the program refers to its source.
    heap().Free(block);
    return root;
}

std::string ExpressionFixture::Dump(uint32_t address) {
    // A missing child prints as "-", which keeps it apart from an empty sequence, printed as "[]".
    if (!address) return "-";
    // The first word of a node is its table address, and that alone decides how the rest is read.
    const uint32_t vtable = Load32(address);
    std::ostringstream out;
    if (vtable == kSequenceNodeVtable) {
        const GuestPtr<SequenceNode> node(address);
        EXPECT_FALSE(node->cursor) << "a cursor is left after the parse";
        out << "[";
        GuestPtr<ExpressionNode> previous = nullptr;
        for (GuestPtr<ExpressionNode> e = node->first; e; previous = e, e = e->next) {
            // `previous` starts as null, so the first element must have no back link.
            EXPECT_EQ(e->previous.address(), previous.address()) << "broken back link";
            if (previous) out << " ";
            out << Dump(e.address());
        }
        out << "]";
    } else if (vtable == kLiteralNodeVtable) {
        const GuestPtr<LiteralNode> node(address);
        EXPECT_EQ(node->base.constant, 1) << "a literal is constant";
        const ValueCell& value = node->base.value;
        if (int32_t(value.tag) == kValueText) {
            const uint32_t text = value.text;
            // The text pointer must fall inside the node's own buffer. A pointer into the source
            // text would dangle once Parse frees its block.
            const uint32_t own = address + uint32_t(offsetof(LiteralNode, text));
            EXPECT_TRUE(text > own && text < own + sizeof(FixedName::text)) << "the text lives in its node";
            out << '"' << tern::memory::ReadGuestString(text) << '"';
        } else {
            EXPECT_EQ(int32_t(value.tag), kValueNumber);
            out << float(value.number);
        }
    } else if (vtable == kCallNodeVtable) {
        const GuestPtr<CallNode> node(address);
        if (node->function) {
            // The slot is found by comparing record addresses, not names. A record that is absent
            // from the table prints as #-1.
            int slot = -1;
            for (int32_t i = 0; i < int32_t(table_->capacity); ++i) {
                if (table_->slots[i] == node->function) {
                    slot = i;
                    break;
                }
            }
            // A function call uses only the argument list and a keyword construct only the two
            // clauses; the other branch checks the reverse.
            EXPECT_FALSE(node->first_clause || node->second_clause);
            out << node->function->name << "#" << slot << Dump(node->arguments.address());
        } else {
            EXPECT_FALSE(node->arguments);
            out << "kw" << int32_t(node->keyword) << Dump(node->first_clause.address())
                << Dump(node->second_clause.address());
        }
    } else {
        ADD_FAILURE() << "no node class has the table " << std::hex << vtable;
        out << "?";
    }
    return out.str();
}

ValueCell ExpressionFixture::Evaluate(uint32_t node) {
    // The cell is reused, so it is filled with a pattern first. A field that evaluation fails to
    // write then reads as garbage rather than as the previous answer.
    std::memset(result_.get(), 0xEE, sizeof(ValueCell));
    EvaluateNode(guest(), node, result_);
    return *result_;
}

GuestPtr<ExpressionFunctionRecord> ExpressionFixture::AddRecord(std::string_view name, uint32_t handler,
                                                                uint32_t user_word, bool cacheable,
                                                                bool always_constant) {
    // The name, category and record are all guest allocations, and the record takes one of the
    // extra slots that follow the built-ins.
    auto record = New<ExpressionFunctionRecord>();
    InitExpressionFunctionRecord(guest(), record, GuestPtr<char>(GuestText(name)), cacheable,
                                 GuestPtr<char>(GuestText("test")), handler, user_word, always_constant);
    AddExpressionFunction(guest(), table_, record);
    return record;
}

}  // namespace test
