/*
 * Keeps the matrices of one posed skeleton and turns blended bone transforms into world and
 * skinning matrices. Nodes are created on request and collect scale, rotation and translation; an
 * update then builds each local matrix from its node, or from the rest matrix where there is no
 * node, and multiplies down the hierarchy. World matrices can also be copied in whole, past the
 * nodes. The definition must be prepared before the pose is constructed, or the pose has no
 * skinning arrays, and it must outlive the pose, which refers to it without owning it.
 */
#include "generated/default/models/skeleton_pose.h"

#include <cstddef>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_data.h"
#include "generated/default/models/mesh_data.h"
#include "generated/default/models/pose_data.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

// Element arrays of a pose: a count past what 32 bits can hold requests an
// impossible size, which fails like any other allocation.
uint32_t AllocPoseArray(Guest& g, int32_t count, uint32_t element, uint32_t largest) {
    // An empty skeleton allocates nothing; its arrays stay 0, which the users of the pose take as
    // absent.
    if (count <= 0) return 0;
    const uint32_t block =
        AllocTracked(g, uint32_t(count) > largest ? 0xFFFFFFFFu : uint32_t(count) * element);
    return block;
}

// 0x3FFFFFFF pointers of 4 bytes take 0xFFFFFFFC bytes, the last size below the 32-bit wrap.
constexpr uint32_t kLargestPointerCount = 0x3FFFFFFF;
// The same limit for 64-byte matrices: 0xFFFFFFC0 bytes.
constexpr uint32_t kLargestMatrixCount = 0x03FFFFFF;

bool BoneInside(SkeletonPosePtr pose, int32_t bone) { return bone >= 0 && bone < int32_t(pose->boneCount); }

// Linear mix in which `w` is the share of `to`: from 2 to 6 at 0.25 gives 1.5 + 1.5 = 3.
float Mix(float from, float to, float w, float one) {
    const float kept = from * (one - w);
    const float taken = to * w;
    return kept + taken;
}

// Does no range check: callers test the index or loop below `boneCount`. A null result means the
// bone still follows its rest matrix.
BoneNodePtr NodeOf(SkeletonPosePtr pose, int32_t bone) {
    if (pose->boneNodes == 0u) return BoneNodePtr(0u);
    return BoneNodePtr(Load32(pose->boneNodes + 4 * uint32_t(bone)));
}

// Skinning matrix i = inverse bind i × world i, for every bone.
void ComputeSkinningMatrices(Guest& g, SkeletonPosePtr pose) {
    // A pose built on an unprepared definition has no skinning array, so this returns before
    // asking for inverse binds, which would be reported.
    if (pose->skinningMatrices == 0u || pose->worldMatrices == 0u) return;
    const SkeletonDefinitionPtr def(pose->definition);
    const MatrixPtr worlds(pose->worldMatrices);
    const MatrixPtr skins(pose->skinningMatrices);
    for (int32_t i = 0; i < int32_t(pose->boneCount); ++i) {
        const MatrixPtr inverse(GetBoneInverseBindMatrix(g, def, i));
        if (inverse) {
            MatrixMultiply(g, skins + i, inverse, worlds + i);
        } else {
            // Without an inverse bind the world matrix itself is used, as if the inverse were
            // identity.
            skins[i] = worlds[i];
        }
    }
}

}  // namespace

