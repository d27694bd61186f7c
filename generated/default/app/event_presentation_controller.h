#pragma once
// The controller that shows a match event: one posed object per action of the
// event, each with its own render slot, held from the event's start until its
// hold ends. Slot 0 holds the camera object (kind 3), slots 1 to 31 the others.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kEventObjectSlots = 32;
inline constexpr int32_t kEventCameraKind = 3;

struct EventPresentationController {
    PresentationController base;
    uint8_t busy;  // from BeginEventPresentation until ClearEventObjects
    uint8_t pad13[3];
    be<uint32_t> figure_shown;  // 1 once a kind-1 object was added
    be<uint32_t> objects[kEventObjectSlots];
};
static_assert(sizeof(EventPresentationController) == kEventPresentationControllerSize);
static_assert(offsetof(EventPresentationController, objects) == 20);

struct EventObject {
    be<int32_t> kind;
    be<int32_t> index;  // a shared-record index for kind 1
    be<uint32_t> slot;  // RenderSlotHandle, 0 when it has none
    uint8_t visible;    // first flag byte, 1 at creation
    uint8_t flag;       // the action's flag
    uint8_t pad14[2];
    be<float> value40;
    be<float> value44;
    be<float> values[4];
    be<uint32_t> player;   // AnimationPlayer, made on the first clip
    be<uint32_t> pose;     // SkeletonPose
    be<uint32_t> weights;  // WeightTable, kinds 6 to 8
};
static_assert(sizeof(EventObject) == 52);
static_assert(offsetof(EventObject, values) == 24);
static_assert(offsetof(EventObject, player) == 40);

using EventPresentationControllerPtr = GuestPtr<EventPresentationController>;
using EventObjectPtr = GuestPtr<EventObject>;

PresentationControllerPtr ConstructEventPresentationController(Guest& g, PresentationControllerPtr c);
void BeginEventPresentation(Guest& g, EventPresentationControllerPtr c);
// The slot of the new object; -1 when no general slot is free (nothing made).
int32_t AddEventObject(Guest& g, EventPresentationControllerPtr c, int32_t kind, int32_t index);
void InitEventObject(Guest& g, EventObjectPtr o, int32_t kind, int32_t index);
void SetUpEventObjectKind1(Guest& g, EventObjectPtr o, int32_t index);
void SetUpEventObjectKind2(Guest& g, EventObjectPtr o);
void SetUpEventObjectKind3(Guest& g, EventObjectPtr o);
void SetUpEventObjectKind4(Guest& g, EventObjectPtr o);
void SetUpEventObjectKind5(Guest& g, EventObjectPtr o);
void SetUpSkinnedEventObject(Guest& g, EventObjectPtr o, uint32_t model);
void SetEventObjectFlags(Guest& g, EventPresentationControllerPtr c, int32_t slot, uint8_t a, uint8_t b);
void SetEventObjectParams(Guest& g, EventPresentationControllerPtr c, int32_t slot, const float (&values)[4],
                          float x, float y);
void SetEventObjectClip(Guest& g, EventPresentationControllerPtr c, int32_t slot, uint32_t clip);
// Only a busy controller is cleared.
void ClearEventObjects(Guest& g, EventPresentationControllerPtr c);
// Releases what the object holds; the caller frees the object.
void DestroyEventObject(Guest& g, EventObjectPtr o);

// Slot 1 of the class: animates the objects and writes the scene's view, the
// object table and each object's render data for the render thread; reads
// only the frame time `t`.
void UpdateEventPresentationController(Guest& g, EventPresentationControllerPtr c, float, float t);

// Render data bytes of a skinned object by its skeleton's bone count.
uint32_t SkinnedRenderDataSize(int32_t bones);

}  // namespace title
