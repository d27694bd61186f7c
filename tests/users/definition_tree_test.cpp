/*
 * Covers the tree that definition text is read into: nodes made from keyword lines, their child
 * arrays, searches by keyword, destruction, and the trimming of text. CreateDefinitionNode adds a
 * node to its parent, which then owns it, so the tests release a whole tree by calling virtual
 * function 0 on the root with argument 1. Virtual function 1 gives a node a key and value, and
 * function 2 on the root completes the tree, so it is called after the nodes are filled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/definition_node.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class DefinitionTree : public test::GuestFixture {
  protected:
    uint32_t Root() { return NewDefinitionRoot(guest()); }
    uint32_t Child(uint32_t parent, const std::string& line) {
        return CreateDefinitionNode(guest(), parent, GuestPtr<char>(GuestText(line)));
    }
    std::string Trim(const std::string& source, int32_t size) {
        uint32_t out = Alloc(uint32_t(size) + 8);
        TrimCopy(guest(), GuestPtr<char>(out), size, GuestPtr<char>(GuestText(source)));
        return tern::memory::ReadGuestString(out);
    }
};

TEST_F(DefinitionTree, ChildArrayGrowsByFourThenByThirtyTwoWithNewSlotsZeroed) {
    const uint32_t root = Root();
    NodePtr node(root);
    struct Step {
        int32_t child;     // the child that is added (1-based)
        int32_t capacity;  // capacity after it
    };
    // Child 5 no longer fits in 4 slots and brings the capacity to 8. Child 32 fills 32 exactly,
    // and child 33 is the first to add 32 at once, giving 64; child 65 gives 96.
    const Step steps[] = {{1, 4}, {4, 4}, {5, 8}, {32, 32}, {33, 64}, {64, 64}, {65, 96}};
    int32_t added = 0;
    for (const Step& s : steps) {
        while (added < s.child) {
            ASSERT_NE(Child(root, "Cue"), 0u);
            ++added;
        }
        EXPECT_EQ(node->capacity, s.capacity) << "after child " << s.child;
        EXPECT_EQ(node->child_count, s.child);
        // Slots past the last child must read 0 after each growth; after child 5 these are slots 5
        // to 7.
        for (int32_t i = s.child; i < s.capacity; ++i)
            EXPECT_EQ(Load32(node->children + 4 * uint32_t(i)), 0u)
                << "slot " << i << " after child " << s.child;
    }
    // Checked after the last growth, so the 65 pointers must have come through each enlargement of
    // the array intact.
    for (int32_t i = 0; i < added; ++i) {
        EXPECT_EQ(NodePtr(Load32(node->children + 4 * uint32_t(i)))->owner, root);
    }
    CallVirtual<uint32_t>(guest(), root, 0, 1u);
}

TEST_F(DefinitionTree, KeywordsPickTheClassAndUnknownLinesAreReportedBaseNodes) {
    const uint32_t root = Root();
    const uint32_t cue = Child(root, "Cue");
    const uint32_t defs = Child(root, "Defs");
    EXPECT_EQ(ReportCount(), 0u);
    // An unknown keyword still yields a node, of the same base class that "Defs" gets without a
    // report. The keyword text is kept, so the line can still be identified.
    const uint32_t odd = Child(root, "NoSuchBlock");
    EXPECT_EQ(ReportCount(), 1u) << "only the unknown line is reported";
    EXPECT_EQ(Load32(cue), cue_data::kCueVtable);
    EXPECT_EQ(Load32(defs), cue_data::kDefinitionNodeVtable);
    EXPECT_EQ(Load32(odd), cue_data::kDefinitionNodeVtable);
    EXPECT_EQ(tern::memory::ReadGuestString(NodePtr(odd)->keyword), "NoSuchBlock");

    const uint32_t variation = Child(cue, "Variation");
    GuestPtr<CueVariationNode> v(variation);
    EXPECT_EQ(v->level_index, -1);
    EXPECT_EQ(float(v->low), 0.0f);
    EXPECT_EQ(float(v->high), 1.0f);
    CallVirtual<uint32_t>(guest(), root, 0, 1u);
}

TEST_F(DefinitionTree, FindAndCountCompareTheKeywordCopy) {
    const uint32_t root = Root();
    Child(root, "Cue");
    Child(root, "Layer");
    Child(root, "Cue");
    const uint32_t cue = GuestText("Cue");
    // The result is the address of the slot in the child array, not of the node itself. The first
    // "Cue" is in slot 0, so it equals the start of the array; 0 means no match.
    EXPECT_EQ(FindFirstChildNode(guest(), root, GuestPtr<char>(cue)), uint32_t(NodePtr(root)->children));
    EXPECT_EQ(CountChildNodes(guest(), root, GuestPtr<char>(cue)), 2);
    EXPECT_EQ(FindFirstChildNode(guest(), root, GuestPtr<char>(GuestText("Level"))), 0u);
    CallVirtual<uint32_t>(guest(), root, 0, 1u);
}

TEST_F(DefinitionTree, DestroyingTheRootFreesTheWholeTree) {
    // The texts are allocated before the first reading of the heap, because they outlive the tree
    // and would otherwise show up as a difference.
    const uint32_t group_line = GuestText("CueGroup");
    const uint32_t cue_line = GuestText("Cue");
    const uint32_t variation_line = GuestText("Variation");
    const uint32_t key = GuestText("name");
    const uint32_t value = GuestText("whistle");
    const uint32_t before = heap().bytes_in_use();
    const uint32_t root = Root();
    const uint32_t group = CreateDefinitionNode(guest(), root, GuestPtr<char>(group_line));
    const uint32_t cue = CreateDefinitionNode(guest(), group, GuestPtr<char>(cue_line));
    CallVirtual(guest(), cue, 1, GuestPtr<char>(key), GuestPtr<char>(value));
    CallVirtual(guest(), group, 1, GuestPtr<char>(key), GuestPtr<char>(value));
    CreateDefinitionNode(guest(), cue, GuestPtr<char>(variation_line));
    CallVirtual(guest(), root, 2);  // the group's cue array is made here
    EXPECT_NE(GuestPtr<CueGroupNode>(group)->cues, 0u);
    CallVirtual<uint32_t>(guest(), root, 0, 1u);
    EXPECT_EQ(heap().bytes_in_use(), before) << "nodes, keyword copies, names and arrays are all freed";
}

TEST_F(DefinitionTree, TrimCopyKeepsTheTextBetweenBlanksWithinTheBuffer) {
    struct Case {
        std::string source;
        int32_t size;
        std::string expected;
    };
    // Blanks, tabs and line ends go only from the two ends, so "key = value;" keeps its inner
    // spaces. The size includes the terminator: 300 characters into 256 leave 255, and "abcdef"
    // into 4 leaves "abc".
    const std::vector<Case> cases = {
        {"  abc \r\n", 256, "abc"},
        {"   ", 256, ""},
        {"", 256, ""},
        {"x", 256, "x"},
        {"\tkey = value;\t", 256, "key = value;"},
        {std::string(300, 'q'), 256, std::string(255, 'q')},
        {"abcdef", 4, "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Trim(c.source, c.size), c.expected) << '"' << c.source << '"';
}

}  // namespace
