// The event presentation controller's objects: made by kind on the sink's
// skeletons or on a skinned model, posed and animated by a clip, each with a
// render slot sized for its data, and all released when the event's hold ends.

#include "generated/default/app/event_presentation_controller.h"

#include <cstring>

#include "generated/default/app/match_event_data.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/render_slot_creators.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace match_event_data;

namespace {

constexpr uint32_t kEntryBytes = 180;  // one entry of a model's +304 array

// A render slot made by `create`; 0 when the table is missing or full.
uint32_t NewRenderSlot(Guest& g, uint32_t (*create)(Guest&, RenderSlotTablePtr)) {
    // The table's own "no slot" handle is turned into 0, since the rest of the controller tests a
    // handle against 0 to see whether an object has a slot.
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    if (!table) return 0;
    const uint32_t handle = create(g, table);
    return handle == kNoRenderSlotHandle ? 0u : handle;
}

using SlotCreator = uint32_t (*)(Guest&, RenderSlotTablePtr);

// Picks the smallest class that holds the bones. Each size is 196 bytes plus 64 per bone matrix:
// 12 bones give 964, 32 give 2244, 64 give 4292, 96 give 6340, and the last class has room for
// 160. The first test is signed, so a zero or negative count lands in the smallest class.
SlotCreator SkinnedSlotCreator(int32_t bones) {
    if (bones <= 12) return &CreateHandleObject964;
    if (uint32_t(bones) <= 32) return &CreateHandleObject2244;
    if (uint32_t(bones) <= 64) return &CreateHandleObject4292;
    if (uint32_t(bones) <= 96) return &CreateHandleObject6340;
    return &CreateHandleObject10436;
}

// The sink word at `offset` (a loaded skeleton); 0 without a sink.
uint32_t SinkSkeleton(Guest& g, uint32_t offset) {
    const uint32_t sink = Load32(kMatchEventSinkGlobal);
    Assert(g, sink != 0);
    return sink ? Load32(sink + offset) : 0u;
}

// Returns 0 when the allocation fails; otherwise the result is whatever the constructor returns.
// The constructor is reached through its guest entry, and a skeleton of 0 is passed on to it
// unchanged.
uint32_t NewPose(Guest& g, uint32_t skeleton) {
    const SkeletonPosePtr pose(AllocTracked(g, sizeof(SkeletonPose)));
    if (!pose) return 0;
    return CallGuest<uint32_t>(g, GuestAddressOf<&ConstructSkeletonPose>(), pose.address(), skeleton);
}

// Pose and render slot are made independently, so an object can end up with either one missing.
// Later code therefore tests each of them separately.
void SetUpPosed(Guest& g, EventObjectPtr o, uint32_t sink_offset, SlotCreator create) {
    o->pose = NewPose(g, SinkSkeleton(g, sink_offset));
    if (create) o->slot = NewRenderSlot(g, create);
}

uint32_t FindModel(Guest& g, uint32_t name) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), name);
}

// The object in slot s, reported when the slot is outside the controller or empty.
EventObjectPtr ObjectAt(Guest& g, EventPresentationControllerPtr c, int32_t slot) {
    // The range is checked before the array is indexed; an outside slot becomes a null object and
    // shares the empty slot's path.
    const bool inside = slot >= 0 && slot < kEventObjectSlots;
    const EventObjectPtr o(inside ? uint32_t(c->objects[slot]) : 0u);
    Assert(g, bool(o));
    return o;
}

// The object's holdings go first, while its fields can still be read, then the object itself.
// Clearing the slot makes a second release do nothing and lets AddEventObject use the slot again.
void ReleaseObject(Guest& g, EventPresentationControllerPtr c, int32_t slot) {
    const EventObjectPtr o(c->objects[slot]);
    if (!o) return;
    DestroyEventObject(g, o);
    FreeTracked(g, o.address());
    c->objects[slot] = 0;
}

}  // namespace

// Follows the same choice as SkinnedSlotCreator, so the two cannot disagree on the class: 40 bones
// give 4292 bytes. A new creator there needs its size added here, or it would be reported as
// 10436.
uint32_t SkinnedRenderDataSize(int32_t bones) {
    const SlotCreator create = SkinnedSlotCreator(bones);
    return create == &CreateHandleObject964    ? 964u
           : create == &CreateHandleObject2244 ? 2244u
           : create == &CreateHandleObject4292 ? 4292u
           : create == &CreateHandleObject6340 ? 6340u
                                               : 10436u;
}

