#pragma once
// The arena's fixed model: dressed with the two sides' team textures, its
// named parts driven every frame from its record (glyph digits of two values
// and a clock, an index glyph, gauges, a blink cycle, the selector and strip
// parts), some parts shown only in the scaled-view pass.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"

namespace title {

inline constexpr uint32_t kArenaNamedPartCount = 28;
inline constexpr uint32_t kArenaTablePartCount = 45;
inline constexpr uint32_t kArenaSelectorPartCount = 5;
inline constexpr uint32_t kArenaStripPartCount = 6;

// The named parts by role, in field order.
enum ArenaPart : uint32_t {
    kArenaValueA = 0,  // units, tens, hundreds
    kArenaValueB = 3,  // units, tens, hundreds
    kArenaClock = 6,   // five parts
    kArenaIndexGlyph = 11,
    kArenaGauge = 12,       // shown while not blinking
    kArenaBlinkGauge = 13,  // shown while blinking
    kArenaOffsetPart = 14,
    kArenaPairLow = 15,
    kArenaPairHigh = 16,
    kArenaSelector = 17,  // five parts
    kArenaStrip = 22,     // six parts
};

struct ArenaModelObject {
    ModelRenderObject base;
    be<int32_t> namedParts[kArenaNamedPartCount];
    be<int32_t> tableParts[kArenaTablePartCount];  // shown in the scaled-view pass
    be<int32_t> blinkCycle;                        // 0 to 8
    be<int32_t> blinkCounter;                      // -1 while not blinking
    uint8_t blinking;                              // also the selector's mode
    uint8_t pad365[3];
    be<uint32_t> reserved368;
    be<uint32_t> classDescription;  // every material's replacement in the scaled-view pass
    be<uint32_t> registeredModel;   // scene light of the shader constants, not owned
};
static_assert(offsetof(ArenaModelObject, namedParts) == 64);
static_assert(offsetof(ArenaModelObject, tableParts) == 176);
static_assert(offsetof(ArenaModelObject, blinkCycle) == 356);
static_assert(offsetof(ArenaModelObject, blinking) == 364);
static_assert(offsetof(ArenaModelObject, classDescription) == 372);
static_assert(sizeof(ArenaModelObject) == 380);

using ArenaModelObjectPtr = GuestPtr<ArenaModelObject>;
using ArenaModelFramePtr = GuestPtr<ArenaModelFrame>;

// Glyphs past the ten digits.
inline constexpr int32_t kArenaGlyphSeparator = 10;
inline constexpr int32_t kArenaGlyphMinutes = 11;
inline constexpr int32_t kArenaGlyphBeyond = 12;
// Bytes FormatTeamAssetName may write.
inline constexpr uint32_t kTeamAssetNameSize = 256;

ArenaModelObjectPtr ConstructArenaModelObject(Guest& g, ArenaModelObjectPtr object);
void DestroyArenaModelObject(Guest& g, ArenaModelObjectPtr object);
ArenaModelObjectPtr DeleteArenaModelObject(Guest& g, ArenaModelObjectPtr object, uint32_t flags);
void RenderArenaModel(Guest& g, ArenaModelObjectPtr object, uint32_t pass);
// Virtual slot 7: materials, named and table parts, the registered model.
void BindArenaModelAssets(Guest& g, ArenaModelObjectPtr object);
// The side's team asset name into `output` (kTeamAssetNameSize bytes).
void FormatTeamAssetName(Guest& g, int32_t side, uint32_t output);
// Both read the frame copy.
void SetArenaSelectorParts(Guest& g, ArenaModelObjectPtr object, ArenaModelFramePtr frame);
void PlaceArenaStripParts(Guest& g, ArenaModelObjectPtr object, ArenaModelFramePtr frame);

}  // namespace title
