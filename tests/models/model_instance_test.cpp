/*
 * Builds small mesh groups in guest memory, creates model instances over them and checks what an
 * instance owns, changes and gives back. Group makes the parts, materials and skeleton, Create
 * turns the group into an instance and remembers it, and TearDown releases it. Tests that compare
 * heap use create and release their instance themselves, so it is not released a second time.
 * Calls with an index out of range are checked in two ways: by the number of reports, and by the
 * words next to the array, which must keep their values.
 */
#include "generated/default/models/model_instance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/models/material.h"
#include "generated/default/models/matrix_source.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/pose_data.h"
#include "generated/default/models/render_description.h"
#include "tests/models/pose_fixture.h"

namespace {

using namespace title;

// What Group copies into a render description: whether the part is skinned, and the bone it hangs
// on, with -1 for none.
struct FakePart {
    bool skinned;
    int32_t bone;
};

class ModelInstances : public test::PoseFixture {
  protected:
    // A group of `parts` over a skeleton of `bones` bones (prepared when a
    // part is skinned), bound to materials named `materials` ("" for none),
    // each with texture slot 2 set to 0x100 + its index.
    ModelMeshGroupPtr Group(const std::vector<FakePart>& parts, const std::vector<std::string>& materials,
                            uint32_t bones = 2) {
        auto group = New<ModelMeshGroup>();
        bool skinned = false;
        if (!parts.empty()) {
            RenderDescriptionPtr rds(Alloc(uint32_t(parts.size() * sizeof(RenderDescription))));
            GuestPtr<be<int16_t>> table(Alloc(64));
            // Slot 0 of the bone table names bone 1 and the other 31 slots hold -1. Using bone 1
            // rather than 0 makes a palette that ignored the table visible, as its first matrix
            // would then lie 64 bytes earlier.
            for (uint32_t k = 0; k < 32; ++k) table[k] = int16_t(k == 0 ? 1 : -1);
            for (size_t i = 0; i < parts.size(); ++i) {
                rds[uint32_t(i)].skinned = parts[i].skinned ? 1 : 0;
                rds[uint32_t(i)].boneIndex = parts[i].bone;
                rds[uint32_t(i)].boneTable = table.address();
                // One skinned part is enough to have the skeleton prepared for the whole group.
                skinned |= parts[i].skinned;
            }
            group->parts = rds.address();
            group->partCount = uint32_t(parts.size());
        }
        if (!materials.empty()) {
            MaterialPtr bound(Alloc(uint32_t(materials.size() * sizeof(Material))));
            for (size_t i = 0; i < materials.size(); ++i) {
                // Construction comes first; the name and texture written below would otherwise be
                // set on raw memory.
                ConstructMaterial(guest(), bound + int32_t(i));
                bound[uint32_t(i)].name.chars = GuestPtr<char>(GuestText(materials[i]));
                bound[uint32_t(i)].name.length = uint32_t(materials[i].size());
                bound[uint32_t(i)].name.capacity = uint32_t(materials[i].size());
                // A different value for each material, so a copied or restored texture shows which
                // material it came from: material 1 holds 0x101.
                bound[uint32_t(i)].samplerTextures[2] = 0x100u + uint32_t(i);
            }
            group->boundMaterials = bound.address();
            group->boundMaterialCount = int32_t(materials.size());
        }
        group->boundSkeleton = FlatSkeleton(bones, skinned).address();
        return group;
    }
    // Use this where the fixture should clean up; the instance is released in TearDown and must
    // not be released by the test as well.
    ModelInstancePtr Create(ModelMeshGroupPtr group) {
        ModelInstancePtr instance = CreateSceneNode(guest(), group.address());
        instances_.push_back(instance);
        return instance;
    }
    void TearDown() override {
        for (ModelInstancePtr instance : instances_) {
            // Release needs the instance's fields to find the blocks it owns, so it runs before
            // the instance's own block is freed.
            ReleaseModelInstance(guest(), instance);
            FreeTracked(guest(), instance.address());
        }
    }
    // Pointer arithmetic in whole parts of 20 bytes, without the range check that GetPartEntry
    // makes.
    InstancePartPtr Part(ModelInstancePtr instance, int32_t i) {
        return InstancePartPtr(instance->parts) + i;
    }