// The base constructor runs first and the vtable word is then replaced by this class's own. The
// clear starts right after the base part, so what the base constructor set up is kept, while busy,
// figure_shown and all 32 object slots start at 0.
PresentationControllerPtr ConstructEventPresentationController(Guest& g, PresentationControllerPtr c) {
    ConstructPresentationController(g, c);
    c->vtable = kEventPresentationControllerVtable;
    std::memset(GuestToHost(c.address() + sizeof(PresentationController)), 0,
                sizeof(EventPresentationController) - sizeof(PresentationController));
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructEventPresentationController);

// Has to come before the event's objects are to be cleared: ClearEventObjects returns at once
// while busy is 0.
void BeginEventPresentation(Guest& g, EventPresentationControllerPtr c) {
    Assert(g, c->busy == 0);
    c->busy = 1;
}

// Kind 3 goes to slot 0 and replaces what is there; the other kinds take the lowest free slot from
// 1 to 31. If slots 1 and 2 are taken, the next object gets 3.
int32_t AddEventObject(Guest& g, EventPresentationControllerPtr c, int32_t kind, int32_t index) {
    int32_t slot = 0;
    if (kind == kEventCameraKind) {
        AssertMsg(g, c->objects[0] == 0u, kSlotZeroTakenFormat);
        // The earlier camera would be lost with its pose and player.
        ReleaseObject(g, c, 0);
    } else {
        if (kind == 1) c->figure_shown = 1;
        slot = 1;
        while (slot < kEventObjectSlots && c->objects[slot] != 0u) ++slot;
        if (slot == kEventObjectSlots) return -1;
    }
    const EventObjectPtr o(AllocTracked(g, sizeof(EventObject)));
    if (o) InitEventObject(g, o, kind, index);
    // When the allocation failed this stores 0 and the slot number is still returned. A returned
    // slot thus does not prove that an object exists, which is why the setters go through
    // ObjectAt.
    c->objects[slot] = o.address();
    return slot;
}

void InitEventObject(Guest& g, EventObjectPtr o, int32_t kind, int32_t index) {
    // The block is cleared before anything is set, because a 0 in slot, player, pose or weights is
    // how DestroyEventObject knows there is nothing to release.
    std::memset(o.get(), 0, sizeof(EventObject));
    o->kind = kind;
    o->index = index;
    o->visible = 1;
    switch (kind) {
        case 1:
            SetUpEventObjectKind1(g, o, index);
            break;
        case 2:
            SetUpEventObjectKind2(g, o);
            break;
        case 3:
            SetUpEventObjectKind3(g, o);
            break;
        case 4:
            SetUpEventObjectKind4(g, o);
            break;
        case 5:
            SetUpEventObjectKind5(g, o);
            break;
        case 6:
            SetUpSkinnedEventObject(g, o, FindModel(g, kKind6Model));
            break;
        case 7:
            SetUpSkinnedEventObject(g, o, FindModel(g, kKind7Model));
            break;
        case 8:
            SetUpSkinnedEventObject(g, o, FindModel(g, kKind8Model));
            break;
        default:
            // An unknown kind is reported and stays an object without pose or render slot, which
            // can still be released normally.
            Assert(g, 0);
            break;
    }
}

void SetUpEventObjectKind1(Guest& g, EventObjectPtr o, int32_t index) {
    // The record's level v picks the sink's skeleton word 4 (v + 1); a level
    // that names no skeleton word of the sink is reported and poses nothing.
    const uint32_t record = GetSharedRecord64(g, index);
    // A missing record yields -2, one below the accepted range, so it takes the same reported path
    // as a bad level. Level -1 reads the sink word at 0 and level 8 the word at 36, the one kind 5
    // uses too.
    const int32_t level = record ? int32_t(Load32(record + 4)) : -2;
    const bool known = level >= -1 && level < 9;
    Assert(g, known);
    o->pose = NewPose(g, known ? SinkSkeleton(g, 4 * uint32_t(level + 1)) : 0u);
    o->slot = NewRenderSlot(g, &CreateHandleObject8364);
}

