/*
 * Shows a frame's value as two digits by shifting parts of one posed model and placing that model
 * at one of two ends. Construction takes a render slot; LoadSceneModel makes the model instance,
 * which SetUpDigitDisplayModel needs before it can dress materials, find the digit parts and pick
 * a light. RenderDigitDisplay then reads the slot's frame under a read lock, moves the parts,
 * unlocks and draws. The ownsSlot flag links loader and destructor: it is cleared when a caller's
 * slot replaces the object's own, and only an owned slot is released.
 */
#include "generated/default/render/objects/digit_display_object.h"

#include <cmath>
#include <cstring>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/material.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_utils.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {

// Sizes both the lookup scratch array and the draw order in SetUpDigitDisplayModel, so it has to
// agree with the number of entries in kDigitPartNames.
constexpr uint32_t kDigitPartLookups = 14;
// Which of the fourteen looked-up parts each digit part is, in field order.
constexpr uint32_t kDigitPartOfLookup[kDigitPartCount] = {10, 9, 6, 5, 8, 7, 4, 3};

// Reuses the address of the embedded model object as a plain render object, which holds as long as
// RenderObject stays the first member of ModelRenderObject.
RenderObjectPtr DigitBase(DigitDisplayObjectPtr object) {
    return RenderObjectPtr(object.At(&DigitDisplayObject::base).address());
}

}  // namespace

// Builds in memory the caller provides. The base constructor runs first, so the table address
// stored after it is the one that stays.
DigitDisplayObjectPtr ConstructDigitDisplayObject(Guest& g, DigitDisplayObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&DigitDisplayObject::base));
    object->base.base.vtable = kDigitDisplayVtable;
    NameRenderObject(g, DigitBase(object), kDigitDisplayTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = CreateHandleObject2076(g, table);
    object->ownsSlot = 1;
    // Negative means no part, the same reading SetUpDigitDisplayModel gives to a failed lookup.
    for (uint32_t i = 0; i < kDigitPartCount; ++i) object->digitParts[i] = -1;
    object->side = -1;
    return object;
}
TITLE_FUNCTION(0x820e7820, ConstructDigitDisplayObject);

// Tears down in reverse: slot and model instance go while the base is still whole, and the base is
// destroyed last.
void DestroyDigitDisplayObject(Guest& g, DigitDisplayObjectPtr object) {
    object->base.base.vtable = kDigitDisplayVtable;
    // A slot handed in through LoadSceneModel belongs to its giver, so it must not be released
    // here.
    if (object->ownsSlot) ReleaseObjectSlot(g, DigitBase(object));
    ReleaseOwnedModelInstance(g, object.At(&DigitDisplayObject::base).At(&ModelRenderObject::modelInstance));
    DestroyModelRenderObject(g, object.At(&DigitDisplayObject::base));
}
TITLE_FUNCTION(0x820e76c8, DestroyDigitDisplayObject);

// Bit 0 of flags asks for the memory to be freed as well. The returned pointer is then only an
// address and must not be dereferenced.
DigitDisplayObjectPtr DeleteDigitDisplayObject(Guest& g, DigitDisplayObjectPtr object, uint32_t flags) {
    DestroyDigitDisplayObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e77d0, DeleteDigitDisplayObject);

// May be called again on the same object: the earlier instance is released before a new one is
// made. It has to run before SetUpDigitDisplayModel, which uses the resource, the instance and the
// side stored here.
void LoadSceneModel(Guest& g, DigitDisplayObjectPtr object, int32_t side, uint32_t handle) {
    // Leaves the object exactly as it was when a quit is pending, including its side and slot.
    if (calls::QuitRequested(g)) return;
    object->side = side;
    ReleaseOwnedModelInstance(g, object.At(&DigitDisplayObject::base).At(&ModelRenderObject::modelInstance));
    const uint32_t resource = calls::FindModelResource(g, kDigitModelName);
    object->base.modelResource = resource;
    // A missing model leaves the object without one: it then draws nothing.
    if (resource != 0) {
        object->base.modelInstance = calls::CreateSceneNode(g, calls::ResourceModel(g, resource));
        if (ModelInstancePtr instance{object->base.modelInstance})
            calls::UpdateSkeletonPose(g, instance->pose, 1);
    }
    if (handle != 0) {
        // The object's own slot is given back before the handle overwrites it, otherwise the
        // handle to it would be lost. Clearing ownsSlot also keeps a second call from releasing
        // the slot a first call was given.
        if (object->ownsSlot) ReleaseObjectSlot(g, DigitBase(object));
        object->ownsSlot = 0;
        object->base.base.slot = handle;
    }
}
TITLE_FUNCTION(0x820e7748, LoadSceneModel);

