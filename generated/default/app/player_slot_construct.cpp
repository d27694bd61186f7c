/*
 * Construction runs in dependency order: state record, player, two render objects, then the
 * controller, which is created from the slot's address and afterwards linked to both render
 * objects. LoadSlotSceneAssets serves both the first load and a later reload. The animation
 * helpers share one record, and for AnimationPassedMark to cover a single step, CopyFloat24To28
 * must run before AdvanceLinkedAnimation.
 */
#include "generated/default/app/player_slot_construct.h"

#include "generated/default/app/front_end_data.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/player.h"
#include "generated/default/models/animation_time.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/render/objects/player_figure_object.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/render_manager.h"

namespace title {

using namespace front_end_data;

namespace {

// Both are virtual table indexes for CallVirtual, not byte offsets.
constexpr uint32_t kSceneObjectSlot = 2;
constexpr uint32_t kSceneSetUpSlot = 7;
// A byte offset into the controller, unlike the two table indexes above.
constexpr uint32_t kControllerIndex = 16;

// Reloads the render object's numbered scene assets, then lets its scene
// object set itself up.
void LoadSlotSceneAssets(Guest& g, uint32_t object, int32_t index) {
    if (object == 0) return;
    LoadSceneAssetsNumbered(g, CallVirtual<uint32_t>(g, object, kSceneObjectSlot), index, 0, 0);
    CallVirtual(g, CallVirtual<uint32_t>(g, object, kSceneObjectSlot), kSceneSetUpSlot);
}

}  // namespace

void ConstructPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot, int32_t index) {
    const float zero = LoadF32(match_data::kFloatZero);
    slot->slot_index = index;
    // Cleared early because the slot's address is handed out below while the slot is still being
    // filled.
    slot->render_object = 0;
    slot->controller_object = 0;
    slot->float24 = zero;
    slot->float28 = zero;
    slot->vtable = kPlayerSlotVtable;

    const uint32_t state = match_calls::Allocate(g, kPlayerSlotStateSize);
    if (state) {
        GuestPtr<PlayerSlotState> record(state);
        record->word36 = -1;
        record->word48 = 4;
        record->word28 = -1;
    }
    slot->state = state;

    // The player is constructed with the slot's address after the state word is in place, but
    // slot->player is stored only once ConstructPlayer has returned.
    const uint32_t player = match_calls::Allocate(g, kPlayerSize);
    if (player) ConstructPlayer(g, GuestPtr<Player>(player), slot);
    slot->player = player;

    const RenderManagerPtr manager = GetRenderManager(g);
    const uint32_t figure = CreateRenderObjectByName(g, manager, GuestPtr<char>(kPlayerSlotClassName));
    slot->render_object = figure;
    // A missing object is reported by the layer code and the slot goes on without it.
    AttachToLayer(g, manager, RenderObjectPtr(figure), kPlayerSlotLayer);
    LoadSlotSceneAssets(g, figure, index);

    const uint32_t second = CreateRenderObjectByName(g, manager, GuestPtr<char>(kPlayerSlotSecondClassName));
    slot->render_object2 = second;
    AttachToLayer(g, manager, RenderObjectPtr(second), kPlayerSlotSecondLayer);

    // The same class name selects the figure's render object and its controller, each through its
    // own factory.
    const uint32_t controller =
        CreatePresentationControllerByName(g, GuestPtr<char>(kPlayerSlotClassName), slot.address()).address();
    slot->controller_object = controller;
    if (controller != 0) {
        // Each link is written only if its render object exists; otherwise the controller keeps
        // what its creation left there.
        if (figure != 0) Store32(controller + 4, RenderObjectPtr(figure)->slot);
        if (second != 0) GuestPtr<FigureController>(controller)->streakSlot = RenderObjectPtr(second)->slot;
    }
}
TITLE_FUNCTION(0x820c7418, ConstructPlayerSlot);

void ReloadSceneAssetsUnderDevice(Guest& g, GuestPtr<PlayerSlot> slot, int32_t index) {
    // The device is held for the asset load alone; the controller's index is changed after the
    // release, and only if there is a controller.
    GfxAcquireDevice(g);
    LoadSlotSceneAssets(g, slot->render_object, index);
    GfxReleaseDevice(g);
    if (const uint32_t controller = slot->controller_object; controller != 0)
        Store32(controller + kControllerIndex, uint32_t(index));
}
TITLE_FUNCTION(0x820c7588, ReloadSceneAssetsUnderDevice);

uint32_t DeleteSlotObjectBase(Guest& g, uint32_t object, uint32_t flags) {
    Store32(object, kSlotObjectBaseVtable);
    // Only bit 0 counts: flags of 3 free the object, flags of 2 do not. After a free the returned
    // address must not be dereferenced.
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION(0x820c73b8, DeleteSlotObjectBase);

void AdvanceLinkedAnimation(Guest& g, uint32_t record, float step) {
    const uint32_t player = Load32(Load32(record + 8) + 28);
    // Overwrites only the current fraction, so the previous one stays available for the mark test.
    StoreF32(record + 24, AdvanceAnimationTime(g, player, step));
}
TITLE_FUNCTION(0x820c7618, AdvanceLinkedAnimation);

float CopyFloat24To28(Guest&, uint32_t record) {
    const float current = LoadF32(record + 24);
    StoreF32(record + 28, current);
    return current;
}
TITLE_FUNCTION(0x820c7678, CopyFloat24To28);

int32_t AnimationPassedMark(Guest&, uint32_t record, float mark) {
    const float previous = LoadF32(record + 28), current = LoadF32(record + 24);
    // Going from 0.2 to 0.5 passes a mark at 0.4 but not one at 0.5. When the current fraction is
    // lower than the previous one, as from 0.9 to 0.1, no mark counts as passed.
    return previous < mark && mark < current ? 1 : 0;
}
TITLE_FUNCTION(0x820c7650, AnimationPassedMark);

void GfxReleaseDeviceForward(Guest& g) { GfxReleaseDevice(g); }

}  // namespace title
