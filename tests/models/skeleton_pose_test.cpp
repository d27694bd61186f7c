/*
 * Tests how a skeleton pose turns rest matrices and per-bone nodes into world and skinning
 * matrices. A pose is built from a definition; nodes are then created on demand, blending a
 * component marks a node dirty, and reading its matrix rebuilds it and clears the mark. An update
 * chains each local matrix onto the parent's world, and multiplies by the bind matrices when
 * skinning is asked for and present. Other tests cover null definitions, bones out of range,
 * arrays too large to allocate and a child listed before its parent, where the count of reports
 * tells a refused call from a quiet one.
 */
#include "generated/default/models/skeleton_pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/models/pose_fixture.h"

namespace {

using namespace title;
using test::Rows;

class SkeletonPoses : public test::PoseFixture {
  protected:
    // The node array holds 4-byte guest addresses, so bone 1 is loaded from byte 4. The load
    // itself has no range check: the bone must lie inside the pose.
    BoneNodePtr Node(SkeletonPosePtr pose, int32_t bone) {
        GetOrCreateBoneNode(guest(), pose, bone);
        return BoneNodePtr(Load32(pose->boneNodes + 4 * uint32_t(bone)));
    }
    // The block has room for four floats. With three values the fourth is left unset, which suits
    // the scale and translation blends but not a rotation.
    FloatPtr Floats(std::initializer_list<float> values) {
        FloatPtr f(Alloc(16));
        uint32_t i = 0;
        for (float v : values) f[i++] = v;
        return f;
    }
    MatrixPtr World(SkeletonPosePtr pose, int32_t i) { return MatrixPtr(pose->worldMatrices) + i; }
    // Reading the matrix changes the node: a dirty one is rebuilt from its components and its mark
    // is cleared, so check `dirty` before calling this.
    MatrixPtr Local(BoneNodePtr node) {
        MatrixPtr out(Alloc(sizeof(Matrix44)));
        GetBoneNodeMatrix(guest(), node, out);
        return out;
    }
};

// Bone 0 turns a quarter about z at (1, 0, 0); bone 1 turns another quarter
// at (0, 2, 0) from its parent, posed through its node (its rest matrix is the
// identity); bone 2 sits at (3, 0, 0) from bone 1. By hand: world 1 is a half
// turn at (0, 2, 0)·R + (1, 0, 0) = (-1, 0, 0); world 2 a half turn at
// (3, 0, 0)·R² + (-1, 0, 0) = (-4, 0, 0).
constexpr float kHalf = 0.70710678f;
// Rows multiply from the left, so the translation sits in elements 12 to 14 and a child's world is
// local x parent.
const Rows kWorld0 = test::QuarterTurnZ(1, 0, 0);
const Rows kWorld1 = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
const Rows kWorld2 = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -4, 0, 0, 1};

