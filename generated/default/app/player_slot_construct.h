#pragma once
// The application's player slots and the small animation-mark helpers of the
// computer player's controller.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kPlayerSlotVtable = 0x8200c828;

// Builds one of the application's ten player slots: its position record and
// player, its two render objects (layers 4 and 6) and its presentation
// controller. A failed allocation or an object that could not be made leaves
// that word 0; the later steps still run.
void ConstructPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot, int32_t index);
// Reloads the slot's numbered scene assets for `index` under the graphics
// lock and gives the slot's controller the new index.
void ReloadSceneAssetsUnderDevice(Guest& g, GuestPtr<PlayerSlot> slot, int32_t index);
// The slot base class's deleting destructor: restores the base table; bit 0 of
// `flags` frees the object.
uint32_t DeleteSlotObjectBase(Guest& g, uint32_t object, uint32_t flags);

// Animation-mark record: +8 an object whose word +28 is an animation player,
// +24 the current play fraction, +28 the fraction before the last advance.
void AdvanceLinkedAnimation(Guest& g, uint32_t record, float step);
// Keeps the current fraction as the previous one and returns it.
float CopyFloat24To28(Guest& g, uint32_t record);
// 1 when the mark lies strictly between the previous and the current
// fraction (any NaN gives 0), else 0.
int32_t AnimationPassedMark(Guest& g, uint32_t record, float mark);

void GfxReleaseDeviceForward(Guest& g);

}  // namespace title
