/*
 * Turns the skeleton payload of a model file into an array of bone records, then derives
 * inverse-bind matrices and answers lookups by index or name. Loading checks the offsets first and
 * fills one tracked block, a count word followed by the records; rest matrices stay in the file
 * data, which must therefore outlive the definition. The inverse-bind step runs after a load and
 * sets `prepared`; destruction frees those matrices and then the block.
 */
#include "generated/default/models/skeleton_definition.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/model_resource_data.h"
#include "generated/default/models/render_description.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

// The largest bone count whose array (20 bytes each and a count word) has a
// 32-bit size; a larger one asks for 0xFFFFFFFF bytes, which fails.
constexpr uint32_t kLargestBoneCount = 0x0CCCCCCC;
// 0x03FFFFFF matrices of 64 bytes take 0xFFFFFFC0 bytes; one more would wrap the 32-bit size to 0.
constexpr uint32_t kLargestScratchBones = 0x03FFFFFF;

// Readers walk bones in index order and expect every parent first: a parent
// that is not an earlier bone would hand them an unset matrix.
int32_t SkeletonParentOrRoot(int32_t parent, uint32_t bone) {
    if (parent < 0 || uint32_t(parent) < bone) return parent;
    WarnAboutModelFile("bone {} names parent {}, which is not an earlier bone; it is a root", bone, parent);
    return -1;
}

}  // namespace

bool LoadSkeletonPayload(Guest& g, SkeletonDefinitionPtr def, ModelResourcePtr model, uint32_t payload,
                         const ModelFileExtent& file) {
    // Cleared before the first check, so a refused load leaves `bones` at 0, which the readers and
    // the destructor take as no skeleton.
    def->prepared = 0;
    def->bones = 0u;
    if (!file.Holds(payload, 4)) {
        def->boneCount = 0u;
        return RefuseModelPastEnd("a skeleton", payload);
    }
    const uint32_t n = Load32(payload);
    def->boneCount = n;
    // The product is 64-bit: a count of 0x40000001 needs 0x100000004 bytes, which 32 bits would
    // shorten to 4.
    if (!file.Holds(payload + 4, 4ull * n))
        return RefuseModelPastEnd("the bone offsets of a skeleton", payload);
    // Checking the records before allocating leaves the fill loop below without a failure path, so
    // no block has to be given back.
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t record = uint64_t(payload) + Load32(payload + 4 + 4 * i);
        // The sum is 64-bit so that payload 0x90000000 with offset 0x80000000 is refused as
        // 0x110000000 instead of wrapping to 0x10000000.
        if (record > 0xFFFFFFFFull || !file.Holds(uint32_t(record), kBoneRecordBytes)) {
            return RefuseModelPastEnd("a bone record", record);
        }
    }
    const uint32_t block = AllocTracked(g, n > kLargestBoneCount ? 0xFFFFFFFFu : n * 20 + 4);
    if (!block) {
        WarnAboutModelFile("no memory for {} bones; the model is refused", n);
        return false;
    }
    // The destructor takes its loop count from this word, not from `boneCount`.
    Store32(block, n);
    const BoneDefinitionPtr bones(block + 4);
    for (uint32_t i = 0; i < n; ++i) {
        // A record is a name word, a parent word and 64 bytes of matrix, 72 bytes in all.
        const uint32_t record = payload + Load32(payload + 4 + 4 * i);
        BoneDefinition& bone = bones[i];
        bone.inverseBind = 0u;
        bone.name = GetModelString(g, model, int32_t(Load32(record)));
        bone.parent = SkeletonParentOrRoot(int32_t(Load32(record + 4)), i);
        bone.rest = record + 8;
        bone.matrixKind = kFullMatrixKind;
    }
    def->bones = block + 4;
    return true;
}

void LoadSkeletonDefinition(Guest& g, SkeletonDefinitionPtr def, ModelResourcePtr model, uint32_t payload) {
    if (!LoadSkeletonPayload(g, def, model, payload, CurrentModelLoadExtent())) FailCurrentModelLoad();
}
TITLE_FUNCTION(0x8211e880, LoadSkeletonDefinition);

// `bones` keeps its value here, so this runs once per loaded definition.
void DestroySkeletonDefinition(Guest& g, SkeletonDefinitionPtr def) {
    const uint32_t array = def->bones;
    if (!array) return;
    const BoneDefinitionPtr bones(array);
    for (uint32_t i = Load32(array - 4); i > 0; --i) {
        if (const uint32_t inverse = bones[i - 1].inverseBind) FreeTracked(g, inverse);
    }
    // The block begins at the count word, 4 bytes before the first record.
    FreeTracked(g, array - 4);
}
TITLE_FUNCTION(0x8211eb00, DestroySkeletonDefinition);

