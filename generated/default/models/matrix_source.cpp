/*
 * Builds the two kinds of object a drawn part can take its matrices from, and fills their class
 * tables so a caller can ask either kind the same three questions. A palette resolves its bone
 * numbers once, at construction, into addresses inside the pose's skinning matrix array; new
 * matrix contents show through, but the array must stay where it is. An attachment keeps only the
 * bone number and works out its matrix anew at each request. Both hold the pose by address, so the
 * pose must outlive them.
 */
#include "generated/default/models/matrix_source.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/models/pose_data.h"
#include "generated/default/title_data.h"

namespace title {

void ConstructSkinPalette(Guest&, SkinPalettePtr palette, SkeletonPosePtr pose,
                          GuestPtr<be<int16_t>> boneTable) {
    palette->vtable = pose_data::kSkinPaletteVtable;
    palette->pose = pose.address();
    const uint32_t skins = pose->skinningMatrices;
    const int32_t bones = pose->boneCount;
    // All 32 entries are written, so none keeps old memory contents; a non-null table must
    // therefore hold at least 32 values.
    for (int32_t k = 0; k < kSkinPaletteSize; ++k) {
        // The signed 16-bit step turns a stored 0xFFFF into -1. A null table gives -1 throughout,
        // hence a palette of zeros.
        const int32_t index = boneTable ? int32_t(int16_t(boneTable[uint32_t(k)])) : -1;
        // An address past the pose's matrices would be read as one by the draw.
        const bool inside = skins != 0u && index >= 0 && index < bones;
        // With 64-byte matrices, index 3 gives skins + 192.
        palette->matrices[k] = inside ? skins + uint32_t(index) * sizeof(Matrix44) : 0u;
    }
}
TITLE_FUNCTION(0x8211d928, ConstructSkinPalette);

SkinPalettePtr CreateSkinPalette(Guest& g, SkeletonPosePtr pose, GuestPtr<be<int16_t>> boneTable) {
    const SkinPalettePtr palette(AllocTracked(g, sizeof(SkinPalette)));
    if (palette) ConstructSkinPalette(g, palette, pose, boneTable);
    return palette;
}
TITLE_FUNCTION(0x8211db08, CreateSkinPalette);

BoneAttachmentPtr CreateBoneAttachment(Guest& g, SkeletonPosePtr pose, int32_t bone) {
    const BoneAttachmentPtr attachment(AllocTracked(g, sizeof(BoneAttachment)));
    if (!attachment) return attachment;
    attachment->vtable = pose_data::kBoneAttachmentVtable;
    attachment->pose = pose.address();
    // Stored unchecked, since the range is tested at each computation. The matrix field stays
    // unset until the first one.
    attachment->bone = bone;
    return attachment;
}
TITLE_FUNCTION(0x8211db60, CreateBoneAttachment);

// The result lives inside the attachment and the next call overwrites it, so a caller that needs
// to keep it must copy it.
MatrixPtr ComputeBoneAttachmentMatrix(Guest& g, BoneAttachmentPtr attachment) {
    const SkeletonPosePtr pose(attachment->pose);
    const MatrixPtr out = attachment.At(&BoneAttachment::matrix);
    const MatrixPtr root = pose.At(&SkeletonPose::root);
    const int32_t bone = attachment->bone;
    // A bone the pose does not hold follows the root, as -1 does.
    if (bone >= 0 && bone < int32_t(pose->boneCount) && pose->worldMatrices != 0u) {
        MatrixMultiply(g, out, MatrixPtr(pose->worldMatrices) + bone, root);
    } else {
        *out = *root;
    }
    return out;
}
TITLE_FUNCTION(0x8211d8b8, ComputeBoneAttachmentMatrix);

uint32_t GetSkinPaletteMatrices(Guest&, SkinPalettePtr palette) {
    // This is the palette's address plus 8, past two 4-byte fields. It leads to a list of matrix
    // addresses, not to the matrices themselves.
    return palette.address() + offsetof(SkinPalette, matrices);
}
TITLE_FUNCTION(0x8211d998, GetSkinPaletteMatrices);

// The count is fixed and includes empty entries, so a reader has to expect addresses of 0.
int32_t GetSkinPaletteSize(Guest&, SkinPalettePtr) { return kSkinPaletteSize; }
TITLE_FUNCTION(0x8211d9a0, GetSkinPaletteSize);

MatrixPtr GetOwnerPoseRootMatrix(Guest&, uint32_t source) {
    // Offset 4 is the pose field in both structures, which is why an untyped address is enough
    // here.
    return SkeletonPosePtr(Load32(source + 4)).At(&SkeletonPose::root);
}
TITLE_FUNCTION(0x8211d988, GetOwnerPoseRootMatrix);

// An attachment carries no skinning matrices: it places its part whole.
uint32_t GetAttachmentMatrices(Guest&, BoneAttachmentPtr) { return 0; }
TITLE_FUNCTION_SYNTHETIC(GetAttachmentMatrices);

int32_t GetAttachmentMatrixCount(Guest&, BoneAttachmentPtr) { return 0; }
TITLE_FUNCTION_SYNTHETIC(GetAttachmentMatrixCount);

namespace {
using data_origin::C;
// Slots 1 to 3, as `SubmitRenderable` asks them: the placing matrix, the
// skinning matrices and their count.
const TitleDatum kMatrixSourceClasses[] = {
    DatumU32("SkinPalette vtable: placing matrix", pose_data::kSkinPaletteVtable + 4,
             GuestAddressOf<&GetOwnerPoseRootMatrix>(), C),
    DatumU32("SkinPalette vtable: matrices", pose_data::kSkinPaletteVtable + 8,
             GuestAddressOf<&GetSkinPaletteMatrices>(), C),
    DatumU32("SkinPalette vtable: matrix count", pose_data::kSkinPaletteVtable + 12,
             GuestAddressOf<&GetSkinPaletteSize>(), C),
    DatumU32("BoneAttachment vtable: placing matrix", pose_data::kBoneAttachmentVtable + 4,
             GuestAddressOf<&ComputeBoneAttachmentMatrix>(), C),
    DatumU32("BoneAttachment vtable: matrices", pose_data::kBoneAttachmentVtable + 8,
             GuestAddressOf<&GetAttachmentMatrices>(), C),
    DatumU32("BoneAttachment vtable: matrix count", pose_data::kBoneAttachmentVtable + 12,
             GuestAddressOf<&GetAttachmentMatrixCount>(), C),
    DatumU32("SkinPalette vtable: delete", pose_data::kSkinPaletteVtable, pose_data::kDeleteModelObjectEntry,
             C),
    DatumU32("BoneAttachment vtable: delete", pose_data::kBoneAttachmentVtable,
             pose_data::kDeleteModelObjectEntry, C),
};
TITLE_DATA_TABLE(kMatrixSourceClasses);
}  // namespace

}  // namespace title