SkeletonPosePtr ConstructSkeletonPose(Guest& g, SkeletonPosePtr pose, SkeletonDefinitionPtr def) {
    pose->definition = def.address();
    pose->vtable = kSkeletonPoseVtable;
    {
        StackBuffer identity(g, sizeof(Matrix44));
        MatrixInit(g, identity.As<Matrix44>(), MatrixModeIdentity);
        pose->root = *identity.As<Matrix44>();
    }
    // Zeroed before the early return, so a pose without a definition has no bones and no arrays
    // for later calls to walk.
    pose->boneCount = 0;
    pose->boneNodes = 0u;
    pose->worldMatrices = 0u;
    pose->skinningMatrices = 0u;
    pose->skinningPointers = 0u;
    if (!def) return pose;

    const int32_t n = int32_t(uint32_t(def->boneCount));
    pose->boneCount = n;
    pose->boneNodes = AllocPoseArray(g, n, 4, kLargestPointerCount);
    // Cleared because a non-zero entry counts as an existing node: stale values would be used as
    // nodes and later freed.
    if (pose->boneNodes != 0u) std::memset(GuestToHost(pose->boneNodes), 0, uint32_t(n) * 4);

    pose->worldMatrices = AllocPoseArray(g, n, sizeof(Matrix44), kLargestMatrixCount);
    if (const MatrixPtr worlds{uint32_t(pose->worldMatrices)}) {
        // These are rest matrices relative to the parent, not yet multiplied down the hierarchy.
        // They become real world matrices at the first `UpdateSkeletonPose` or
        // `SetPoseWorldMatrices`.
        for (int32_t i = 0; i < n; ++i) {
            const BoneDefinitionPtr bone = GetSkeletonBone(g, def, i);
            if (bone) {
                worlds[i] = *GuestPtr<Matrix44>(bone->rest);
            } else {
                // Reached when the definition has a bone count but no bone array, as after a
                // refused load.
                MatrixInit(g, worlds + i, MatrixModeIdentity);
            }
        }
    }

    // Tested here and not again: preparing the definition later does not give an existing pose its
    // skinning arrays.
    if (def->prepared) {
        pose->skinningMatrices = AllocPoseArray(g, n, sizeof(Matrix44), kLargestMatrixCount);
        if (pose->skinningMatrices != 0u) {
            pose->skinningPointers = AllocPoseArray(g, n, 4, kLargestPointerCount);
            // Entry i holds the array address plus 64 × i, so entry 2 is 128 bytes in. The
            // addresses stay valid because the matrix array is not reallocated during the pose's
            // life.
            for (int32_t i = 0; pose->skinningPointers != 0u && i < n; ++i)
                Store32(pose->skinningPointers + 4 * uint32_t(i),
                        pose->skinningMatrices + uint32_t(i) * sizeof(Matrix44));
        }
    }
    return pose;
}
TITLE_FUNCTION(0x8211df18, ConstructSkeletonPose);

void DestroySkeletonPose(Guest& g, SkeletonPosePtr pose) {
    pose->vtable = kSkeletonPoseVtable;
    // The nodes go first, since their addresses are read from the array that is freed next.
    if (const uint32_t nodes = pose->boneNodes) {
        for (int32_t i = 0; i < int32_t(pose->boneCount); ++i)
            FreeTracked(g, Load32(nodes + 4 * uint32_t(i)));
    }
    FreeTracked(g, pose->boneNodes);
    FreeTracked(g, pose->worldMatrices);
    FreeTracked(g, pose->skinningMatrices);
    FreeTracked(g, pose->skinningPointers);
    // The pose ends with the base object's table, so a virtual call after this point no longer
    // reaches the pose's own functions.
    pose->vtable = mesh_data::kModelObjectVtable;
}
TITLE_FUNCTION(0x8211d9a8, DestroySkeletonPose);

// With bit 0 set, the returned address refers to freed memory and must not be read through.
SkeletonPosePtr DeleteSkeletonPose(Guest& g, SkeletonPosePtr pose, uint32_t flags) {
    DestroySkeletonPose(g, pose);
    if (flags & 1) FreeTracked(g, pose.address());
    return pose;
}
TITLE_FUNCTION(0x8211e0e8, DeleteSkeletonPose);

// Returns the address inside the pose, so writes through it change the pose. `UpdateSkeletonPose`
// does not apply this matrix: the world matrices stay relative to the skeleton.
MatrixPtr GetPoseRootMatrix(Guest&, SkeletonPosePtr pose) { return pose.At(&SkeletonPose::root); }
TITLE_FUNCTION(0x8211da48, GetPoseRootMatrix);

