#pragma once
// A two-digit number shown on a posed model: the frame's value is rounded up,
// wrapped at 60 and split into tens and ones, and each digit shifts four digit
// parts of the model; the sign of the frame's side value places the model at
// one of two ends.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"

namespace title {

inline constexpr uint32_t kDigitPartCount = 8;
inline constexpr int32_t kBlankDigitCell = 11;

struct DigitDisplayObject {
    ModelRenderObject base;
    uint8_t ownsSlot;
    uint8_t pad65[3];
    // Tens and ones parts of the four digit pairs: tens 1, ones 1, tens 2, ...
    be<int32_t> digitParts[kDigitPartCount];
    be<int32_t> side;  // -1 until a frame or the loader sets it
};
static_assert(sizeof(DigitDisplayObject) == 104);
static_assert(offsetof(DigitDisplayObject, ownsSlot) == 64);
static_assert(offsetof(DigitDisplayObject, digitParts) == 68);
static_assert(offsetof(DigitDisplayObject, side) == 100);

using DigitDisplayObjectPtr = GuestPtr<DigitDisplayObject>;

DigitDisplayObjectPtr ConstructDigitDisplayObject(Guest& g, DigitDisplayObjectPtr object);
void DestroyDigitDisplayObject(Guest& g, DigitDisplayObjectPtr object);
DigitDisplayObjectPtr DeleteDigitDisplayObject(Guest& g, DigitDisplayObjectPtr object, uint32_t flags);
void RenderDigitDisplay(Guest& g, DigitDisplayObjectPtr object, uint32_t pass);
// Builds the model instance and stores the side; a handle other than 0
// replaces the object's own slot.
void LoadSceneModel(Guest& g, DigitDisplayObjectPtr object, int32_t side, uint32_t handle);
// Virtual slot 7: dresses the materials, finds the digit parts, the scene
// light of the side and the draw order.
void SetUpDigitDisplayModel(Guest& g, DigitDisplayObjectPtr object);

}  // namespace title