// Matches materials and parts by name, so the names in the data table must agree with those in the
// model. Without a resource or an instance it returns before changing anything.
void SetUpDigitDisplayModel(Guest& g, DigitDisplayObjectPtr object) {
    if (calls::QuitRequested(g)) return;
    const uint32_t resource = object->base.modelResource;
    ModelInstancePtr instance(object->base.modelInstance);
    if (resource == 0 || !instance) return;

    const uint32_t labelled = FindLabelledTexture(g, kDigitLabelFormat, TeamWordLabel(g, 0));
    const uint32_t stage_three = calls::FindTexture(g, kDigitStageThreeTexture);
    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    const uint32_t effect_one = calls::FindDrawDescription(g, library, kDigitEffectOne, kDigitEffectFormat);
    const uint32_t effect_two = calls::FindDrawDescription(g, library, kDigitEffectTwo, kDigitEffectFormat);

    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    // The textures and effects were looked up once above, and each material takes what its name
    // calls for. A material with an unlisted name keeps what it came with.
    for (int32_t i = 0; i < range.count; ++i) {
        MaterialPtr material = MaterialPtr(range.array) + i;
        // An unnamed material cannot match, so its characters are not read.
        if (uint32_t(material->name.length) == 0) continue;
        const uint32_t name = material->name.chars.address();
        if (GuestTextsEqual(name, kDigitMaterialEffectA) || GuestTextsEqual(name, kDigitMaterialEffectB)) {
            material->effect = effect_two;
        } else if (GuestTextsEqual(name, kDigitMaterialLabelled)) {
            material->samplerTextures[0] = labelled;
            material->effect = effect_two;
        } else if (GuestTextsEqual(name, kDigitMaterialTexturedA) ||
                   GuestTextsEqual(name, kDigitMaterialTexturedB)) {
            // These two materials get textures in stages 0 and 3 but keep their own effect, unlike
            // the labelled one, which changes stage 0 and the effect.
            material->samplerTextures[0] = labelled;
            material->samplerTextures[3] = stage_three;
        } else if (GuestTextsEqual(name, kDigitMaterialEffectOne)) {
            material->effect = effect_one;
        }
    }

    object->base.model = calls::ResourceModel(g, resource);
    // The indices lie in guest memory because SetPartDrawOrder takes them by guest address, in the
    // same order as the names.
    StackBuffer found(g, kDigitPartLookups * 4);
    GuestPtr<be<int32_t>> parts(found.address());
    bool all_found = true;
    for (uint32_t i = 0; i < kDigitPartLookups; ++i) {
        parts[i] = calls::FindPartIndex(g, object->base.model, kDigitPartNames[i]);
        all_found = all_found && int32_t(parts[i]) >= 0;
    }
    // Lookups follow the draw order, while digitParts alternates tens and ones. Field 0 takes
    // lookup 10 (tens_1), field 1 takes lookup 9 (ones_1) and field 6 takes lookup 4 (tens_4).
    // ShiftDigitParts depends on even fields being tens and odd fields being ones.
    for (uint32_t i = 0; i < kDigitPartCount; ++i)
        object->digitParts[i] = int32_t(parts[kDigitPartOfLookup[i]]);

    // The light follows the side held at this moment, so the loader must have stored it first.
    ScopedGameString light_name(g, object->side == 0 ? kDigitLightSideZero : kDigitLightOtherSide);
    object->base.sceneLights[0] = calls::FindSceneLight(g, calls::SceneLightRegistry(g), light_name.ptr());
    object->base.sceneLightCount = 1u;
    // A missing part would put index -1 into the draw order: the instance then
    // keeps its own order.
    if (all_found)
        calls::SetPartDrawOrder(g, instance.address(), found.address(), int32_t(kDigitPartLookups));
}
TITLE_FUNCTION(0x820e7210, SetUpDigitDisplayModel);