TEST_F(SkeletonPoses, AChainOfQuarterTurnsGivesTheHandWorkedWorldsAndSkinningMatricesWhenPrepared) {
    const std::vector<test::FakeBone> bones = {
        {-1, test::QuarterTurnZ(1, 0, 0)}, {0, test::IdentityRows()}, {1, test::TranslationRows(3, 0, 0)}};
    const std::vector<Rows> binds = {test::TranslationRows(5, 0, 0), test::IdentityRows(),
                                     test::QuarterTurnZ(0, 0, 7)};
    // Bind matrices are what make a pose prepared. Without them the skinning arrays stay absent,
    // yet the worlds must come out the same.
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "unprepared");
        SkeletonPosePtr pose = Pose(Skeleton(bones, prepared ? &binds : nullptr));
        ASSERT_EQ(int32_t(pose->boneCount), 3);
        EXPECT_EQ(pose->skinningMatrices != 0u, prepared);
        EXPECT_EQ(pose->skinningPointers != 0u, prepared);
        // Before any update the worlds hold the rest matrices.
        ExpectRows(World(pose, 2), test::TranslationRows(3, 0, 0), "rest in world 2");

        BoneNodePtr node = Node(pose, 1);
        // Rotations keep the scalar part first, as a new node's rotation[0] of 1 shows. Weight 1
        // replaces the unit rotation outright, so these four numbers give exactly the quarter turn
        // of QuarterTurnZ.
        BlendNodeRotation(guest(), node, Floats({kHalf, 0, 0, -kHalf}), 1.0f);
        BlendNodeTranslation(guest(), node, Floats({0, 2, 0}), 1.0f);
        UpdateSkeletonPose(guest(), pose, 1);

        ExpectRows(World(pose, 0), kWorld0, "world 0");
        ExpectRows(World(pose, 1), kWorld1, "world 1");
        ExpectRows(World(pose, 2), kWorld2, "world 2");
        const Rows worlds[] = {kWorld0, kWorld1, kWorld2};
        // For bone 0 the bind offset (5, 0, 0) is turned to (0, 5, 0) and then moved by (1, 0, 0),
        // so its skinning translation is (1, 5, 0). Swapping the factors would give (6, 0, 0).
        for (int32_t i = 0; prepared && i < 3; ++i) {
            ExpectRows(MatrixPtr(pose->skinningMatrices) + i, test::Multiply(binds[size_t(i)], worlds[i]),
                       "skinning");
            // A matrix takes 64 bytes, so entry 2 must point 128 bytes past the start of the
            // skinning array.
            EXPECT_EQ(Load32(pose->skinningPointers + 4 * uint32_t(i)),
                      pose->skinningMatrices + 64 * uint32_t(i));
        }
        EXPECT_EQ(ReportCount(), 0u);
        DeleteSkeletonPose(guest(), pose, 1);
    }
}

TEST_F(SkeletonPoses, SkinningOffComputesWorldsOnlyAndSetWorldsRecomputesSkinning) {
    const std::vector<Rows> binds = {test::TranslationRows(0, 0, 9)};
    SkeletonPosePtr pose = Pose(Skeleton({{-1, test::TranslationRows(1, 2, 3)}}, &binds));
    MatrixPtr skin(pose->skinningMatrices);
    // The identity is a marker: an update with 0 as its last argument must leave it in place
    // although the pose has a skinning array.
    StoreMatrix(skin, test::IdentityRows());
    UpdateSkeletonPose(guest(), pose, 0);
    ExpectRows(skin, test::IdentityRows(), "untouched by an update without skinning");

    MatrixPtr received = Matrix(test::TranslationRows(4, 0, 0));
    // The last argument is how many matrices the sender has room for, not how many to copy: this
    // pose has one bone, so one is copied. Skinning is refreshed by this call itself, with no
    // update after it.
    SetPoseWorldMatrices(guest(), pose, received, 108);
    ExpectRows(World(pose, 0), test::TranslationRows(4, 0, 0), "copied world");
    ExpectRows(skin, test::TranslationRows(4, 0, 9), "inverse bind x world");
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SkeletonPoses, SetWorldsCopiesNoMoreThanTheSenderHasRoomFor) {
    SkeletonPosePtr pose = Pose(FlatSkeleton(6));
    MatrixPtr received(Alloc(5 * sizeof(Matrix44)));
    for (int32_t i = 0; i < 5; ++i) StoreMatrix(received + i, test::TranslationRows(float(i + 10), 0, 0));
    // Marks the sixth world. The sender has room for five matrices and the pose has six bones, so
    // reading a sixth would run past the end of `received`.
    StoreMatrix(World(pose, 5), test::TranslationRows(0, 0, 77));
    SetPoseWorldMatrices(guest(), pose, received, 5);
    EXPECT_EQ(ReportCount(), 1u);
    ExpectRows(World(pose, 4), test::TranslationRows(14, 0, 0), "fifth copied");
    ExpectRows(World(pose, 5), test::TranslationRows(0, 0, 77), "sixth kept");
}

