/*
 * Builds, loads and tears down the player figure object. Construction sets up the base, a render
 * slot and the textures that do not depend on the player; LoadSceneAssetsNumbered then ties the
 * figure to a roster record and creates its model instances. The load runs under the render
 * object's lock and may be repeated, releasing the old body before it makes a new one. The
 * ownsSlot flag carries slot ownership from construction through loading to destruction.
 * ApplyTeamMaterials later dresses the body with the fields the load leaves behind.
 */
#include "generated/default/render/objects/player_figure_object.h"

#include <cstring>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace team_render_data;
namespace calls = object_model_calls;

namespace {

// Roster indexes below 10 belong to group 0, the others to group 1.
constexpr int32_t kFigureGroupSize = 10;
constexpr int32_t kIconSlotCount = 5;

// Reinterprets the address of the embedded model object, which relies on RenderObject lying at its
// very start.
RenderObjectPtr FigureBase(PlayerFigureObjectPtr object) {
    return RenderObjectPtr(object.At(&PlayerFigureObject::base).address());
}
// Gives the address of the field, not the instance in it, because ReleaseOwnedModelInstance works
// on the owning field.
GuestPtr<be<uint32_t>> FigureBodyField(PlayerFigureObjectPtr object) {
    return object.At(&PlayerFigureObject::base).At(&ModelRenderObject::modelInstance);
}

uint32_t FindFigureFont(Guest& g, uint32_t name) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind2>(), name);
}

// The digit texture of `digit` in the names the team resources registered;
// a texture found is clamped on both axes.
uint32_t FindDigitTexture(Guest& g, const TeamSideNames& team, uint8_t number_style, int32_t digit) {
    // Without a label no file name can be built, so the figure gets no digit textures.
    if (team.label == 0) return 0;
    // The format depends on the number style, as for the kit texture in ApplyTeamMaterials: a
    // nonzero style builds the name from label and digit alone, style 0 also puts in the team's
    // variant.
    StackBuffer name(g, kResourceNameCapacity);
    const bool formed = number_style != 0
                            ? FormatResourceName(g, name.address(), kResourceNameCapacity, TeamPathFormat(6),
                                                 team.label, team.label, digit)
                            : FormatResourceName(g, name.address(), kResourceNameCapacity, TeamPathFormat(7),
                                                 team.label, team.label, team.variant, digit);
    if (!formed) return 0;
    GuestPtr<TextureResource> texture(calls::FindTexture(g, name.address()));
    if (texture) {
        // The flags are set on the registered texture itself, so other users of the same texture
        // see them too.
        texture->clampU = 1;
        texture->clampV = 1;
    }
    return texture.address();
}

}  // namespace

PlayerFigureObjectPtr ConstructPlayerFigureObject(Guest& g, PlayerFigureObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&PlayerFigureObject::base));
    // Clears only the figure's own 224 bytes, from offset 64 to 288. The base part before them was
    // just constructed and must not be wiped.
    std::memset(GuestToHost(object.address() + sizeof(ModelRenderObject)), 0,
                sizeof(PlayerFigureObject) - sizeof(ModelRenderObject));
    // Set after the base constructor has run, so that the figure's own table is the one that
    // remains.
    object->base.base.vtable = kPlayerFigureVtable;
    NameRenderObject(g, FigureBase(object), kFigureTypeName);
    // Without a slot table the slot field stays as the base constructor left it.
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = CreateHandleObject8364(g, table);
    // Zero would be a valid part index, so the cleared memory cannot stand for "not looked up
    // yet".
    for (auto& index : object->partIndexes) index = -1;
    object->floorMarkerTexture = calls::FindTexture(g, kFloorMarkerTexture);
    object->markerTextures[0] = calls::FindTexture(g, kMarkerTextureKind1);
    object->markerTextures[1] = calls::FindTexture(g, kMarkerTextureKind2);
    object->markerTextures[2] = calls::FindTexture(g, kMarkerTextureKind3);
    // Kind 4 starts with the texture of kind 2; LoadSceneAssetsNumbered replaces it with one of
    // its own.
    object->markerTextures[3] = calls::FindTexture(g, kMarkerTextureKind2);
    object->labelFont = FindFigureFont(g, kLabelFontName);
    object->ownsSlot = 1;
    object->floatA = LoadF32(kFigureFloatA);
    object->floatB = LoadF32(kFigureFloatB);
    object->rosterIndex = -1;
    object->markerPartIndex = -1;
    object->flagByte = 1;
    // Matches model number 0, since variants are the model number plus 1.
    object->modelVariant = 1;
    return object;
}
TITLE_FUNCTION(0x820e3ce0, ConstructPlayerFigureObject);

