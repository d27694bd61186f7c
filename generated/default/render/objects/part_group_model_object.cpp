/*
 * Draws one model as four separately chosen part groups. The constructor finds the model resource
 * and creates the instance, set-up looks up the group entries and fills the instance's materials
 * with textures, and render scales the root, refreshes one texture stage and draws the groups. All
 * three work on the instance held in the base, and a null instance makes set-up and render return
 * at once. The group fields carry the result of set-up to render, where zero stands for a group
 * that is not drawn.
 */
#include "generated/default/render/objects/part_group_model_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_draw.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_frame.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {

RenderObjectPtr PartGroupBase(PartGroupModelObjectPtr object) {
    return RenderObjectPtr(object.At(&PartGroupModelObject::base).address());
}
// Texts of one table lie 32 bytes apart, so entry 2 of the part names is at 0x840e0000 + 64 =
// 0x840e0040.
uint32_t PartGroupText(uint32_t first, uint32_t i) { return first + i * kPartGroupTextSize; }

// Looks the part up by name in the instance's group; i counts from zero, so 0 asks for P1 and 5
// for P6.
int32_t PartIndex(Guest& g, ModelInstancePtr instance, uint32_t i) {
    return calls::FindPartIndex(g, instance->group, PartGroupText(kPartGroupPartNames, i));
}

// The label texture of one format: registered under its name, then found.
uint32_t LabelTexture(Guest& g, uint32_t format, uint32_t label) {
    // Without a label there is no name to build, and the zero returned ends up as the texture of
    // the stage it was meant for.
    if (label == 0) return 0;
    constexpr uint32_t kNameRoom = 256;
    StackBuffer name(g, kNameRoom);
    // The label replaces the format's %s: a label "abc" with the first format gives
    // "teams/floor/abc_court.dds". The same text serves to register and to find the texture, so
    // the buffer has to live through both calls.
    crt::Snprintf(g, name.address(), kNameRoom, format, label);
    CallGuest(g, GuestAddressOf<&AddResourceKind1>(), name.address(), 0u, 0u, 4u);
    return calls::FindTexture(g, name.address());
}

// Gives zero while there is no render manager; callers store that zero as the texture.
uint32_t ScaledTarget0(Guest& g) {
    RenderManagerPtr manager = GetRenderManager(g);
    return manager ? uint32_t(manager->targets[0]) : 0u;
}

void DrawGroup(Guest& g, uint32_t part, const calls::MaterialRange& range) {
    // A group whose part the model lacks has nothing to draw.
    if (part == 0) return;
    // Each group is handed the material range of the whole instance, not one of its own.
    CallGuest(g, GuestAddressOf<&DrawMeshParts>(), part, range.array, range.count, 0u);
}

}  // namespace

// Leaves an object that can be rendered before set-up has run: the groups start at zero, which
// DrawGroup skips.
PartGroupModelObjectPtr ConstructPartGroupModelObject(Guest& g, PartGroupModelObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&PartGroupModelObject::base));
    object->base.base.vtable = kPartGroupVtable;
    NameRenderObject(g, PartGroupBase(object), kPartGroupTypeName);
    // This object reads no per-frame record, so it holds no slot.
    object->base.base.slot = kNoRenderSlotHandle;
    object->groupD = 0u;
    object->groupC = 0u;
    object->groupA = 0u;
    object->groupB = 0u;
    object->reserved[0] = 0u;
    object->reserved[1] = 0u;
    const uint32_t resource = calls::FindModelResource(g, kPartGroupModelName);
    object->base.modelResource = resource;
    // Without its model the object has no instance: set-up and render skip it.
    if (resource == 0) return object;
    object->base.model = calls::ResourceModel(g, resource);
    object->base.modelInstance = calls::CreateSceneNode(g, object->base.model);
    // Node creation can leave the field zero even when the resource was found, so the instance is
    // tested again before its pose is used.
    if (ModelInstancePtr instance{object->base.modelInstance})
        calls::UpdateSkeletonPose(g, instance->pose, 1);
    return object;
}
TITLE_FUNCTION(0x820e0470, ConstructPartGroupModelObject);

// The table is set back to this class first, so a virtual call during teardown resolves here. The
// instance is released while the base part is still intact, and through the address of its field.
void DestroyPartGroupModelObject(Guest& g, PartGroupModelObjectPtr object) {
    object->base.base.vtable = kPartGroupVtable;
    ReleaseOwnedModelInstance(g,
                              object.At(&PartGroupModelObject::base).At(&ModelRenderObject::modelInstance));
    DestroyModelRenderObject(g, object.At(&PartGroupModelObject::base));
}
TITLE_FUNCTION(0x820e0548, DestroyPartGroupModelObject);