TEST_F(SkeletonPoses, APoseWithoutDefinitionHasNoArraysAndItsOperationsDoNothing) {
    SkeletonPosePtr pose = Pose(SkeletonDefinitionPtr(0u));
    EXPECT_EQ(uint32_t(pose->vtable), kSkeletonPoseVtable);
    EXPECT_EQ(int32_t(pose->boneCount), 0);
    // The OR is zero only if all four addresses are zero.
    EXPECT_EQ(pose->boneNodes | pose->worldMatrices | pose->skinningMatrices | pose->skinningPointers, 0u);
    ExpectRows(GetPoseRootMatrix(guest(), pose), test::IdentityRows(), "root");
    UpdateSkeletonPose(guest(), pose, 1);
    SetPoseWorldMatrices(guest(), pose, Matrix(test::IdentityRows()), 0);
    EXPECT_EQ(ReportCount(), 0u);
    // With no arrays to give back, the fall in heap use after the delete comes from the pose
    // itself.
    const uint32_t before = heap().bytes_in_use();
    DeleteSkeletonPose(guest(), pose, 1);
    EXPECT_LT(heap().bytes_in_use(), before);
}

TEST_F(SkeletonPoses, BonesWithoutNodesTakeTheirRestEveryUpdateAndChildrenFollowTheirParent) {
    SkeletonPosePtr pose =
        Pose(Skeleton({{-1, test::TranslationRows(1, 0, 0)}, {0, test::QuarterTurnZ(0, 1, 0)}}));
    // Spoils the root's world first, to show that an update starts again from the rest matrix and
    // not from the last result. The child then lands at (0, 1, 0) + (1, 0, 0) = (1, 1, 0).
    StoreMatrix(World(pose, 0), test::TranslationRows(50, 50, 50));
    UpdateSkeletonPose(guest(), pose, 0);
    ExpectRows(World(pose, 0), test::TranslationRows(1, 0, 0), "root takes its rest");
    ExpectRows(World(pose, 1), test::Multiply(test::QuarterTurnZ(0, 1, 0), test::TranslationRows(1, 0, 0)),
               "child = local x parent world");
}

TEST_F(SkeletonPoses, ANewNodeKeepsTheRestUntilAComponentChangesThenBuildsFromUnitComponents) {
    SkeletonPosePtr pose = Pose(Skeleton({{-1, test::TranslationRows(6, 7, 8)}}));
    BoneNodePtr node = Node(pose, 0);
    // A new node is clean and hands out the rest matrix, but its components are units and are not
    // taken from that rest. The first blend therefore drops the rest translation (6, 7, 8) for (0,
    // 0, 0).
    EXPECT_EQ(node->dirty, 0);
    EXPECT_EQ(float(node->scale[0]), 1.0f);
    EXPECT_EQ(float(node->rotation[0]), 1.0f);
    EXPECT_EQ(float(node->translation[2]), 0.0f);
    EXPECT_EQ(node->scaleMode, 0);
    ExpectRows(Local(node), test::TranslationRows(6, 7, 8), "rest");

    BlendNodeRotation(guest(), node, Floats({kHalf, 0, 0, -kHalf}), 1.0f);
    EXPECT_EQ(node->dirty, 1);
    ExpectRows(Local(node), test::QuarterTurnZ(0, 0, 0), "pure rotation, no translation");
    EXPECT_EQ(node->dirty, 0);
}