// What a draw uploads of the pose as a whole (`SubmitRenderable`): one
// skinning matrix per bone, by the pointer array (0 before the skeleton was
// prepared), and their count.
uint32_t GetPoseSkinningPointers(Guest&, SkeletonPosePtr pose) { return pose->skinningPointers; }
TITLE_FUNCTION_SYNTHETIC(GetPoseSkinningPointers);

int32_t GetPoseSkinningCount(Guest&, SkeletonPosePtr pose) {
    // Follows the pointer array, not the matrices: if only the pointers failed to allocate, the
    // count is 0 and matches the null array.
    return pose->skinningPointers != 0u ? int32_t(pose->boneCount) : 0;
}
TITLE_FUNCTION_SYNTHETIC(GetPoseSkinningCount);

// The result also indexes the pose's nodes and matrices, which share the definition's bone order;
// -1 means no definition or no match.
int32_t FindBoneIndex(Guest& g, SkeletonPosePtr pose, GuestPtr<char> name) {
    const SkeletonDefinitionPtr def(pose->definition);
    if (!def) return -1;
    return FindSkeletonBone(g, def, name);
}
TITLE_FUNCTION(0x8211da50, FindBoneIndex);

void GetOrCreateBoneNode(Guest& g, SkeletonPosePtr pose, int32_t bone) {
    const bool inside = BoneInside(pose, bone);
    AssertMsg(g, inside, pose_data::kBoneNodeIndexFormat, bone, int32_t(pose->boneCount));
    // An existing node is left alone, so repeated calls keep what has been blended into it.
    if (!inside || pose->boneNodes == 0u || NodeOf(pose, bone)) return;
    const BoneDefinitionPtr definition = GetSkeletonBone(g, SkeletonDefinitionPtr(pose->definition), bone);
    if (!definition) return;
    const BoneNodePtr node(AllocTracked(g, sizeof(BoneNode)));
    if (!node) return;  // reported; the bone stays without a node
    Store32(pose->boneNodes + 4 * uint32_t(bone), node.address());
    ConstructBoneNode(g, node, definition);
}
TITLE_FUNCTION(0x8211e1a8, GetOrCreateBoneNode);

// Does not set `dirty`: the mode takes effect when a later blend makes `GetBoneNodeMatrix` rebuild
// the local matrix.
void SetBoneNodeScaleMode(Guest& g, SkeletonPosePtr pose, int32_t bone) {
    const bool inside = BoneInside(pose, bone);
    AssertMsg(g, inside, pose_data::kBoneNodeIndexFormat, bone, int32_t(pose->boneCount));
    if (!inside) return;
    // Callers create the node first; a bone without one has nothing to mark.
    if (const BoneNodePtr node = NodeOf(pose, bone)) node->scaleMode = kPlanarScaleMode;
}
TITLE_FUNCTION(0x8211e138, SetBoneNodeScaleMode);

// The components start at identity while `local` starts at the rest matrix. With `dirty` at 0 an
// untouched node therefore returns the rest pose. The first blend switches to the components, so a
// translation of 10 at weight 0.5 gives 5, whatever the rest translation was.
BoneNodePtr ConstructBoneNode(Guest& g, BoneNodePtr node, BoneDefinitionPtr bone) {
    const float one = LoadF32(data::kFloatUnit);
    const float zero = LoadF32(data::kFloatOrigin);
    node->dirty = 0;
    for (auto& s : node->scale) s = one;
    node->rotation[0] = one;
    node->rotation[1] = zero;
    node->rotation[2] = zero;
    node->rotation[3] = zero;
    for (auto& t : node->translation) t = zero;
    CopyBoneRestMatrix(g, bone, node.At(&BoneNode::local));
    node->bone = bone.address();
    node->scaleMode = 0;
    return node;
}
TITLE_FUNCTION(0x8211dbc0, ConstructBoneNode);