    std::vector<ModelInstancePtr> instances_;
};

TEST_F(ModelInstances, AnInstanceHoldsAPoseOneVisiblePartPerPartAndTheNaturalDrawOrder) {
    // One part on no bone, one on bone 1 and one skinned, to cover each kind of matrix source in a
    // single instance.
    ModelMeshGroupPtr group = Group({{false, -1}, {false, 1}, {true, 0}}, {"skin"}, 3);
    ModelInstancePtr instance = Create(group);
    EXPECT_EQ(uint32_t(instance->group), group.address());
    EXPECT_EQ(int32_t(instance->partCount), 3);
    // A count of -1 with a null array means that the instance has no materials of its own yet.
    EXPECT_EQ(int32_t(instance->materialCount), -1);
    EXPECT_EQ(uint32_t(instance->materials), 0u);
    EXPECT_EQ(uint32_t(instance->weightTable), 0u);
    SkeletonPosePtr pose(instance->pose);
    EXPECT_EQ(uint32_t(pose->definition), uint32_t(group->boundSkeleton));
    // The part array is preceded by a word holding its element count.
    EXPECT_EQ(Load32(instance->parts - 4), 3u);
    GuestPtr<be<int32_t>> order(instance->drawOrder);
    for (int32_t i = 0; i < 3; ++i) {
        InstancePartPtr part = Part(instance, i);
        EXPECT_EQ(uint32_t(part->vtable), pose_data::kInstancePartVtable);
        // Each part points into the group's array of 116-byte render descriptions; part 2 points
        // 232 bytes in.
        EXPECT_EQ(uint32_t(part->description), uint32_t(group->parts) + 116u * uint32_t(i));
        EXPECT_EQ(part->visible, 1);
        EXPECT_EQ(uint32_t(part->overrideMatrix), 0u);
        EXPECT_EQ(int32_t(order[uint32_t(i)]), i);
    }
    BoneAttachmentPtr root(Part(instance, 0)->matrixSource);
    EXPECT_EQ(uint32_t(root->vtable), pose_data::kBoneAttachmentVtable);
    EXPECT_EQ(int32_t(root->bone), -1);
    EXPECT_EQ(int32_t(BoneAttachmentPtr(Part(instance, 1)->matrixSource)->bone), 1);
    SkinPalettePtr palette(Part(instance, 2)->matrixSource);
    EXPECT_EQ(uint32_t(palette->vtable), pose_data::kSkinPaletteVtable);
    // The palette's first slot goes through the bone table to bone 1, whose matrix follows the 64
    // bytes of bone 0.
    EXPECT_EQ(uint32_t(palette->matrices[0]), pose->skinningMatrices + 64u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ModelInstances, ASkinnedPartGetsAPaletteUpTo32BonesAndAnAttachmentBeyond) {
    // The two sides of the limit: 32 bones still fit a palette, while 33 make the same skinned
    // part fall back to a bone attachment.
    for (uint32_t bones : {32u, 33u}) {
        SCOPED_TRACE(bones);
        ModelInstancePtr instance = Create(Group({{true, 5}}, {}, bones));
        const uint32_t vtable = Load32(Part(instance, 0)->matrixSource);
        EXPECT_EQ(vtable, bones == 32 ? pose_data::kSkinPaletteVtable : pose_data::kBoneAttachmentVtable);
    }
}

TEST_F(ModelInstances, AGroupWithoutPartsGivesAnEmptyPartArrayAndNoDrawOrder) {
    ModelInstancePtr instance = Create(Group({}, {}));
    EXPECT_EQ(int32_t(instance->partCount), 0);
    // An empty part array is still a block with a count word of zero, so its pointer is not null.
    // The draw order, in contrast, is null.
    ASSERT_NE(uint32_t(instance->parts), 0u);
    EXPECT_EQ(Load32(instance->parts - 4), 0u);
    EXPECT_EQ(uint32_t(instance->drawOrder), 0u);
    // Two entries are offered to an instance without a draw order array; the call has to return
    // without a report.
    SetPartDrawOrder(guest(), instance, GuestPtr<be<int32_t>>(Alloc(8)), 2);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ModelInstances, ADrawOrderIsCutAtThePartCount) {
    ModelInstancePtr instance = Create(Group({{false, 0}, {false, 0}, {false, 0}}, {}));
    const uint32_t order = instance->drawOrder;
    // The order holds three 4-byte entries, so offset 12 is the first word after it. Its value is
    // saved to show that the five given entries are not all copied.
    const uint32_t beyond = Load32(order + 12);
    GuestPtr<be<int32_t>> given(Alloc(20));
    for (uint32_t i = 0; i < 5; ++i) given[i] = int32_t(10 + i);
    SetPartDrawOrder(guest(), instance, given, 5);
    // Of the given 10, 11, 12, 13, 14 only the first three arrive.
    EXPECT_EQ(int32_t(Load32(order)), 10);
    EXPECT_EQ(int32_t(Load32(order + 8)), 12);
    EXPECT_EQ(Load32(order + 12), beyond);
    // A shorter order leaves the rest as it was.
    given[0] = 7;
    SetPartDrawOrder(guest(), instance, given, 1);
    EXPECT_EQ(int32_t(Load32(order)), 7);
    EXPECT_EQ(int32_t(Load32(order + 4)), 11);
}

TEST_F(ModelInstances, APartIndexOutsideThePartsIsReportedAndTouchesNothing) {
    ModelInstancePtr instance = Create(Group({{false, 0}, {false, 0}}, {}));
    // This word is the last of the 20 bytes that index -1 would address, so a write through that
    // index could change it.
    const uint32_t count_word = Load32(instance->parts - 4);
    // The last valid index gives the address of the second part, 20 bytes after the first.
    EXPECT_EQ(GetPartEntry(guest(), instance, 1), instance->parts + 20u);
    for (int32_t index : {-1, 2}) {
        SCOPED_TRACE(index);
        ClearReports();
        EXPECT_EQ(GetPartEntry(guest(), instance, index), 0u);
        SetPartVisible(guest(), instance, index, 0);
        // One report from GetPartEntry and one from SetPartVisible.
        EXPECT_EQ(ReportCount(), 2u);
        EXPECT_EQ(Load32(instance->parts - 4), count_word);
    }
    SetPartVisible(guest(), instance, 1, 0);
    EXPECT_EQ(Part(instance, 1)->visible, 0);
    EXPECT_EQ(Part(instance, 0)->visible, 1);
}

TEST_F(ModelInstances, SetNodeMatrixAllocatesOnceAndCopies) {
    ModelInstancePtr instance = Create(Group({{false, 0}}, {}));
    InstancePartPtr part = Part(instance, 0);
    // The first call finds no override matrix and allocates one; the next must copy into the same
    // block, so the address stays and the rows change.
    SetNodeMatrix(guest(), part, Matrix(test::TranslationRows(1, 2, 3)));
    const uint32_t first = part->overrideMatrix;
    ASSERT_NE(first, 0u);
    SetNodeMatrix(guest(), part, Matrix(test::TranslationRows(4, 5, 6)));
    EXPECT_EQ(uint32_t(part->overrideMatrix), first);
    ExpectRows(MatrixPtr(first), test::TranslationRows(4, 5, 6), "second copy");
}

TEST_F(ModelInstances, NodeRangeGivesTheGroupsMaterialsUntilTheInstanceHasItsOwn) {
    ModelMeshGroupPtr group = Group({{false, 0}}, {"a", "b"});
    ModelInstancePtr instance = Create(group);
    GuestPtr<be<uint32_t>> array(Alloc(4));
    GuestPtr<be<int32_t>> count(Alloc(4));
    // Both results come back through guest pointers: the material array and its element count.
    GetNodeRange(guest(), instance, array, count);
    EXPECT_EQ(uint32_t(*array), uint32_t(group->boundMaterials));
    EXPECT_EQ(int32_t(*count), 2);

    // From here on the instance has its own copies, and the range switches to them without any
    // change to the group.
    CreateMaterialInstances(guest(), instance);
    GetNodeRange(guest(), instance, array, count);
    EXPECT_EQ(uint32_t(*array), uint32_t(instance->materials));
    EXPECT_NE(uint32_t(*array), uint32_t(group->boundMaterials));
    EXPECT_EQ(int32_t(*count), 2);
    MaterialPtr own(instance->materials);
    EXPECT_EQ(std::string(own[1].name.chars.get()), "b");
    // The copy takes the textures along with the names: 0x101 is what Group gave material 1.
    EXPECT_EQ(uint32_t(own[1].samplerTextures[2]), 0x101u);
    // A second copy replaces the first without leaking it.
    const uint32_t used = heap().bytes_in_use();
    CreateMaterialInstances(guest(), instance);
    EXPECT_EQ(heap().bytes_in_use(), used);
}

TEST_F(ModelInstances, OwnMaterialTexturesChangeAndTextureZeroRestoresTheGroups) {
    ModelMeshGroupPtr group = Group({{false, 0}}, {"a", "b"});
    ModelInstancePtr instance = Create(group);
    // The arguments after the instance are the material index, the texture slot and the texture.
    // No copies exist yet, so this call makes them before it changes one.
    CreateModelMaterials(guest(), instance, 1, 2, 0x777u);
    ASSERT_NE(uint32_t(instance->materials), 0u);
    MaterialPtr own(instance->materials);
    EXPECT_EQ(uint32_t(own[1].samplerTextures[2]), 0x777u);
    // The change stays in the instance; other instances of the same group would still see 0x101.
    EXPECT_EQ(uint32_t(MaterialPtr(group->boundMaterials)[1].samplerTextures[2]), 0x101u);
    CreateModelMaterials(guest(), instance, 1, 2, 0);
    // Texture 0 stands for the group's texture in that slot, not for an empty slot. The pointer
    // taken earlier still reads the result, so the materials were changed in place.
    EXPECT_EQ(uint32_t(own[1].samplerTextures[2]), 0x101u);
    EXPECT_EQ(ReportCount(), 0u);

    const uint32_t count_word = Load32(instance->materials - 4);
    for (int32_t index : {-1, 2}) {
        SCOPED_TRACE(index);
        ClearReports();
        CreateModelMaterials(guest(), instance, index, 0, 0x555u);
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_EQ(Load32(instance->materials - 4), count_word);
    }
    // The rejected calls aimed at slot 0, which therefore still holds zero in the first material.
    EXPECT_EQ(uint32_t(own[0].samplerTextures[0]), 0u);
}

TEST_F(ModelInstances, AWeightTableStartsAtOneAndIsNamedAfterTheMaterials) {
    // The empty name in the middle checks that an unnamed material still takes an entry, which
    // keeps entry indices equal to material indices.
    ModelInstancePtr instance = Create(Group({{false, 0}}, {"glass", "", "paint"}));
    BuildWeightTable(guest(), instance);
    WeightTablePtr table(instance->weightTable);
    ASSERT_TRUE(table);
    ASSERT_EQ(int32_t(table->count), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(GetWeightTableWeight(guest(), table, i), LoadF32(pose_data::kWeightTableStart));
    EXPECT_EQ(LoadF32(pose_data::kWeightTableStart), 1.0f);
    GuestPtr<WeightTableEntry> entries(table->entries);
    EXPECT_EQ(uint32_t(entries[1].value), 0u) << "an unnamed material";
    EXPECT_EQ(FindWeightTableEntry(guest(), table, GuestPtr<char>(GuestText("paint"))), 2);
    // Searching for the empty text must not find the unnamed entry 1, whose value is null.
    EXPECT_EQ(FindWeightTableEntry(guest(), table, GuestPtr<char>(GuestText(""))), -1)
        << "an entry without a text never matches";
    EXPECT_EQ(FindWeightTableEntry(guest(), table, GuestPtr<char>(GuestText("chrome"))), -1);
    SetWeightTableWeight(guest(), table, 2, 0.25f);
    EXPECT_EQ(GetWeightTableWeight(guest(), table, 2), 0.25f);
    // Giving the unnamed entry a text makes it findable: the search for "chrome" went from -1 to
    // index 1.
    SetWeightTableValue(guest(), table, 1, GuestText("chrome"));
    EXPECT_EQ(FindWeightTableEntry(guest(), table, GuestPtr<char>(GuestText("chrome"))), 1);
    EXPECT_EQ(ReportCount(), 0u);

    // A second build is reported and keeps the weights already set.
    BuildWeightTable(guest(), instance);
    EXPECT_EQ(ReportCount(), 1u);
    // The same table address shows that the existing table was kept and not replaced by a new one
    // with its weights at 1.
    EXPECT_EQ(uint32_t(instance->weightTable), table.address());
}

TEST_F(ModelInstances, AWeightIndexOutsideTheTableIsReportedAndTouchesNothing) {
    ModelInstancePtr instance = Create(Group({{false, 0}}, {"a", "b"}));
    BuildWeightTable(guest(), instance);
    WeightTablePtr table(instance->weightTable);
    const uint32_t entries = table->entries;
    // The words on either side of the entries: the count word before them, and the word 16 bytes
    // on, just past two entries of 8 bytes each.
    const uint32_t before = Load32(entries - 4), after = Load32(entries + 16);
    for (int32_t index : {-1, 2}) {
        SCOPED_TRACE(index);
        ClearReports();
        SetWeightTableWeight(guest(), table, index, 9.0f);
        SetWeightTableValue(guest(), table, index, 0x1234u);
        // A read out of range gives 0 and not the starting weight of 1.
        EXPECT_EQ(GetWeightTableWeight(guest(), table, index), 0.0f);
        // Each of the three calls reports once: setting the weight, setting the value and reading
        // the weight.
        EXPECT_EQ(ReportCount(), 3u);
        EXPECT_EQ(Load32(entries - 4), before);
        EXPECT_EQ(Load32(entries + 16), after);
        EXPECT_EQ(int32_t(table->count), 2);
    }
}

TEST_F(ModelInstances, ReleaseGivesBackEveryBlockTheInstanceTook) {
    ModelMeshGroupPtr group = Group({{false, 0}, {true, 1}}, {"a", "b"});
    // The group and this matrix are made before the heap is measured, so they do not count as
    // blocks of the instance.
    MatrixPtr placement = Matrix(test::IdentityRows());
    const uint32_t before = heap().bytes_in_use();
    ModelInstancePtr instance = CreateSceneNode(guest(), group.address());
    // This and the next calls each make the instance hold something more: a bone node, an override
    // matrix, its own materials and a weight table. All of it has to be gone after the release.
    GetOrCreateBoneNode(guest(), SkeletonPosePtr(instance->pose), 1);
    SetNodeMatrix(guest(), Part(instance, 1), placement);
    CreateModelMaterials(guest(), instance, 0, 1, 0x42u);
    BuildWeightTable(guest(), instance);
    ReleaseModelInstance(guest(), instance);
    FreeTracked(guest(), instance.address());
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ModelInstances, AnInstanceOfNoModelHasNoPartsAndReleasesCleanly) {
    GuestPtr<be<uint32_t>> array(Alloc(4));
    GuestPtr<be<int32_t>> count(Alloc(4));
    const uint32_t before = heap().bytes_in_use();
    // Group 0 means no model. The instance still gets a pose, with zero bones, and that has to be
    // released like any other.
    ModelInstancePtr instance = CreateSceneNode(guest(), 0);
    EXPECT_EQ(int32_t(instance->partCount), 0);
    EXPECT_EQ(int32_t(SkeletonPosePtr(instance->pose)->boneCount), 0);
    GetNodeRange(guest(), instance, array, count);
    EXPECT_EQ(uint32_t(*array), 0u);
    EXPECT_EQ(int32_t(*count), 0);
    ReleaseModelInstance(guest(), instance);
    FreeTracked(guest(), instance.address());
    EXPECT_EQ(heap().bytes_in_use(), before);
}

}  // namespace