void SetUpEventObjectKind2(Guest& g, EventObjectPtr o) { SetUpPosed(g, o, 20, &CreateHandleObject8364); }

// The camera gets no render slot: its pose is turned into the scene's view during the update
// instead of being drawn. Bone node 0 is fetched or created before its scale mode is set, and both
// steps are skipped when no pose could be made.
void SetUpEventObjectKind3(Guest& g, EventObjectPtr o) {
    SetUpPosed(g, o, 24, nullptr);
    if (const uint32_t pose = o->pose) {
        CallGuest(g, GuestAddressOf<&GetOrCreateBoneNode>(), pose, 0);
        CallGuest(g, GuestAddressOf<&SetBoneNodeScaleMode>(), pose, 0);
    }
}

void SetUpEventObjectKind4(Guest& g, EventObjectPtr o) { SetUpPosed(g, o, 32, &CreateHandleObject2076); }

void SetUpEventObjectKind5(Guest& g, EventObjectPtr o) { SetUpPosed(g, o, 36, &CreateHandleObject6932); }

// The skeleton, the weights and the size of the render slot all come from the model. The weight
// table gets one value per material and is later shared by the animation player and the render
// data, so the object has to keep it for as long as the player exists.
void SetUpSkinnedEventObject(Guest& g, EventObjectPtr o, uint32_t model) {
    // A model that is not loaded gives the object nothing to pose.
    Assert(g, model != 0);
    if (!model) return;
    const uint32_t skeleton = CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField296>(), model);
    o->pose = NewPose(g, skeleton);

    const int32_t n = int32_t(Load32(model + offsetof(ModelResource, materialCount)));
    const WeightTablePtr table(AllocTracked(g, sizeof(WeightTable)));
    if (table) CallGuest(g, GuestAddressOf<&ConstructWeightTable>(), table.address(), n);
    o->weights = table.address();
    const uint32_t entries = CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField304>(), model);
    for (int32_t i = 0; table && i < n; ++i) {
        const uint32_t entry = entries + kEntryBytes * uint32_t(i);
        // The entry's first word counts only when its second word is nonzero; otherwise the table
        // gets 0. Entry 2 starts 360 bytes into the array.
        const uint32_t value = Load32(entry + 4) != 0u ? Load32(entry) : 0u;
        CallGuest(g, GuestAddressOf<&SetWeightTableValue>(), table.address(), i, value);
    }

    // The skeleton's first word is its bone count. Without a skeleton the count is 0, which
    // selects the smallest render slot.
    const int32_t bones = skeleton ? int32_t(Load32(skeleton)) : 0;
    o->slot = NewRenderSlot(g, SkinnedSlotCreator(bones));
}

void SetEventObjectFlags(Guest& g, EventPresentationControllerPtr c, int32_t slot, uint8_t a, uint8_t b) {
    if (const EventObjectPtr o = ObjectAt(g, c, slot)) {
        // Clearing this hides the object in the published table and nothing more; its animation
        // and its render data are still updated every frame.
        o->visible = a;
        o->flag = b;
    }
}

// For the skinned kinds the first three values are the position, x the turn about Y and y the turn
// about Z. Kind 5 passes x on as a plain float in its render data.
void SetEventObjectParams(Guest& g, EventPresentationControllerPtr c, int32_t slot, const float (&values)[4],
                          float x, float y) {
    const EventObjectPtr o = ObjectAt(g, c, slot);
    if (!o) return;
    o->value40 = x;
    for (int i = 0; i < 4; ++i) o->values[i] = values[i];
    o->value44 = y;
}