// Calls accumulate, so their order matters: scale 1 blended with 3 at 0.5 becomes 2, and then with
// 4 at 0.25 becomes 2.5. Weight 1 takes the value exactly and drops what came before.
void BlendNodeScale(Guest&, BoneNodePtr node, FloatPtr value, float weight) {
    const float one = LoadF32(data::kFloatUnit);
    for (int i = 0; i < 3; ++i)
        node->scale[i] = weight == one ? float(value[i]) : Mix(node->scale[i], value[i], weight, one);
    node->dirty = 1;
}
TITLE_FUNCTION(0x8211dc40, BlendNodeScale);

// Mixes the four components separately and stores the sums as they are: (1,0,0,0) with (0,1,0,0)
// at 0.5 gives (0.5,0.5,0,0).
void BlendNodeRotation(Guest&, BoneNodePtr node, FloatPtr value, float weight) {
    const float one = LoadF32(data::kFloatUnit);
    for (int i = 0; i < 4; ++i) node->rotation[i] = Mix(node->rotation[i], value[i], weight, one);
    node->dirty = 1;
}
TITLE_FUNCTION(0x8211e238, BlendNodeRotation);

void BlendNodeTranslation(Guest&, BoneNodePtr node, FloatPtr value, float weight) {
    const float one = LoadF32(data::kFloatUnit);
    for (int i = 0; i < 3; ++i) node->translation[i] = Mix(node->translation[i], value[i], weight, one);
    // The matrix is not built here; several blends cost one rebuild, at the next
    // `GetBoneNodeMatrix`.
    node->dirty = 1;
}
TITLE_FUNCTION(0x8211dcd0, BlendNodeTranslation);

void SetBoneNodeMatrix(Guest& g, BoneNodePtr node, MatrixPtr m, float weight) {
    AssertMsg(g, weight == LoadF32(data::kFloatUnit), pose_data::kBoneMatrixWeightFormat);
    // Drops a pending rebuild, which would overwrite the matrix copied below. The components are
    // not updated, so a later blend continues from their old values and replaces this matrix.
    node->dirty = 0;
    std::memmove(node.At(&BoneNode::local).get(), m.get(), sizeof(Matrix44));
}
TITLE_FUNCTION(0x8211dd38, SetBoneNodeMatrix);

void GetBoneNodeMatrix(Guest& g, BoneNodePtr node, MatrixPtr out) {
    if (node->dirty) {
        node->dirty = 0;
        const float one = LoadF32(data::kFloatUnit);
        const FloatPtr scale = FloatPtr(node.address() + offsetof(BoneNode, scale));
        const FloatPtr rotation = FloatPtr(node.address() + offsetof(BoneNode, rotation));
        const FloatPtr translation = FloatPtr(node.address() + offsetof(BoneNode, translation));
        const MatrixPtr local = node.At(&BoneNode::local);
        // Planar mode ignores the z scale: (2, 3, 5) is applied as (2, 3, 1).
        if (node->scaleMode == kPlanarScaleMode) {
            const float sx = scale[0], sy = scale[1];
            Assert(g, sx > 0.0f && sy > 0.0f);
            // Holds the scale matrix at 0, the rigid matrix at 64 and the unit scale at 128, where
            // 12 of the last 16 bytes are used.
            StackBuffer frame(g, 2 * sizeof(Matrix44) + 16);
            const MatrixPtr planar = frame.As<Matrix44>();
            const MatrixPtr rigid = planar + 1;
            const FloatPtr unit((rigid + 1).address());
            unit[0] = one;
            unit[1] = one;
            unit[2] = one;
            ComposeTransformMatrix(g, rigid, unit, rotation, translation);
            MatrixSetTransform(g, planar, MatrixModeScale, sx, sy, one);
            // The scale stands on the left, as a local matrix stands left of its parent's world,
            // so it acts along the bone's own axes before rotation and translation.
            MatrixMultiply(g, local, planar, rigid);
        } else {
            // An exact comparison: only three scales equal to 1 pass a null scale pointer.
            const bool unit = scale[0] == one && scale[1] == one && scale[2] == one;
            ComposeTransformMatrix(g, local, unit ? FloatPtr(0u) : scale, rotation, translation);
        }
    }
    std::memmove(out.get(), node.At(&BoneNode::local).get(), sizeof(Matrix44));
}
TITLE_FUNCTION(0x8211dda8, GetBoneNodeMatrix);

