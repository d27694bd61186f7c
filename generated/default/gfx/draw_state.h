#pragma once
// What a draw draws with: the current render effect, the current draw
// description with its shader pair, and the pending draw-state record. The
// commit before every draw pushes only what changed to the platform device.

#include <cstdint>

#include "generated/default/models/lighting_state.h"
#include "generated/default/title_function.h"

namespace title {

// The shader pair and draw options of a draw. The shader-file names are the
// description library's strings ({text, length, capacity} each).
struct DrawDescription {
    be<uint32_t> stamp;  // frame stamp of the frame that last drew with it
    be<uint32_t> key;    // vertex format code
    be<uint32_t> vertexShaderFile[3];
    be<uint32_t> pixelShaderFile[3];
    be<uint32_t> vertexShader;  // ShaderRecord, or 0 when it failed to load
    be<uint32_t> pixelShader;
    be<int32_t> passSelector;  // 0: nothing to draw with
    uint8_t toVertex;          // option bytes: where the draw-state record goes
    uint8_t toPixel;
    uint8_t pad[2];
};
static_assert(sizeof(DrawDescription) == 48);
static_assert(offsetof(DrawDescription, vertexShader) == 32);
static_assert(offsetof(DrawDescription, passSelector) == 40);
static_assert(offsetof(DrawDescription, toVertex) == 44);

// The part of a render effect the graphics layer touches: the word after its
// table receives the frame stamp at each bind. Virtual slots: 1 and 2 the
// buffer sources of an indexed draw, 3 Apply.
struct RenderEffect {
    be<uint32_t> vtable;
    be<uint32_t> lastBoundFrame;
};
constexpr uint32_t kEffectInterleavedSource = 1;
constexpr uint32_t kEffectStreamSource = 2;
constexpr uint32_t kEffectApply = 3;

constexpr uint32_t kDrawDescriptionSlots = 32;
constexpr int32_t kFreeDrawDescriptionSlot = -1;

// Makes the effect current (0 unbinds) and applies it, every call.
void GfxBindRenderEffect(Guest& g, GuestPtr<RenderEffect> effect);
// 1 when a draw may proceed (after pushing what changed), 0 when there is no
// draw description to draw with.
uint32_t GfxCommitDrawState(Guest& g);
// 1 when the flag, the four floats and the five stage records agree; the
// trailing five floats take no part.
uint32_t DrawStateRecordsEqual(Guest& g, GuestPtr<DrawStateRecord> a, GuestPtr<DrawStateRecord> b);

// The first registration of a key wins.
void GfxRegisterDrawDescription(Guest& g, int32_t key, GuestPtr<DrawDescription> description);
GuestPtr<DrawDescription> GfxFindDrawDescription(Guest& g, int32_t key);
// 0 (nothing changed) while the description was drawn with in this frame; else
// forgets the current description and answers 1.
uint32_t GfxDetachDrawDescription(Guest& g, GuestPtr<DrawDescription> description);

}  // namespace title