TEST_F(SkeletonPoses, BlendsMixEachComponentWithoutRenormalising) {
    SkeletonPosePtr pose = Pose(FlatSkeleton(1));
    BoneNodePtr node = Node(pose, 0);
    struct Case {
        const char* what;
        void (*blend)(Guest&, BoneNodePtr, FloatPtr, float);
        std::vector<float> start, value;
        float weight;
        std::vector<float> expected;
        uint32_t offset;
    };
    // The last number is the byte offset of the blended component in the node: scale at 4,
    // rotation at 16, translation at 32. Each result is start + weight x (value - start); for the
    // last row 8 + 0.25 x (0 - 8) = 6.
    const Case cases[] = {
        {"scale, weight 1 copies", BlendNodeScale, {1, 1, 1}, {4, 5, 6}, 1.0f, {4, 5, 6}, 4},
        {"scale, half way", BlendNodeScale, {1, 1, 1}, {3, 3, 3}, 0.5f, {2, 2, 2}, 4},
        {"rotation, opposite signs cancel",
         BlendNodeRotation,
         {1, 0, 0, 0},
         {-1, 0, 0, 0},
         0.5f,
         {0, 0, 0, 0},
         16},
        {"translation, a quarter", BlendNodeTranslation, {0, 4, 8}, {4, 8, 0}, 0.25f, {1, 5, 6}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FloatPtr field(node.address() + c.offset);
        for (size_t i = 0; i < c.start.size(); ++i) field[uint32_t(i)] = c.start[i];
        // Cleared so that the mark checked at the end of the round must come from this blend.
        node->dirty = 0;
        FloatPtr value(Alloc(16));
        for (size_t i = 0; i < c.value.size(); ++i) value[uint32_t(i)] = c.value[i];
        c.blend(guest(), node, value, c.weight);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(float(field[uint32_t(i)]), c.expected[i]) << i;
        EXPECT_EQ(node->dirty, 1);
    }
}

TEST_F(SkeletonPoses, ASetMatrixReplacesTheLocalUntilTheNextComponentChange) {
    SkeletonPosePtr pose = Pose(FlatSkeleton(1));
    BoneNodePtr node = Node(pose, 0);
    BlendNodeScale(guest(), node, Floats({2, 2, 2}), 1.0f);
    // Setting a matrix bypasses the components and leaves the node clean, so the scale of 2
    // blended just before stays stored but unseen.
    SetBoneNodeMatrix(guest(), node, Matrix(test::QuarterTurnZ(9, 9, 9)), 1.0f);
    EXPECT_EQ(node->dirty, 0);
    ExpectRows(Local(node), test::QuarterTurnZ(9, 9, 9), "set matrix");
    EXPECT_EQ(ReportCount(), 0u);

    // Marks the node dirty again, so the set matrix is lost and the stored scale of 2 returns. The
    // translation is not scaled and stays (1, 2, 3).
    BlendNodeTranslation(guest(), node, Floats({1, 2, 3}), 1.0f);
    Rows expected = test::TranslationRows(1, 2, 3);
    expected[0] = expected[5] = expected[10] = 2;
    ExpectRows(Local(node), expected, "rebuilt from the components");

    SetBoneNodeMatrix(guest(), node, Matrix(test::IdentityRows()), 0.5f);
    EXPECT_EQ(ReportCount(), 1u) << "a matrix cannot be blended";
    ExpectRows(Local(node), test::IdentityRows(), "replaced all the same");
}

TEST_F(SkeletonPoses, PlanarScaleScalesXAndYBeforeTheRotationAndLeavesZ) {
    SkeletonPosePtr pose = Pose(FlatSkeleton(1));
    BoneNodePtr node = Node(pose, 0);
    // The mode is set by bone index and needs an existing node, so the node is created first.
    SetBoneNodeScaleMode(guest(), pose, 0);
    EXPECT_EQ(node->scaleMode, kPlanarScaleMode);
    BlendNodeScale(guest(), node, Floats({2, 3, 5}), 1.0f);
    BlendNodeRotation(guest(), node, Floats({kHalf, 0, 0, -kHalf}), 1.0f);
    BlendNodeTranslation(guest(), node, Floats({1, 2, 3}), 1.0f);
    // The turn's x row (0, 1, 0) is multiplied by 2 and its y row (-1, 0, 0) by 3. The z scale of
    // 5 is ignored.
    ExpectRows(Local(node), {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, "planar");
    EXPECT_EQ(ReportCount(), 0u);

    // Normal mode scales all three axes.
    node->scaleMode = 0;
    // Writing scaleMode directly does not mark the node, so without this line the planar matrix
    // would be handed out again. Scaling after the turn works by column: (0, 1, 0) becomes (0, 3,
    // 0) and (-1, 0, 0) becomes (-2, 0, 0).
    node->dirty = 1;
    ExpectRows(Local(node), {0, 3, 0, 0, -2, 0, 0, 0, 0, 0, 5, 0, 1, 2, 3, 1},
               "normal: rotation, then scale");
}

TEST_F(SkeletonPoses, ABoneOutsideThePoseIsReportedAndTouchesNothing) {
    SkeletonPosePtr pose = Pose(FlatSkeleton(2));
    const uint32_t nodes = pose->boneNodes;
    // The words just before and just after the two 4-byte entries, where a write for bone -1 or
    // bone 2 would land.
    const uint32_t word_before = Load32(nodes - 4);
    const uint32_t word_after = Load32(nodes + 8);
    const uint32_t used = heap().bytes_in_use();
    for (int32_t bone : {-1, 2}) {
        SCOPED_TRACE(bone);
        ClearReports();
        GetOrCreateBoneNode(guest(), pose, bone);
        SetBoneNodeScaleMode(guest(), pose, bone);
        EXPECT_EQ(ReportCount(), 2u);
        EXPECT_EQ(Load32(nodes - 4), word_before);
        EXPECT_EQ(Load32(nodes + 8), word_after);
        EXPECT_EQ(heap().bytes_in_use(), used);
    }
    EXPECT_EQ(Load32(nodes) | Load32(nodes + 4), 0u);
    // A bone without its node yet has no scale mode to set.
    ClearReports();
    SetBoneNodeScaleMode(guest(), pose, 1);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(Load32(nodes + 4), 0u);
}

TEST_F(SkeletonPoses, ArraysThatCannotBeAllocatedAreReportedAndLeftAbsent) {
    auto def = FlatSkeleton(1, true);
    // At 64 bytes a matrix this comes to 2^36 bytes, and at 4 bytes a node address to 2^32. Both
    // wrap to 0 in 32 bits, so the size must be checked before it is cut down. The calls below
    // then run with a large bone count but no arrays.
    def->boneCount = 0x40000000u;  // more matrices than 32 bits of bytes
    SkeletonPosePtr pose = Pose(def);
    EXPECT_GE(ReportCount(), 1u);
    EXPECT_EQ(pose->boneNodes | pose->worldMatrices | pose->skinningMatrices | pose->skinningPointers, 0u);
    UpdateSkeletonPose(guest(), pose, 1);
    GetOrCreateBoneNode(guest(), pose, 3);
    SetPoseWorldMatrices(guest(), pose, Matrix(test::IdentityRows()), 108);
    DeleteSkeletonPose(guest(), pose, 1);
}

TEST_F(SkeletonPoses, ChildrenListedBeforeTheirParentAreReported) {
    // Bone 0 names bone 1 as its parent, so the parent's world is not ready when the child's turn
    // comes. That gives the one report, while bone 1, a root, is still resolved.
    SkeletonPosePtr pose =
        Pose(Skeleton({{1, test::TranslationRows(1, 0, 0)}, {-1, test::TranslationRows(0, 1, 0)}}));
    UpdateSkeletonPose(guest(), pose, 0);
    EXPECT_EQ(ReportCount(), 1u);
    ExpectRows(World(pose, 1), test::TranslationRows(0, 1, 0), "the root still resolves");
}

TEST_F(SkeletonPoses, FindBoneIndexLooksUpTheDefinitionByName) {
    auto def = FlatSkeleton(2);
    BoneDefinitionPtr(def->bones)[1].name = GuestText("hand");
    SkeletonPosePtr pose = Pose(def);
    EXPECT_EQ(FindBoneIndex(guest(), pose, GuestPtr<char>(GuestText("hand"))), 1);
    // The result is -1 both for an unknown name and for a pose without a definition, so callers
    // cannot tell the two apart.
    EXPECT_EQ(FindBoneIndex(guest(), pose, GuestPtr<char>(GuestText("foot"))), -1);
    EXPECT_EQ(FindBoneIndex(guest(), Pose(SkeletonDefinitionPtr(0u)), GuestPtr<char>(GuestText("hand"))), -1);
}

}  // namespace