void DestroyPlayerFigureObject(Guest& g, PlayerFigureObjectPtr object) {
    // Puts the figure's own table back first, as a C++ destructor does, so virtual calls during
    // teardown resolve to this class.
    object->base.base.vtable = kPlayerFigureVtable;
    // A slot shared by the figure's creator stays the creator's.
    if (object->ownsSlot == 1) ReleaseObjectSlot(g, FigureBase(object));
    // Both instances are released before the base is destroyed, because the body's field lies
    // inside the base. Textures, font and name text are not released here.
    ReleaseOwnedModelInstance(g, FigureBodyField(object));
    ReleaseOwnedModelInstance(g, object.At(&PlayerFigureObject::secondaryInstance));
    DestroyModelRenderObject(g, object.At(&PlayerFigureObject::base));
}
TITLE_FUNCTION(0x820e2ae8, DestroyPlayerFigureObject);

// Bit 0 of flags decides whether the memory is freed as well; with it clear, the object is only
// destroyed in place. The address is returned in both cases and must not be used as an object
// afterwards.
PlayerFigureObjectPtr DeletePlayerFigureObject(Guest& g, PlayerFigureObjectPtr object, uint32_t flags) {
    DestroyPlayerFigureObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e3c90, DeletePlayerFigureObject);

// Can be called again to bind the figure to another record: the body is rebuilt and the secondary
// instance is kept. Null figures and a pending quit are ignored before the lock is taken.
void LoadSceneAssetsNumbered(Guest& g, PlayerFigureObjectPtr object, int32_t index, uint32_t shared_slot,
                             uint8_t presentation_copy) {
    if (!object || calls::QuitRequested(g)) return;
    const RenderObjectPtr base = FigureBase(object);
    // Held while slot, textures and instances are exchanged. Each later way out of the function
    // has to unlock.
    LockRenderObject(g, base, 1);
    if (shared_slot != 0) {
        // Only a slot of its own is the figure's to give back.
        if (object->ownsSlot == 1) ReleaseObjectSlot(g, base);
        // Cleared together with the exchange, so that neither the destructor nor a later load
        // releases the shared slot. A shared_slot of 0 leaves slot and flag as they were.
        object->ownsSlot = 0;
        object->base.base.slot = shared_slot;
    }
    object->rosterIndex = index;
    object->presentationCopy = presentation_copy;
    // Index 9 gives group 0 and index 10 gives group 1; a negative index also falls into group 0.
    const uint32_t group = index >= kFigureGroupSize ? 1 : 0;
    object->group = group;

    // Icons come in five per group: roster indexes i and i + 5 share one.
    const int32_t slot = ((index % kIconSlotCount) + kIconSlotCount) % kIconSlotCount;
    {
        // The double remainder above keeps the slot in 0 to 4 even for a negative index: -1 % 5 is
        // -1 in C++, and (-1 + 5) % 5 is 4. Index 13 gives group 1 and slot 3, hence
        // "icons/away_pf.dds".
        StackBuffer name(g, kResourceNameCapacity);
        const bool formed = FormatResourceName(g, name.address(), kResourceNameCapacity, kIconFormat,
                                               kIconGroupTexts + group * kTeamTextSize,
                                               kIconSlotTexts + uint32_t(slot) * kTeamTextSize);
        object->iconTexture = formed ? calls::FindTexture(g, name.address()) : 0;
    }
    object->markerTextures[3] = calls::FindTexture(g, kMarkerTextureKind4);

    // A roster index outside the block has no record: the figure keeps its body.
    const GuestPtr<FigureRosterRecord> record(
        CallGuest<uint32_t>(g, GuestAddressOf<&GetSharedRecord64>(), index));
    if (!record) {
        // By now slot, roster index, group, icon and the kind 4 marker have already changed; body,
        // digits and record words keep their earlier values.
        UnlockRenderObject(g, base);
        return;
    }

    const TeamSideNames team = TeamSideNamesOf(g, int32_t(group));
    object->numberStyle = team.numberStyle;
    object->tensTexture = 0u;
    object->unitsTexture = 0u;
    // Number 23 splits into tens 2 and units 3. Number 7 gives tens 0, so singleDigit becomes 1,
    // though the texture for digit 0 is still looked up.
    const int32_t number = record->number;
    const int32_t tens = number / 10;
    const int32_t units = number - 10 * tens;
    object->tensTexture = FindDigitTexture(g, team, team.numberStyle, tens);
    object->unitsTexture = FindDigitTexture(g, team, team.numberStyle, units);
    object->singleDigit = tens <= 0 ? 1 : 0;

    // The old body must go before the field is overwritten below, or its instance would be lost
    // without a release.
    ReleaseOwnedModelInstance(g, FigureBodyField(object));
    object->modelVariant = record->modelNumber + 1;
    {
        StackBuffer name(g, kResourceNameCapacity);
        const bool formed = FormatResourceName(g, name.address(), kResourceNameCapacity, kBodyModelFormat,
                                               int32_t(object->modelVariant));
        // Resource, model and instance form a chain: a 0 at one step makes the following ones 0.
        // ApplyTeamMaterials then finds no body and returns early.
        object->base.modelResource = formed ? calls::FindModelResource(g, name.address()) : 0;
    }
    // Without its body model the figure has no body instance and draws nothing.
    object->base.model =
        object->base.modelResource != 0u ? calls::ResourceModel(g, object->base.modelResource) : 0;
    object->base.modelInstance = object->base.model != 0u ? calls::CreateSceneNode(g, object->base.model) : 0;
    if (object->base.modelInstance != 0u) calls::CreateModelMaterials(g, object->base.modelInstance);

    const uint32_t secondary = calls::FindModelResource(g, kSecondaryModelName);
    // Created once and kept across loads, as its model does not depend on the record. Its
    // materials are set up again on each load.
    if (object->secondaryInstance == 0u && secondary != 0) {
        const uint32_t model = calls::ResourceModel(g, secondary);
        if (model != 0) object->secondaryInstance = calls::CreateSceneNode(g, model);
    }
    if (object->secondaryInstance != 0u) calls::CreateModelMaterials(g, object->secondaryInstance);

    // Only the address is taken, so the text must stay valid for as long as the figure uses it.
    object->nameText = record->nameText;
    object->wordA = record->wordA;
    std::memcpy(object->recordBytes, record->bytes, kPlayerFigureRecordBytes);
    object->wordB = record->wordB;
    object->wordC = record->wordC;

    const uint32_t registry = calls::SceneLightRegistry(g);
    const uint32_t lights[2] = {objects_data::kPlacedModelLightA, objects_data::kPlacedModelLightB};
    for (uint32_t i = 0; i < 2; ++i) {
        ScopedGameString name(g, lights[i]);
        object->base.sceneLights[i] = calls::FindSceneLight(g, registry, name.ptr());
    }
    // Fixed at 2, whatever the two lookups returned.
    object->base.sceneLightCount = 2u;
    UnlockRenderObject(g, base);
}
TITLE_FUNCTION(0x820e2b80, LoadSceneAssetsNumbered);