void UpdateSkeletonPose(Guest& g, SkeletonPosePtr pose, uint8_t skin) {
    if (pose->worldMatrices == 0u) return;
    const SkeletonDefinitionPtr def(pose->definition);
    const MatrixPtr worlds(pose->worldMatrices);
    const int32_t n = pose->boneCount;
    StackBuffer frame(g, sizeof(Matrix44));
    const MatrixPtr local = frame.As<Matrix44>();
    // Ascending order is required: a child multiplies by its parent's world from this same pass.
    for (int32_t i = 0; i < n; ++i) {
        const BoneDefinitionPtr bone = GetSkeletonBone(g, def, i);
        // A bone that cannot be fetched keeps the world matrix it had.
        if (!bone) continue;
        if (const BoneNodePtr node = NodeOf(pose, i)) {
            GetBoneNodeMatrix(g, node, local);
        } else {
            CopyBoneRestMatrix(g, bone, local);
        }
        const int32_t parent = bone->parent;
        AssertMsg(g, parent < i, pose_data::kBoneParentOrderFormat, i, parent);
        // A parent that is not a bone of the pose places the bone as a root.
        if (parent >= 0 && parent < n) {
            MatrixMultiply(g, worlds + i, local, worlds + parent);
        } else {
            worlds[i] = *local;
        }
    }
    // Comes after the loop because skinning reads the finished world matrices.
    if (skin) ComputeSkinningMatrices(g, pose);
}
TITLE_FUNCTION(0x8211e2d8, UpdateSkeletonPose);

// Bypasses the nodes, so the copied matrices last until the next `UpdateSkeletonPose` overwrites
// them.
void SetPoseWorldMatrices(Guest& g, SkeletonPosePtr pose, MatrixPtr source, int32_t capacity) {
    const int32_t bones = pose->boneCount;
    Assert(g, capacity >= bones);
    // Never read past what the sender has room for.
    const int32_t copied = bones < capacity ? bones : capacity;
    // With 60 bones and a capacity of 50, 50 matrices are copied and the last ten keep their
    // earlier values. A negative capacity copies nothing.
    if (copied > 0 && pose->worldMatrices != 0u && source)
        std::memmove(GuestToHost(pose->worldMatrices), source.get(), uint32_t(copied) * sizeof(Matrix44));
    ComputeSkinningMatrices(g, pose);
}
TITLE_FUNCTION(0x8211da58, SetPoseWorldMatrices);

namespace {
using data_origin::C;
// Table slots are 4 bytes apart and called by position, so their order is fixed. The conversions
// in the texts must match the arguments passed to `AssertMsg`: two integers for the node index and
// parent order, none for the weight.
const TitleDatum kSkeletonPoseData[] = {
    DatumU32("SkeletonPose vtable: delete", kSkeletonPoseVtable, GuestAddressOf<&DeleteSkeletonPose>(), C),
    DatumU32("SkeletonPose vtable: root matrix", kSkeletonPoseVtable + 4,
             GuestAddressOf<&GetPoseRootMatrix>(), C),
    DatumU32("SkeletonPose vtable: skinning matrices", kSkeletonPoseVtable + 8,
             GuestAddressOf<&GetPoseSkinningPointers>(), C),
    DatumU32("SkeletonPose vtable: skinning matrix count", kSkeletonPoseVtable + 12,
             GuestAddressOf<&GetPoseSkinningCount>(), C),
    DatumText("skeleton pose: bone node index format", pose_data::kBoneNodeIndexFormat, "Bone node %d of %d",
              C),
    DatumText("skeleton pose: bone matrix weight format", pose_data::kBoneMatrixWeightFormat,
              "Bone matrix needs weight 1", C),
    DatumText("skeleton pose: parent order format", pose_data::kBoneParentOrderFormat,
              "Bone %d has parent %d", C),
};
TITLE_DATA_TABLE(kSkeletonPoseData);
}  // namespace

}  // namespace title