namespace {

// Gives the translation (offset, 0, 0) to every valid part of one digit column.
void ShiftDigitParts(Guest& g, DigitDisplayObjectPtr object, uint32_t first, int32_t digit) {
    StackBuffer shift(g, sizeof(Matrix44));
    MatrixSetTransform(g, shift.As<Matrix44>(), MatrixModeTranslate, DigitCellOffset(g, digit), 0.0f, 0.0f);
    ModelInstancePtr instance(object->base.modelInstance);
    // Stepping by two from 0 visits the tens parts in fields 0, 2, 4 and 6; from 1 it visits the
    // ones parts in 1, 3, 5 and 7.
    for (uint32_t i = first; i < kDigitPartCount; i += 2) {
        const uint32_t part = calls::PartEntry(g, instance, object->digitParts[i]);
        if (part != 0) calls::SetNodeMatrix(g, part, shift.address());
    }
}

}  // namespace

// The pass is ignored: each call does the full draw. All use of the record lies between the lock
// and the unlock, and every exit after a successful lock releases it.
void RenderDigitDisplay(Guest& g, DigitDisplayObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.base.slot;
    GuestPtr<DigitDisplayFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;
    ModelInstancePtr instance(object->base.modelInstance);
    SkeletonPosePtr pose(instance ? uint32_t(instance->pose) : 0u);
    // No model, or a pose with more bones than the frame carries: nothing to draw.
    if (!pose || int32_t(pose->boneCount) > int32_t(kDigitDisplayBones)) {
        UnlockRenderSlotRead(g, table, handle);
        return;
    }
    calls::SetPoseWorldMatrices(g, pose.address(), record.At(&DigitDisplayFrame::bones).address(),
                                int32_t(kDigitDisplayBones));

    // A value of exactly 0 keeps the side from the last frame or the loader.
    const float side_value = record->side;
    if (side_value > 0.0f) {
        object->side = 0;
    } else if (side_value < 0.0f) {
        object->side = 1;
    }

    // Both digits start on the blank cell and stay there when the frame hides them.
    int32_t ones = kBlankDigitCell;
    int32_t tens = kBlankDigitCell;
    if (record->digitsVisible != 0) {
        // At 100 or more, or for a NaN, the comparison fails and the value becomes 0. Otherwise
        // 12.3 rounds up to 13 and gives tens 1 and ones 3, 75 gives 15, and 59.2 rounds up to 60,
        // whose remainder is 0. The rounded value is written back to the record, so this must stay
        // ahead of the unlock.
        float v = record->value;
        v = double(v) < LoadF64(kDigitWrapLimit) ? std::ceil(v) : 0.0f;
        record->value = v;
        StackBuffer digits(g, 12);
        GuestPtr<be<int32_t>> split(digits.address());
        SplitDecimalDigits(g, SaturateToInt32(v) % 60, split, split + 1, split + 2);
        ones = split[0];
        tens = split[1];
    }
    ShiftDigitParts(g, object, 0, tens);
    ShiftDigitParts(g, object, 1, ones);
    UnlockRenderSlotRead(g, table, handle);

    const uint32_t lights = std::min<uint32_t>(object->base.sceneLightCount, 2u);
    for (uint32_t i = 0; i < lights; ++i) {
        if (const uint32_t light = object->base.sceneLights[i])
            calls::UploadModelShaderConstants(g, light, i, 1, 1);
    }

    // Scaled, turned, then moved to its end: the left factor applies first.
    StackBuffer placement(g, 3 * sizeof(Matrix44));
    MatrixPtr scale(placement.address());
    MatrixPtr turn(placement.address() + 64);
    MatrixPtr p(placement.address() + 128);
    // An unset side of -1 is placed like side 0: turned by the placement angle and moved to -14 on
    // x. Side 1 is not turned and goes to +14.
    const int32_t side = object->side;
    const bool placed = side == 0 || side == -1 || side == 1;
    Assert(g, placed);
    if (placed) {
        const float s = LoadF32(kDigitModelScale);
        const float d = LoadF32(kDigitPlacementDistance);
        MatrixSetTransform(g, scale, MatrixModeScale, s, s, s);
        MatrixSetTransform(g, turn, MatrixModeRotateY, side == 1 ? 0.0f : LoadF32(kDigitPlacementAngle), 0.0f,
                           0.0f);
        MatrixMultiply(g, p, scale, turn);
        MatrixSetTransform(g, turn, MatrixModeTranslate, side == 1 ? d : -d, 0.0f, 0.0f);
        // The finished placement ends up in the matrix named scale, since turn and p are reused as
        // steps on the way. That is the one copied into the pose root below.
        MatrixMultiply(g, scale, p, turn);
    }

    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 1);
    GfxSetRenderFlag(g, kRenderFlagNoCull, 1);
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 1);
    GfxSetRenderFlag(g, kRenderFlagDepthLessEqual, 1);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    GfxSetAlphaTest(g, 8);
    if (placed)
        std::memcpy(GuestToHost(pose.At(&SkeletonPose::root).address()), GuestToHost(scale.address()), 64);
    // The root must be in place before this call, and the alpha test, blending and culling states
    // set for it are put back right after.
    calls::DrawModelInstance(g, instance.address());
    GfxSetAlphaTest(g, 0);
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
    GfxSetRenderFlag(g, kRenderFlagNoCull, 0);
}
TITLE_FUNCTION(0x820e6d28, RenderDigitDisplay);