// The render method and the model set-up live in their own files; their
// entries are registered here, before the class table that names them.
TITLE_FUNCTION(0x820e2fd0, RenderPlayerFigure);
TITLE_FUNCTION_SYNTHETIC(ApplyTeamMaterials);

KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(PlayerFigureObject, kPlayerFigureVtable, DeletePlayerFigureObject,
                                    RenderPlayerFigure, ApplyTeamMaterials)

namespace {
using data_origin::C;
// Icon group texts are indexed by the group itself, 0 for "home" and 1 for "away", the reverse of
// the prefix texts used by ApplyTeamMaterials. Slot texts follow the roster index modulo 5, so
// their order must be kept.
const TitleDatum kPlayerFigureData[] = {
    DatumText("figure: floor marker texture", kFloorMarkerTexture, "textures/figure_floor.dds", C),
    DatumText("figure: off-screen marker kind 1", kMarkerTextureKind1, "textures/marker_1.dds", C),
    DatumText("figure: off-screen marker kinds 2 and 4", kMarkerTextureKind2, "textures/marker_2.dds", C),
    DatumText("figure: off-screen marker kind 3", kMarkerTextureKind3, "textures/marker_3.dds", C),
    DatumText("figure: label font", kLabelFontName, "fonts/label.fnt", C),
    DatumText("figure: icon format (group, slot)", kIconFormat, "icons/%s_%s.dds", C),
    DatumText("figure: icon group text 0", kIconGroupTexts + 0 * kTeamTextSize, "home", C),
    DatumText("figure: icon group text 1", kIconGroupTexts + 1 * kTeamTextSize, "away", C),
    DatumText("figure: icon slot text 0", kIconSlotTexts + 0 * kTeamTextSize, "pg", C),
    DatumText("figure: icon slot text 1", kIconSlotTexts + 1 * kTeamTextSize, "sg", C),
    DatumText("figure: icon slot text 2", kIconSlotTexts + 2 * kTeamTextSize, "sf", C),
    DatumText("figure: icon slot text 3", kIconSlotTexts + 3 * kTeamTextSize, "pf", C),
    DatumText("figure: icon slot text 4", kIconSlotTexts + 4 * kTeamTextSize, "c", C),
    DatumText("figure: off-screen marker kind 4 after a load", kMarkerTextureKind4, "textures/marker_4.dds",
              C),
    DatumText("figure: body model format (variant)", kBodyModelFormat, "models/player_%d.x", C),
    DatumText("figure: secondary model", kSecondaryModelName, "models/player_shadow.x", C),
};
TITLE_DATA_TABLE(kPlayerFigureData);
}  // namespace

}  // namespace title
