/*
 * Builds, updates and destroys trees of transform nodes in guest memory and checks what each step
 * leaves behind. A test writes a definition as tokens, opens it as a serializer and has
 * BuildTransformTree read it into a root; UpdateTransformTree then fills in the local and world
 * matrices. The fixture keeps each node made by NewNode and destroys it at the end, while nodes
 * the reader makes belong to their parent. Leak tests compare the heap before the build with the
 * heap after the root is destroyed.
 */
#include "generated/default/models/transform_node.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/ramped_transform.h"
#include "tests/models/definition_tokens.h"
#include "tests/models/serializer_fixture.h"

namespace {

using namespace title;
using test::Tokens;

class TransformTrees : public test::SerializerFixture {
  protected:
    // Nodes go in the order they were made, and some tests have destroyed their root by then.
    // Destroying a node twice therefore has to be harmless, as does destroying a parent before the
    // children a test attached to it.
    ~TransformTrees() override {
        for (TransformNodePtr root : roots_) DestroyTransformNode(guest(), root);
    }
    TransformNodePtr NewNode() {
        TransformNodePtr node = ConstructTransformNode(guest(), New<TransformNode>());
        roots_.push_back(node);
        return node;
    }
    // Reads `definition` into a fresh root.
    TransformNodePtr Build(const Tokens& definition, uint32_t* result = nullptr) {
        TransformNodePtr root = NewNode();
        title::SerializerPtr s = OpenValues(definition);
        const uint32_t r = BuildTransformTree(guest(), root, s.address());
        if (result) *result = r;
        Close(s);
        return root;
    }
    TransformNodePtr Child(TransformNodePtr node, uint32_t i) {
        // The slots are 32-bit guest addresses, so child 2 is read at data + 8. An empty slot
        // gives a null pointer; the index is not checked and must stay below
        // kTransformNodeChildSlots.
        return TransformNodePtr(Load32(uint32_t(node->children.data) + 4 * i));
    }
    static std::array<float, 3> Translation(MatrixPtr m) { return {m->m[12], m->m[13], m->m[14]}; }
    static std::array<float, 3> Placement(uint32_t controller) {
        auto t = RampedTriplePtr(controller);
        return {t->translation[0], t->translation[1], t->translation[2]};
    }
    bool Reported(const std::string& text) const {
        for (const Report& r : reports())
            if (r.text.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<TransformNodePtr> roots_;
};

TEST_F(TransformTrees, AnUpdateRunsOnlyOnAnActiveNodeWithAControllerAndKeepsOnlyTheActiveBit) {
    struct Case {
        int flags;
        bool controller;
        uint32_t flags_after;
        bool updated;
    };
    // The bit of value 2 marks a node active. 3 and 6 contain it and drop to 2 once updated, 0 and
    // 1 lack it and stay as they are, and 7 contains it but has no controller, so even its extra
    // bits remain.
    const Case cases[] = {
        {3, true, 2, true},  {6, true, 2, true},   {0, true, 0, false},
        {1, true, 1, false}, {7, false, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " controller " << c.controller);
        TransformNodePtr root =
            Build(test::Node(c.flags, {}, c.controller ? test::Triple("0", "1 2 3") : Tokens{}));
        EXPECT_EQ(uint32_t(root->flags), uint32_t(c.flags)) << "as read";
        UpdateTransformTree(guest(), root, 1.0f, 0);
        EXPECT_EQ(uint32_t(root->flags), c.flags_after);
        const std::array<float, 3> moved{1, 2, 3}, unmoved{0, 0, 0};
        EXPECT_EQ(Translation(root.At(&TransformNode::local)), c.updated ? moved : unmoved);
        EXPECT_EQ(Translation(root.At(&TransformNode::world)), c.updated ? moved : unmoved);
    }
}

TEST_F(TransformTrees, ForceActivatesAnInactiveChildAndUpdatesItInTheSamePass) {
    TransformNodePtr root =
        Build(test::Node(2, {test::Node(0, {}, test::Triple("0", "10 0 0"))}, test::Triple("0", "1 2 3")));
    TransformNodePtr child = Child(root, 0);
    ASSERT_TRUE(child);
    // The pass without force comes first, because the forced one sets the child's flags to 2 and
    // would hide that an inactive child is skipped.
    UpdateTransformTree(guest(), root, 1.0f, 0);
    EXPECT_EQ(uint32_t(child->flags), 0u);
    EXPECT_EQ(Translation(child.At(&TransformNode::world)), (std::array<float, 3>{0, 0, 0}));

    // The child's 10 0 0 is added to the root's 1 2 3, giving 11 2 3 in the very pass that
    // activated it.
    UpdateTransformTree(guest(), root, 1.0f, 1);
    EXPECT_EQ(uint32_t(child->flags), 2u);
    EXPECT_EQ(Translation(child.At(&TransformNode::world)), (std::array<float, 3>{11, 2, 3}));
}

TEST_F(TransformTrees, TheRootsWorldIsItsLocalAndAChildsIsLocalTimesParentWorld) {
    TransformNodePtr root = Build(
        test::Node(2, {test::Node(2, {}, test::Triple("-0.75", "0 4 0.5"))}, test::Triple("0.5", "1 2 3")));
    UpdateTransformTree(guest(), root, 1.0f, 0);
    EXPECT_EQ(LoadMatrix(root.At(&TransformNode::world)), LoadMatrix(root.At(&TransformNode::local)));
    TransformNodePtr child = Child(root, 0);
    auto expected = New<Matrix44>();
    MatrixMultiply(guest(), expected, child.At(&TransformNode::local), root.At(&TransformNode::world));
    EXPECT_EQ(LoadMatrix(child.At(&TransformNode::world)), LoadMatrix(expected));
    // Had the root's world been the identity, the product would equal the child's local and the
    // check above would prove nothing about the parent.
    EXPECT_NE(LoadMatrix(child.At(&TransformNode::world)), LoadMatrix(child.At(&TransformNode::local)));
}

TEST_F(TransformTrees, ALeafWithoutAControllerKeepsEverythingAsConstructed) {
    uint32_t result = 0;
    TransformNodePtr root = Build(test::Node(2, {}), &result);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(uint32_t(root->controller), 0u);
    EXPECT_EQ(int32_t(root->child_count), 0);
    for (uint32_t i = 0; i < kTransformNodeChildSlots; ++i) EXPECT_FALSE(Child(root, i));
    EXPECT_EQ(uint32_t(root->vtable), models_data::kTransformNodeVtable);
}

TEST_F(TransformTrees, AnUnknownControllerKindStopsTheTreeWithAReport) {
    // The last token of a node without a controller says that none follows. Setting it to 1 and
    // adding a kind makes the reader look for a controller it cannot make.
    Tokens bad = test::Node(2, {});
    bad.back() = "1";
    bad.push_back("7");  // present, kind 7
    title::SerializerPtr s = OpenValues(test::Node(2, {bad}, test::Triple("0", "1 2 3")));
    TransformNodePtr root = NewNode();
    // The size is taken now because the block is gone after the destroy. It is already counted in
    // the reading below, so the destroy ends that much lower: with 64 bytes of slots, 1000 in use
    // becomes 936, and 936 + 64 matches again.
    const uint32_t root_slots = heap().BlockSize(root->children.data);
    const uint32_t before = heap().bytes_in_use();
    ClearReports();
    EXPECT_EQ(BuildTransformTree(guest(), root, s.address()), 0u);
    EXPECT_TRUE(Reported("unknown controller kind 7"));
    EXPECT_EQ(uint32_t(Child(root, 0)->controller), 0u);
    EXPECT_EQ(uint32_t(root->controller), 0u) << "the rest of the tree is not read";
    DestroyTransformNode(guest(), root);
    EXPECT_EQ(heap().bytes_in_use() + root_slots, before) << "what was read goes with the root";
    Close(s);
}

TEST_F(TransformTrees, ASeventeenthChildIsReadToKeepInStepThenDeletedAndNotCounted) {
    std::vector<Tokens> children(17, test::Node(2, {}));
    // The extra child has children and a controller of its own, so its whole subtree must be
    // consumed. Otherwise the root would read its controller from the wrong tokens and not end up
    // at 7 8 9.
    children[16] = test::Node(2, {test::Node(2, {}), test::Node(2, {})}, test::Triple("0", "5 5 5"));
    title::SerializerPtr s = OpenValues(test::Node(2, children, test::Triple("0", "7 8 9")));
    TransformNodePtr root = NewNode();
    const uint32_t root_slots = heap().BlockSize(root->children.data);
    const uint32_t before = heap().bytes_in_use();
    EXPECT_EQ(BuildTransformTree(guest(), root, s.address()), 1u);
    EXPECT_EQ(int32_t(root->child_count), 16);
    for (uint32_t i = 0; i < kTransformNodeChildSlots; ++i)
        EXPECT_EQ(uint32_t(Child(root, i)->parent), root.address());
    ASSERT_NE(uint32_t(root->controller), 0u);
    EXPECT_EQ(Placement(root->controller), (std::array<float, 3>{7, 8, 9}))
        << "the root's controller comes after the dropped child's definition";
    DestroyTransformNode(guest(), root);
    EXPECT_EQ(heap().bytes_in_use() + root_slots, before)
        << "the dropped child at once, the built children and their controllers with the root";
    Close(s);
}

TEST_F(TransformTrees, BuiltChildrenGoWithTheirParentWhileAttachedOnesStayTheCallers) {
    title::SerializerPtr s =
        OpenValues(test::Node(2, {test::Node(2, {test::Node(2, {})}), test::Node(0, {})}));
    TransformNodePtr root = NewNode();
    TransformNodePtr own = NewNode();
    // Attached first, this node takes slot 0 and the two built children follow, which makes the
    // count 3. Its blocks are in use at both heap readings, so freeing it with the root would
    // upset the sum.
    AddTransformChild(guest(), root, own);
    const uint32_t root_slots = heap().BlockSize(root->children.data);
    const uint32_t before = heap().bytes_in_use();
    EXPECT_EQ(BuildTransformTree(guest(), root, s.address()), 1u);
    EXPECT_EQ(int32_t(root->child_count), 3);
    EXPECT_EQ(Child(root, 0).address(), own.address());
    DestroyTransformNode(guest(), root);
    EXPECT_EQ(heap().bytes_in_use() + root_slots, before);
    EXPECT_EQ(uint32_t(own->vtable), models_data::kTransformNodeVtable);
    EXPECT_EQ(uint32_t(own->flags), 2u);
    EXPECT_NE(uint32_t(own->children.data), 0u) << "the caller's child is not destroyed";
    Close(s);
}

TEST_F(TransformTrees, AddingToAFullNodeOrANullChildTakesNothing) {
    TransformNodePtr parent = NewNode();
    for (uint32_t i = 0; i < kTransformNodeChildSlots; ++i) AddTransformChild(guest(), parent, NewNode());
    TransformNodePtr extra = NewNode();
    AddTransformChild(guest(), parent, extra);
    AddTransformChild(guest(), NewNode(), TransformNodePtr());
    EXPECT_EQ(int32_t(parent->child_count), 16);
    EXPECT_EQ(uint32_t(extra->parent), 0u);
}

TEST_F(TransformTrees, AChildThatCannotBeAllocatedStopsTheReadWithAReport) {
    title::SerializerPtr s = OpenValues(test::Node(2, {test::Node(2, {})}, test::Triple("0", "1 2 3")));
    TransformNodePtr root = NewNode();
    std::vector<uint32_t> filler;
    // Big blocks use up most of the heap quickly and small ones fill the gaps until Alloc returns
    // 0. The root and the serializer are made earlier so that the child is the allocation that
    // fails.
    for (uint32_t size : {1u << 20, 64u})
        for (uint32_t block; (block = Alloc(size)) != 0;) filler.push_back(block);
    ClearReports();
    EXPECT_EQ(BuildTransformTree(guest(), root, s.address()), 0u);
    EXPECT_GE(ReportCount(), 1u);
    EXPECT_EQ(int32_t(root->child_count), 0);
    EXPECT_EQ(uint32_t(root->controller), 0u);
    for (uint32_t block : filler) heap().Free(block);
    Close(s);
}

TEST_F(TransformTrees, NestingTooDeepIsRefusedAndLeavesNoBlock) {
    Tokens definition = test::Node(2, {});
    // Each round wraps the last definition in one more node, so 100 rounds give 101 levels, well
    // past the limit of 64.
    for (int i = 0; i < 100; ++i) definition = test::Node(2, {definition});
    title::SerializerPtr s = OpenValues(definition);
    TransformNodePtr root = NewNode();
    const uint32_t root_slots = heap().BlockSize(root->children.data);
    const uint32_t before = heap().bytes_in_use();
    ClearReports();
    EXPECT_EQ(BuildTransformTree(guest(), root, s.address()), 0u);
    EXPECT_TRUE(Reported("nested deeper than 64"));
    DestroyTransformNode(guest(), root);
    EXPECT_EQ(heap().bytes_in_use() + root_slots, before);
    Close(s);
}

}  // namespace