// Ties the table address stored by the constructor and destructor to this type's delete, render
// and set-up functions.
KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(DigitDisplayObject, kDigitDisplayVtable, DeleteDigitDisplayObject,
                                    RenderDigitDisplay, SetUpDigitDisplayModel)

namespace {
using data_origin::C;
// The image spaces these texts tightly: each fits before the next address.
const TitleDatum kDigitDisplayData[] = {
    DatumText("digit display: type name", kDigitDisplayTypeName, "digit display", C),
    DatumText("digit display: model", kDigitModelName, "models/shotclock.x", C),
    DatumText("digit display: label format", kDigitLabelFormat, "teams/%s_clock", C),
    DatumText("digit display: stage-3 texture", kDigitStageThreeTexture, "fx/clock_env", C),
    DatumText("digit display: effect one", kDigitEffectOne, "clock_glow", C),
    DatumText("digit display: effect two", kDigitEffectTwo, "clock_face", C),
    DatumText("digit display: material effect A", kDigitMaterialEffectA, "digit_lit", C),
    DatumText("digit display: material effect B", kDigitMaterialEffectB, "digit_dim", C),
    DatumText("digit display: labelled material", kDigitMaterialLabelled, "logo", C),
    DatumText("digit display: textured material A", kDigitMaterialTexturedA, "housing", C),
    DatumText("digit display: textured material B", kDigitMaterialTexturedB, "frame", C),
    DatumText("digit display: material effect one", kDigitMaterialEffectOne, "glow", C),
    DatumText("digit display: part 1", kDigitPartNames[0], "base", C),
    DatumText("digit display: part 2", kDigitPartNames[1], "housing", C),
    DatumText("digit display: part 3", kDigitPartNames[2], "face", C),
    DatumText("digit display: part 4", kDigitPartNames[3], "ones_4", C),
    DatumText("digit display: part 5", kDigitPartNames[4], "tens_4", C),
    DatumText("digit display: part 6", kDigitPartNames[5], "ones_2", C),
    DatumText("digit display: part 7", kDigitPartNames[6], "tens_2", C),
    DatumText("digit display: part 8", kDigitPartNames[7], "ones_3", C),
    DatumText("digit display: part 9", kDigitPartNames[8], "tens_3", C),
    DatumText("digit display: part 10", kDigitPartNames[9], "ones_1", C),
    DatumText("digit display: part 11", kDigitPartNames[10], "tens_1", C),
    DatumText("digit display: part 12", kDigitPartNames[11], "glass", C),
    DatumText("digit display: part 13", kDigitPartNames[12], "light", C),
    DatumText("digit display: part 14", kDigitPartNames[13], "shadow", C),
    DatumText("digit display: light of side 0", kDigitLightSideZero, "clock_light_a", C),
    DatumText("digit display: light of the other side", kDigitLightOtherSide, "clock_light_b", C),
    DatumF64("digit display: wrap limit", kDigitWrapLimit, 100.0, C),
    DatumF32("digit display: model scale", kDigitModelScale, 1.0f, C),
    DatumF32("digit display: placement distance", kDigitPlacementDistance, 14.0f, C),
    DatumF32("digit display: placement angle", kDigitPlacementAngle, 3.14159265f, C),
};
// The order of the part names matters twice: it is the draw order, and kDigitPartOfLookup refers
// to it by position. Moving a name means changing that array too.
TITLE_DATA_TABLE(kDigitDisplayData);
}  // namespace

}  // namespace title