PartGroupModelObjectPtr DeletePartGroupModelObject(Guest& g, PartGroupModelObjectPtr object, uint32_t flags) {
    DestroyPartGroupModelObject(g, object);
    // Bit 0 asks for the storage to be freed too: flags 1 frees it, flags 0 only destroys. After a
    // free the returned pointer is just an address.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e05a8, DeletePartGroupModelObject);

// Tells only that the constructor got an instance, not that set-up has run.
uint32_t HasModelInstance(Guest&, PartGroupModelObjectPtr object) {
    return object->base.modelInstance != 0u ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(HasModelInstance);

// An early return here leaves the group fields as the constructor set them, so a later render
// draws no group.
void SetUpPartGroupModel(Guest& g, PartGroupModelObjectPtr object) {
    if (calls::QuitRequested(g)) return;
    ModelInstancePtr instance(object->base.modelInstance);
    if (!instance) return;

    // P1 is group A, P2 group B, P4 group C and P6 group D; P3 and P5 are
    // only scaled below.
    int32_t parts[6];
    for (uint32_t i = 0; i < 6; ++i) parts[i] = PartIndex(g, instance, i);
    // Indexes count from zero: P4 is parts[3] and P6 is parts[5].
    object->groupA = calls::PartEntry(g, instance, parts[0]);
    object->groupB = calls::PartEntry(g, instance, parts[1]);
    object->groupC = calls::PartEntry(g, instance, parts[3]);
    object->groupD = calls::PartEntry(g, instance, parts[5]);

    const uint32_t label = TeamWordLabel(g, 0);
    // This mode stays on for the lookups below and is switched off after the last one. No path in
    // between returns, and one added there would have to switch it off as well.
    SetQuietResourceLookup(g, 1);
    uint32_t labelled[3];
    for (uint32_t i = 0; i < 3; ++i)
        labelled[i] = LabelTexture(g, PartGroupText(kPartGroupLabelFormats, i), label);
    // Only the first format's texture gets this setting; the lookup may have given zero, hence the
    // test.
    if (GuestPtr<TextureResource> l1{labelled[0]}) l1->anisotropic = 1;
    const uint32_t f1 = calls::FindTexture(g, PartGroupText(kPartGroupTextures, 0));
    const uint32_t f2 = calls::FindTexture(g, PartGroupText(kPartGroupTextures, 1));
    const uint32_t target = ScaledTarget0(g);
    const uint32_t f3 = calls::FindTexture(g, PartGroupText(kPartGroupTextures, 2));
    const uint32_t e =
        calls::FindDrawDescription(g, Load32(render_manager_data::kDrawDescriptionLibraryGlobal),
                                   kPartGroupDescription, kPartGroupDescriptionFormat);
    SetQuietResourceLookup(g, 0);

    calls::CreateMaterialInstances(g, instance.address());
    // Taken after the material instances are created, because the loop below writes through this
    // range.
    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    // Stage-0 texture by material name N1 to N4; other names keep theirs.
    const uint32_t stage0_of_name[4] = {labelled[1], labelled[0], f1, labelled[2]};
    // Every material gets the same draw description and stages 1, 2 and 5; only stage 0 depends on
    // its name.
    for (int32_t m = 0; m < range.count; ++m) {
        MaterialPtr material = MaterialPtr(range.array) + m;
        material->effect = e;
        material->samplerTextures[1] = f2;
        material->samplerTextures[2] = f3;
        material->samplerTextures[5] = target;
        for (uint32_t n = 0; n < 4; ++n) {
            if (GameStringEquals(g, material.At(&Material::name),
                                 GuestPtr<char>(PartGroupText(kPartGroupMaterialNames, n)))) {
                // A zero texture is stored as well, so without a team label N1, N2 and N4 lose the
                // stage-0 texture they had.
                material->samplerTextures[0] = stage0_of_name[n];
                break;
            }
        }
    }

    StackBuffer scale(g, sizeof(Matrix44));
    const float s1 = LoadF32(kPartGroupPartScale);
    // Only x and y are scaled, z keeps its size. With the table's 1.0 the matrix is the identity.
    MatrixSetTransform(g, scale.As<Matrix44>(), MatrixModeScale, s1, s1, 1.0f);
    // These are P6, P4, P5 and P3 in that order; P1 and P2 get no matrix. A part the model lacks
    // gives a zero entry and is passed over.
    for (uint32_t i : {5u, 3u, 4u, 2u}) {
        if (const uint32_t part = calls::PartEntry(g, instance, PartIndex(g, instance, i)))
            calls::SetNodeMatrix(g, part, scale.address());
    }
}
TITLE_FUNCTION_SYNTHETIC(SetUpPartGroupModel);

// The pose is required because the root matrix is written into it and it is what gets submitted.
void RenderPartGroupModel(Guest& g, PartGroupModelObjectPtr object, uint32_t) {
    ModelInstancePtr instance(object->base.modelInstance);
    if (!instance || instance->pose == 0u) return;
    SkeletonPosePtr pose(instance->pose);
    const float s2 = LoadF32(kPartGroupModelScale);
    // The root is rewritten on each call with a pure scale, so it must be set before the pose is
    // submitted below.
    MatrixSetTransform(g, pose.At(&SkeletonPose::root), MatrixModeScale, s2, s2, s2);

    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    const uint32_t target = ScaledTarget0(g);
    // Set-up stored this target too; storing it again makes the draw use the one the manager holds
    // now.
    for (int32_t m = 0; m < range.count; ++m) (MaterialPtr(range.array) + m)->samplerTextures[5] = target;

    StackBuffer white(g, 16);
    constexpr int32_t kAllOnes = 2;
    Vec4SetAxis(g, FloatPtr(white.address()), kAllOnes);
    // Set before the first group, so that the groups do not draw with colour constants left by an
    // earlier object.
    SetColorConstantsIfChanged(g, FloatPtr(white.address()));
    SubmitRenderable(g, pose.address());

    // Group D has to come before the flag is raised; the other three draw with it on.
    DrawGroup(g, object->groupD, range);
    // The call is made only when the bit is clear: with renderFlags 0x101 the test gives 256 and
    // the call is skipped.
    if ((uint32_t(TheGraphicsDevice()->renderFlags) & kPartGroupFlag) == 0)
        GfxSetRenderFlag(g, kPartGroupFlag, 1);
    DrawGroup(g, object->groupC, range);
    DrawGroup(g, object->groupA, range);
    DrawGroup(g, object->groupB, range);
    // Cleared whatever its state was on entry, so the flag does not carry over to the next object
    // or to group D of the next frame.
    GfxSetRenderFlag(g, kPartGroupFlag, 0);
}
TITLE_FUNCTION_SYNTHETIC(RenderPartGroupModel);

// HasModelInstance is not among these arguments; its entry is written by the data table below, at
// slot 8, which is 0x8200ffcc + 32 = 0x8200ffec.
KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(PartGroupModelObject, kPartGroupVtable, DeletePartGroupModelObject,
                                    RenderPartGroupModel, SetUpPartGroupModel)

namespace {
using data_origin::C;
// Texts in the 32-byte tables must fit with their terminator; the longest, F1's, takes 27 bytes.
// The type name has only the 8 bytes before the virtual table and uses 7.
const TitleDatum kPartGroupData[] = {
    DatumU32("part-group model vtable: has model instance", kPartGroupVtable + 4 * kPartGroupHasModelSlot,
             GuestAddressOf<&HasModelInstance>(), C),
    DatumText("part-group model: type name", kPartGroupTypeName, "pgroup", C),
    DatumText("part-group model: model", kPartGroupModelName, "models/court.x", C),
    DatumText("part-group model: part P1", kPartGroupPartNames + 0 * 32, "court_paint", C),
    DatumText("part-group model: part P2", kPartGroupPartNames + 1 * 32, "court_lines", C),
    DatumText("part-group model: part P3", kPartGroupPartNames + 2 * 32, "court_edge_home", C),
    DatumText("part-group model: part P4", kPartGroupPartNames + 3 * 32, "court_emblem", C),
    DatumText("part-group model: part P5", kPartGroupPartNames + 4 * 32, "court_edge_away", C),
    DatumText("part-group model: part P6", kPartGroupPartNames + 5 * 32, "court_boards", C),
    DatumText("part-group model: material N1", kPartGroupMaterialNames + 0 * 32, "paint", C),
    DatumText("part-group model: material N2", kPartGroupMaterialNames + 1 * 32, "emblem", C),
    DatumText("part-group model: material N3", kPartGroupMaterialNames + 2 * 32, "boards", C),
    DatumText("part-group model: material N4", kPartGroupMaterialNames + 3 * 32, "trim", C),
    // The floor registers its label textures itself, so they are files of its
    // own: the match's team textures (registered before it) name the others.
    DatumText("part-group model: label format 1", kPartGroupLabelFormats + 0 * 32, "teams/floor/%s_court.dds", C),
    DatumText("part-group model: label format 2", kPartGroupLabelFormats + 1 * 32, "teams/floor/%s_boards.dds", C),
    DatumText("part-group model: label format 3", kPartGroupLabelFormats + 2 * 32, "teams/floor/%s_banner.dds", C),
    DatumText("part-group model: texture F1", kPartGroupTextures + 0 * 32, "textures/court/court_1.dds", C),
    DatumText("part-group model: texture F2", kPartGroupTextures + 1 * 32, "textures/court/detail.dds", C),
    DatumText("part-group model: texture F3", kPartGroupTextures + 2 * 32, "textures/court/env.dds", C),
    DatumText("part-group model: draw description", kPartGroupDescription, "court", C),
    DatumF32("part-group model: part scale", kPartGroupPartScale, 1.0f, C),
    DatumF32("part-group model: model scale", kPartGroupModelScale, 1.0f, C),
};
TITLE_DATA_TABLE(kPartGroupData);
}  // namespace

}  // namespace title
