/*
 * Tests the singleton table that holds up to sixteen node trees and an array of slot objects. The
 * table is created on the first get, filled by creating trees, emptied by a clear that keeps the
 * table itself, and removed by a destroy, after which a get builds a new one. The tests also fix
 * which fields survive a clear and how array lookups behave outside their range.
 */
#include "generated/default/core/node_tree_table.h"

#include <gtest/gtest.h>

#include "generated/default/core/alloc.h"
#include "generated/default/core/services_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class NodeTrees : public test::GuestFixture {
  protected:
    // Runs before the base fixture's destructor, so the guest environment still exists. A test may
    // already have destroyed the table, since destroying twice does nothing.
    ~NodeTrees() override { DestroyNodeTreeTable(guest()); }
};

TEST_F(NodeTrees, SeventeenCreationsGiveSixteenTreesThenNull) {
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(guest());
    ASSERT_TRUE(table);
    EXPECT_EQ(GetNodeTreeTable(guest()), table) << "one singleton";
    uint32_t first = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t tree = CreateNodeTree(guest(), table);
        ASSERT_NE(tree, 0u) << i;
        if (i == 0) first = tree;
        EXPECT_EQ(uint32_t(table->tree_count), uint32_t(i + 1));
    }
    EXPECT_EQ(CreateNodeTree(guest(), table), 0u) << "the seventeenth";
    EXPECT_EQ(uint32_t(table->tree_count), 16u);
    EXPECT_EQ(uint32_t(table->current_tree), first) << "only the first becomes current";
    EXPECT_EQ(ReportCount(), 0u);

    ClearNodeTreeTable(guest(), table);
    EXPECT_EQ(uint32_t(table->tree_count), 0u);
    EXPECT_EQ(uint32_t(table->current_tree), 0u);
    uint32_t again = CreateNodeTree(guest(), table);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(uint32_t(table->current_tree), again) << "after a clear the next tree is current again";
}

// A slot object whose deleting destructor records its flags.
uint32_t g_deleted_flags = 0;
// Stands in for the deleting destructor: it notes the flags and frees nothing, so the test's
// object stays allocated.
uint32_t RecordDelete(Guest&, uint32_t object, uint32_t flags) {
    g_deleted_flags = flags;
    return object;
}
TITLE_FUNCTION_SYNTHETIC(RecordDelete);

TEST_F(NodeTrees, ClearDeletesSlotObjectsAndKeepsTheAlternateTree) {
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(guest());
    // A one-entry table is enough, because the deleting destructor is called through slot 0. The
    // object's first word points to it.
    uint32_t vtable = Alloc(4);
    Store32(vtable, GuestAddressOf<&RecordDelete>());
    uint32_t object = Alloc(8);
    Store32(object, vtable);
    // The object goes into slot 3, at byte offset 12, although the count is set to 1. A clear that
    // visited only the first `slot_object_count` slots would miss it.
    Store32(uint32_t(table->slot_objects.data) + 4 * 3, object);
    table->slot_object_count = 1;
    table->alternate_tree = 0x1234;
    table->flag = 1;
    ClearNodeTreeTable(guest(), table);
    EXPECT_EQ(g_deleted_flags, 1u);
    EXPECT_EQ(Load32(uint32_t(table->slot_objects.data) + 12), 0u);
    EXPECT_EQ(uint32_t(table->slot_object_count), 0u);
    EXPECT_EQ(uint32_t(table->alternate_tree), 0x1234u);
    EXPECT_EQ(table->flag, 1);
}

TEST_F(NodeTrees, PtrArrayGetReportsOutOfRangeButStillAnswers) {
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(guest());
    // The tree array is embedded in the table at byte offset 16.
    auto trees = GuestPtr<PtrArray>(table.address() + 16);
    uint32_t data = table->trees.data;
    // The result is the address of an entry, not its content: with 4-byte entries, index 15 gives
    // data + 60.
    EXPECT_EQ(PtrArrayGet(guest(), trees, 15), data + 60);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(PtrArrayGet(guest(), trees, 16), data + 64);
    EXPECT_EQ(ReportCount(), 1u);
    // The offset wraps in 32 bits: 0xFFFFFFFF * 4 is -4, one entry before the start.
    EXPECT_EQ(PtrArrayGet(guest(), trees, 0xFFFFFFFF), data - 4) << "a negative index fails too";
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(NodeTrees, DestroyWithoutTableDoesNothingAndALaterGetStartsFresh) {
    DestroyNodeTreeTable(guest());
    EXPECT_EQ(Load32(services_data::kNodeTreeTablePointer), 0u);
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(guest());
    // Puts a tree in the old table, so the zero count below shows that nothing was carried over.
    CreateNodeTree(guest(), table);
    DestroyNodeTreeTable(guest());
    EXPECT_EQ(Load32(services_data::kNodeTreeTablePointer), 0u);
    GuestPtr<NodeTreeTable> fresh = GetNodeTreeTable(guest());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(uint32_t(fresh->tree_count), 0u);
    EXPECT_EQ(uint32_t(fresh->current_tree), 0u);
}

}  // namespace