void CopyBoneRestMatrix(Guest& g, BoneDefinitionPtr bone, MatrixPtr out) {
    AssertMsg(g, bone->matrixKind == kFullMatrixKind, model_resource_data::kMatrixKindFormat);
    std::memmove(out.get(), GuestPtr<Matrix44>(bone->rest).get(), sizeof(Matrix44));
}
TITLE_FUNCTION(0x8211e798, CopyBoneRestMatrix);

void ComputeInverseBindMatrices(Guest& g, SkeletonDefinitionPtr def) {
    if (def->prepared) return;
    const uint32_t n = def->boneCount;
    const uint32_t array = def->bones;
    if (n > 0 && !array) return;  // a load that failed: nothing to prepare
    const uint32_t scratch = AllocTracked(g, n > kLargestScratchBones ? 0xFFFFFFFFu : n * 64);
    if (n > 0 && !scratch) return;  // left unprepared; readers report it
    const BoneDefinitionPtr bones(array);
    const MatrixPtr worlds(scratch);
    // Index order matters: a parent has a lower index, so its world is complete when the child
    // multiplies by it. Bone 2 under 1 under 0 ends as rest 2 × rest 1 × rest 0.
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t parent = bones[i].parent;
        CopyBoneRestMatrix(g, bones + int32_t(i), worlds + int32_t(i));
        if (parent >= 0 && uint32_t(parent) < i)
            MatrixMultiplyInPlace(g, worlds + int32_t(i), worlds + parent);
        const MatrixPtr inverse(AllocTracked(g, sizeof(Matrix44)));
        bones[i].inverseBind = inverse.address();
        // A failed allocation leaves the address at 0; skinning then uses the bone's world matrix
        // unchanged.
        if (!inverse) continue;
        // A singular world leaves the copy in place: the bone's inverse bind is its world.
        std::memcpy(inverse.get(), (worlds + int32_t(i)).get(), sizeof(Matrix44));
        MatrixInverse(g, inverse, worlds + int32_t(i));
    }
    FreeTracked(g, scratch);
    // Set even when single inverses could not be allocated, so those are not tried again.
    def->prepared = 1;
}
TITLE_FUNCTION(0x8211e9a0, ComputeInverseBindMatrices);

BoneDefinitionPtr GetSkeletonBone(Guest& g, SkeletonDefinitionPtr def, int32_t index) {
    // A refused load can keep a non-zero `boneCount` with `bones` at 0, so the index test alone is
    // not enough.
    const bool inside = index >= 0 && uint32_t(index) < uint32_t(def->boneCount) && def->bones != 0u;
    Assert(g, inside);
    if (!inside) return BoneDefinitionPtr(0u);
    return BoneDefinitionPtr(def->bones) + index;
}
TITLE_FUNCTION(0x8211e6c8, GetSkeletonBone);

uint32_t GetBoneInverseBindMatrix(Guest& g, SkeletonDefinitionPtr def, int32_t index) {
    const uint32_t count = def->boneCount;
    const bool inside = index >= 0 && uint32_t(index) < count && def->bones != 0u;
    AssertMsg(g, inside, model_resource_data::kBoneIndexFormat, index, count);
    // After the report, an unprepared skeleton yields the 0 that loading stored.
    AssertMsg(g, def->prepared != 0, model_resource_data::kUnpreparedSkeletonFormat);
    if (!inside) return 0;
    return BoneDefinitionPtr(def->bones)[index].inverseBind;
}
TITLE_FUNCTION(0x8211e640, GetBoneInverseBindMatrix);

int32_t FindSkeletonBone(Guest&, SkeletonDefinitionPtr def, GuestPtr<char> name) {
    const uint32_t array = def->bones;
    if (!array || !name) return -1;
    const BoneDefinitionPtr bones(array);
    // Names must match in full, case included; unnamed bones are skipped.
    for (uint32_t i = 0; i < uint32_t(def->boneCount); ++i) {
        const uint32_t bone_name = bones[i].name;
        if (bone_name && std::strcmp(GuestPtr<char>(bone_name).get(), name.get()) == 0) return int32_t(i);
    }
    return -1;
}
TITLE_FUNCTION(0x8211e730, FindSkeletonBone);

}  // namespace title