void SetEventObjectClip(Guest& g, EventPresentationControllerPtr c, int32_t slot, uint32_t clip) {
    const EventObjectPtr o = ObjectAt(g, c, slot);
    if (!o) return;
    Assert(g, o->pose != 0u);
    if (o->pose == 0u) return;
    // The player is built with the object's pose and weights, so it waits until setup has made
    // them. Later clips reuse the same player.
    if (o->player == 0u) {
        const uint32_t player = AllocTracked(g, sizeof(AnimationPlayer));
        o->player = player ? CallGuest<uint32_t>(g, GuestAddressOf<&ConstructAnimationPlayer>(), player,
                                                 uint32_t(o->pose), uint32_t(o->weights), 0u)
                           : 0u;
    }
    if (o->player == 0u) return;
    CallGuest(g, GuestAddressOf<&SetAnimationClip>(), uint32_t(o->player), clip);
    if (o->kind == 5) {
        // Kind 5 starts at one of 100 evenly spaced points of its clip.
        const int32_t r = crt::Rand() % 100;
        const float t = float(r) * LoadF32(kStartTimeStep) * LoadF32(kClipTimeScale);
        // The random start is reached by advancing the freshly set clip by t, through the same
        // virtual slot the frame update uses. With r from 0 to 99, an r of 0 advances it by
        // nothing.
        CallVirtual(g, o->player, 1, t);
    }
}

void ClearEventObjects(Guest& g, EventPresentationControllerPtr c) {
    if (c->busy == 0) return;
    c->busy = 0;
    for (int32_t s = 0; s < kEventObjectSlots; ++s) ReleaseObject(g, c, s);
}

// The player goes before the pose and the weight table because it was constructed with both. The
// table takes two steps, first what it holds and then its own block. The fields are zeroed at the
// end, so calling this again on the same object finds nothing to release.
void DestroyEventObject(Guest& g, EventObjectPtr o) {
    if (o->slot != 0u) {
        if (const RenderSlotTablePtr table = ObjectSlotTable(g)) ReleaseRenderSlot(g, table, o->slot);
    }
    if (o->player != 0u) CallVirtual(g, o->player, 0, 1u);
    if (o->pose != 0u) CallVirtual(g, o->pose, 0, 1u);
    if (const WeightTablePtr table{uint32_t(o->weights)}) {
        CallGuest(g, GuestAddressOf<&DeleteHeldObject>(), table.address());
        FreeTracked(g, table.address());
    }
    o->slot = 0;
    o->player = 0;
    o->pose = 0;
    o->weights = 0;
}

namespace {

// Slot 0: a controller that goes while an event is still held takes that
// event's objects and their render slots with it.
PresentationControllerPtr DeleteEventPresentationController(Guest& g, PresentationControllerPtr c,
                                                            uint32_t flags) {
    const EventPresentationControllerPtr event(c.address());
    // The slots are released directly rather than through ClearEventObjects, which would skip them
    // when busy is 0. This has to happen before the base delete, as it reads the controller's own
    // array.
    for (int32_t s = 0; s < kEventObjectSlots; ++s) ReleaseObject(g, event, s);
    event->busy = 0;
    return DeletePresentationController(g, c, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteEventPresentationController);

// Answers 0 for the four class queries in the vtable, so a caller asking whether this controller
// is one of those other classes gets no object.
uint32_t EventControllerIsNotThatClass(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(EventControllerIsNotThatClass);

using data_origin::C;
// The words sit 4 bytes apart in the order of the virtual slot numbers: 0 destroys, 1 updates, 2
// to 5 are the class queries. The constructor puts the address of the first word into each
// controller, so moving an entry changes which function a slot number reaches.
const TitleDatum kEventControllerClass[] = {
    DatumU32("event presentation controller vtable: destroy", kEventPresentationControllerVtable,
             GuestAddressOf<&DeleteEventPresentationController>(), C),
    DatumU32("event presentation controller vtable: update", kEventPresentationControllerVtable + 4,
             GuestAddressOf<&UpdateEventPresentationController>(), C),
    DatumU32("event presentation controller vtable: as side figure", kEventPresentationControllerVtable + 8,
             GuestAddressOf<&EventControllerIsNotThatClass>(), C),
    DatumU32("event presentation controller vtable: as presentation state",
             kEventPresentationControllerVtable + 12, GuestAddressOf<&EventControllerIsNotThatClass>(), C),
    DatumU32("event presentation controller vtable: as status", kEventPresentationControllerVtable + 16,
             GuestAddressOf<&EventControllerIsNotThatClass>(), C),
    DatumU32("event presentation controller vtable: as side model", kEventPresentationControllerVtable + 20,
             GuestAddressOf<&EventControllerIsNotThatClass>(), C),
};
TITLE_DATA_TABLE(kEventControllerClass);

}  // namespace

}  // namespace title
