/*
 * Tests two objects that supply matrices from a skeleton pose: a skin palette, which holds
 * pointers to a pose's skinning matrices, and a bone attachment, which computes one matrix from a
 * bone and the pose's root. Both keep the address of their pose and are deleted through slot 0 of
 * their vtable. Each test goes through a table of cases on shared poses, creating and deleting one
 * object per case.
 */
#include "generated/default/models/matrix_source.h"

#include <gtest/gtest.h>

#include "generated/default/models/model_object.h"
#include "generated/default/models/pose_data.h"
#include "tests/models/pose_fixture.h"

namespace {

using namespace title;

class MatrixSources : public test::PoseFixture {
  protected:
    // Makes a table of 32 bone indices, 2 bytes each, where -1 marks an empty place. The given
    // indices fill the front, so {3, 0} leaves entries 2 to 31 empty. At most 32 may be passed,
    // since the copy does not check.
    GuestPtr<be<int16_t>> BoneTable(std::initializer_list<int16_t> first) {
        GuestPtr<be<int16_t>> table(Alloc(64));
        for (uint32_t k = 0; k < 32; ++k) table[k] = int16_t(-1);
        uint32_t k = 0;
        for (int16_t b : first) table[k++] = b;
        return table;
    }
};

TEST_F(MatrixSources, BothTablesDeleteThroughTheBaseClass) {
    EXPECT_EQ(pose_data::kDeleteModelObjectEntry, GuestAddressOf<&DeleteModelObject>());
    EXPECT_EQ(Load32(pose_data::kSkinPaletteVtable), GuestAddressOf<&DeleteModelObject>());
    EXPECT_EQ(Load32(pose_data::kBoneAttachmentVtable), GuestAddressOf<&DeleteModelObject>());
}

TEST_F(MatrixSources, APalettePointsAtTheSkinningMatricesOfItsBoneTable) {
    SkeletonPosePtr skinned = Pose(FlatSkeleton(4, true));
    SkeletonPosePtr unskinned = Pose(FlatSkeleton(4));
    // Matrices are 64 bytes apart, so bone 3 is expected at skins + 192. The pose has 4 bones,
    // which makes index 4 the first one out of range.
    const uint32_t skins = skinned->skinningMatrices;
    struct Case {
        const char* what;
        SkeletonPosePtr pose;
        GuestPtr<be<int16_t>> table;
        uint32_t first, second, third;
    };
    const Case cases[] = {
        {"all empty", skinned, BoneTable({}), 0, 0, 0},
        {"bones 3 and 0", skinned, BoneTable({3, 0}), skins + 3 * 64, skins, 0},
        {"a bone past the pose is empty", skinned, BoneTable({1, 4, 2}), skins + 64, 0, skins + 128},
        {"a pose without skinning matrices", unskinned, BoneTable({0, 1}), 0, 0, 0},
        {"no table", skinned, GuestPtr<be<int16_t>>(0u), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinPalettePtr palette = CreateSkinPalette(guest(), c.pose, c.table);
        ASSERT_TRUE(palette);
        EXPECT_EQ(uint32_t(palette->vtable), pose_data::kSkinPaletteVtable);
        EXPECT_EQ(uint32_t(palette->pose), c.pose.address());
        EXPECT_EQ(uint32_t(palette->matrices[0]), c.first);
        EXPECT_EQ(uint32_t(palette->matrices[1]), c.second);
        EXPECT_EQ(uint32_t(palette->matrices[2]), c.third);
        // No case names more than three bones, so the remaining entries must be null.
        for (int k = 3; k < 32; ++k) EXPECT_EQ(uint32_t(palette->matrices[k]), 0u) << k;
        // The matrix pointers are stored inside the palette from +8, so the returned address is
        // valid just as long as the palette.
        EXPECT_EQ(GetSkinPaletteMatrices(guest(), palette), palette.address() + 8);
        EXPECT_EQ(GetSkinPaletteSize(guest(), palette), 32);
        EXPECT_EQ(GetOwnerPoseRootMatrix(guest(), palette.address()).address(), c.pose.address() + 16);
        const uint32_t used = heap().bytes_in_use();
        // The argument 1 asks for the memory to be freed as well. The pose must survive this,
        // because later cases use it again.
        CallVirtual<uint32_t>(guest(), palette.address(), 0, 1u);
        EXPECT_LT(heap().bytes_in_use(), used) << "slot 0 deletes";
    }
}

TEST_F(MatrixSources, AnAttachmentFollowsItsBonePlacedByTheRoot) {
    SkeletonPosePtr pose = Pose(FlatSkeleton(3));
    // Gives bone 2 a turn and an offset, so its matrix can be told apart from the root and from
    // the other bones.
    StoreMatrix(MatrixPtr(pose->worldMatrices) + 2, test::QuarterTurnZ(1, 2, 3));
    struct Case {
        const char* what;
        int32_t bone;
        test::Rows root, expected;
    };
    const test::Rows moved = test::TranslationRows(10, 0, 0);
    // The root is applied on top of the bone's world matrix: an offset of (1, 2, 3) under a root
    // moved by 10 along x gives (11, 2, 3). With -1 or an index past the 3 bones the result is the
    // root alone.
    const Case cases[] = {
        {"the root for -1", -1, moved, moved},
        {"world 2 under an identity root", 2, test::IdentityRows(), test::QuarterTurnZ(1, 2, 3)},
        {"world 2 placed by the root", 2, moved, test::QuarterTurnZ(11, 2, 3)},
        {"a bone past the pose follows the root", 3, moved, moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root has to be in place before the matrix is computed, since the result is built
        // from it.
        StoreMatrix(GetPoseRootMatrix(guest(), pose), c.root);
        BoneAttachmentPtr attachment = CreateBoneAttachment(guest(), pose, c.bone);
        ASSERT_TRUE(attachment);
        EXPECT_EQ(uint32_t(attachment->vtable), pose_data::kBoneAttachmentVtable);
        MatrixPtr m = ComputeBoneAttachmentMatrix(guest(), attachment);
        // The result is written into the attachment itself, so it goes away with the attachment.
        EXPECT_EQ(m.address(), attachment.address() + 12);
        ExpectRows(m, c.expected, "matrix");
        EXPECT_EQ(GetOwnerPoseRootMatrix(guest(), attachment.address()).address(), pose.address() + 16);
        const uint32_t used = heap().bytes_in_use();
        CallVirtual<uint32_t>(guest(), attachment.address(), 0, 1u);
        EXPECT_LT(heap().bytes_in_use(), used) << "slot 0 deletes";
    }
    // An index past the pose is handled quietly, without a report.
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
