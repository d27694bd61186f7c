#pragma once
// The player figure, class 3 of the render-object factory: one on-court
// player drawn from its render slot's per-frame record (a skinned body posed
// from bone matrices, a floor marker, an off-screen marker, an outlined name
// label, or a flat icon in the overview). The loader binds it to one of the
// twenty shared roster records; the model set-up dresses its body for its
// team.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/objects/model_render_object.h"

namespace title {

inline constexpr uint32_t kPlayerFigureVtable = 0x82010a0c;
inline constexpr uint32_t kPlayerFigureSlotSize = 8364;
inline constexpr uint32_t kPlayerFigurePartCount = 25;
inline constexpr uint32_t kPlayerFigureRecordBytes = 15;
inline constexpr uint32_t kPlayerFigureMarkerKinds = 4;

struct PlayerFigureObject {
    ModelRenderObject base;                           // its model instance is the body instance
    be<int32_t> partIndexes[kPlayerFigurePartCount];  // -1 until the model set-up
    be<uint32_t> floorMarkerTexture;
    be<uint32_t> iconTexture;
    be<uint32_t> markerTextures[kPlayerFigureMarkerKinds];  // off-screen marker kinds 1 to 4
    be<uint32_t> tensTexture;
    be<uint32_t> unitsTexture;
    be<uint32_t> effects[4];         // draw descriptions A to D of the model set-up
    be<uint32_t> labelFont;          // BitmapFont
    be<uint32_t> secondaryInstance;  // owned; drawn in the scaled-view pass
    uint8_t ownsSlot;
    uint8_t pad221[3];
    be<float> floatA;
    be<float> floatB;
    be<uint32_t> group;  // 0 for roster indexes 0 to 9, 1 for 10 to 19
    be<int32_t> rosterIndex;
    be<int32_t> markerPartIndex;
    uint8_t flagByte;
    uint8_t pad245[3];
    be<int32_t> wordA;
    be<int32_t> wordB;
    uint8_t recordBytes[kPlayerFigureRecordBytes];
    uint8_t pad271;
    be<uint32_t> nameText;  // the roster record's, not owned; 0: no label
    be<int32_t> wordC;
    be<int32_t> modelVariant;  // the roster model number + 1
    uint8_t presentationCopy;  // 1: no off-screen marker, no label, base scale
    uint8_t numberStyle;       // nonzero: the number constants are left alone
    uint8_t singleDigit;       // 1: the roster number has no tens digit
    uint8_t pad287;
};
static_assert(sizeof(PlayerFigureObject) == 288);
static_assert(offsetof(PlayerFigureObject, partIndexes) == 64);
static_assert(offsetof(PlayerFigureObject, floorMarkerTexture) == 164);
static_assert(offsetof(PlayerFigureObject, markerTextures) == 172);
static_assert(offsetof(PlayerFigureObject, effects) == 196);
static_assert(offsetof(PlayerFigureObject, labelFont) == 212);
static_assert(offsetof(PlayerFigureObject, ownsSlot) == 220);
static_assert(offsetof(PlayerFigureObject, floatA) == 224);
static_assert(offsetof(PlayerFigureObject, group) == 232);
static_assert(offsetof(PlayerFigureObject, flagByte) == 244);
static_assert(offsetof(PlayerFigureObject, recordBytes) == 256);
static_assert(offsetof(PlayerFigureObject, nameText) == 272);
static_assert(offsetof(PlayerFigureObject, modelVariant) == 280);
static_assert(offsetof(PlayerFigureObject, presentationCopy) == 284);

using PlayerFigureObjectPtr = GuestPtr<PlayerFigureObject>;

// The words of a shared roster record (a 64-byte record of the shared record
// block) that the figure reads.
struct FigureRosterRecord {
    be<uint32_t> nameText;
    be<int32_t> modelNumber;  // 0-based
    be<int32_t> wordA;
    uint8_t bytes[kPlayerFigureRecordBytes];
    uint8_t pad27;
    be<int32_t> wordB;
    be<int32_t> wordC;
    be<int32_t> number;  // shown as a tens and a units digit
    uint8_t rest[24];
};
static_assert(sizeof(FigureRosterRecord) == 64);
static_assert(offsetof(FigureRosterRecord, bytes) == 12);
static_assert(offsetof(FigureRosterRecord, wordB) == 28);
static_assert(offsetof(FigureRosterRecord, number) == 36);

PlayerFigureObjectPtr ConstructPlayerFigureObject(Guest& g, PlayerFigureObjectPtr object);
void DestroyPlayerFigureObject(Guest& g, PlayerFigureObjectPtr object);
PlayerFigureObjectPtr DeletePlayerFigureObject(Guest& g, PlayerFigureObjectPtr object, uint32_t flags);
// Binds the figure to roster record `index`; a nonzero `shared_slot` replaces
// the figure's own slot, which it then only reads and never releases.
void LoadSceneAssetsNumbered(Guest& g, PlayerFigureObjectPtr object, int32_t index, uint32_t shared_slot,
                             uint8_t presentation_copy);
// Virtual slot 7: textures, draw descriptions, materials and parts of the team.
void ApplyTeamMaterials(Guest& g, PlayerFigureObjectPtr object);
// Virtual slot 1: pass 1 draws the secondary instance only.
void RenderPlayerFigure(Guest& g, PlayerFigureObjectPtr object, int32_t pass);

// A pixel rectangle p0..p3 (or null) as a texture-coordinate scale and
// offset: out = {offset for the second axis, offset for the first, scale of
// the second, scale of the first}. Null, or a rectangle of zero extent on
// either axis, gives the default transform.
void RectToUvTransform(Guest& g, GuestPtr<be<float>> out, GuestPtr<be<int32_t>> rectangle);

}  // namespace title
