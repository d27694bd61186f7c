/*
 * Runs placed effects from spawn to destruction. A spawn resolves a name to a definition,
 * allocates an object, links it at the front of one global list, then stores its placement and
 * sets up an empty state word per track. The per-frame walk calls the object's virtual update,
 * which drives the tracks by kind and then applies the expiry test. Expiry and a failed
 * initialisation leave through the same unlink, whose virtual delete frees track states, buffers
 * and the object. Construction must come before initialisation, which derives the end time from
 * the stored start time.
 */
#include "generated/default/effects/timed_object.h"

#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/effects/emitter_track_state.h"
#include "generated/default/effects/entry_row_track_state.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

namespace {

GuestPtr<GuestPtr<TimedObjectBase>> Head() {
    return GuestPtr<GuestPtr<TimedObjectBase>>(kTimedObjectListHead);
}

GuestPtr<TimedObjectBase> Base(TimedObjectPtr object) { return GuestPtr<TimedObjectBase>(object.address()); }

}  // namespace

// The cast sends a negative count to the large side, so -1 gives 0xFFFFFFFF just as an oversized
// count does. Three entries give 12 bytes, while 0x40000000 entries would wrap to 0 bytes without
// the test.
uint32_t PointerArrayBytes(int32_t count) {
    return uint32_t(count) > 0x3FFFFFFFu ? 0xFFFFFFFFu : 4u * uint32_t(count);
}

GuestPtr<be<uint32_t>> TrackStateEntry(TimedObjectPtr object, int32_t index) {
    return GuestPtr<be<uint32_t>>(object->trackStates.address() + 4 * uint32_t(index));
}

// Expects raw memory and sets every field that the delete path reads, so the object can be
// destroyed even when its initialisation fails.
void ConstructTimedObject(Guest&, TimedObjectPtr object, float start_time) {
    const auto base = Base(object);
    base->vtable = kTimedObjectBaseVtable;
    const GuestPtr<TimedObjectBase> old_head = *Head();
    base->next = old_head;
    base->prev = GuestPtr<TimedObjectBase>();
    if (old_head) old_head->prev = base;
    *Head() = base;
    base->expires = 1;
    base->startTime = start_time;
    // A provisional end; InitTimedObject replaces it once the definition's length is known.
    base->endTime = start_time + 1.0f;
    for (int k = 0; k < 4; ++k) {
        base->position[k] = k == 3 ? 1.0f : 0.0f;
        base->direction[k] = k == 3 ? 1.0f : 0.0f;
    }
    for (auto& b : base->buffers) b = 0;
    base->scale = 1.0f;

    base->vtable = kTimedObjectVtable;
    object->definition = TimedObjectDefinitionPtr();
    object->lastUpdateTime = LoadF32(kTimedObjectUnsetTime);
    object->trackStates = GuestPtr<be<uint32_t>>();
}

uint32_t InitTimedObject(Guest& g, TimedObjectPtr object, TimedObjectDefinitionPtr definition,
                         GuestPtr<be<float>> position, GuestPtr<be<float>> direction, float scale) {
    object->definition = definition;
    object->base.scale = scale;
    AssertMsg(g, definition ? 1 : 0, kTimedObjectEntryMissingMessage, -1);
    if (!definition) return 0;
    // A start of 12.0 and a length of 3.5 give an end time of 15.5.
    object->base.endTime = float(object->base.startTime) + float(definition->length);
    for (int k = 0; k < 4; ++k) object->base.position[k] = float(position[k]);
    const float x = direction[0], y = direction[1], z = direction[2];
    const float n = std::sqrt(x * x + y * y + z * z);
    // A zero direction gets a divisor of one and stays zero. For (3, 0, 4) the length is 5 and the
    // stored direction becomes (0.6, 0, 0.8).
    const float length = n == 0.0f ? 1.0f : n;
    object->length = length;
    const float inverse = 1.0f / length;
    object->base.direction[0] = x * inverse;
    object->base.direction[1] = y * inverse;
    object->base.direction[2] = z * inverse;
    object->base.direction[3] = float(direction[3]);
    const int32_t tracks = definition->trackCount;
    if (tracks <= 0) return 1;  // nothing to keep state for
    const uint32_t bytes = PointerArrayBytes(tracks);
    const uint32_t states = AllocTracked(g, bytes);
    if (!states) {
        DebugPrintfPrefixed(g, kTimedObjectNoStatesMessage, definition->name.chars.address());
        return 0;
    }
    // DeleteTimedObject takes a nonzero word for an owned block, so leftover heap contents here
    // would be freed as if they were states.
    for (uint32_t k = 0; k < bytes / 4; ++k) Store32(states + 4 * k, 0);
    object->trackStates = GuestPtr<be<uint32_t>>(states);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(InitTimedObject);

TimedObjectPtr CreateTimedObject(Guest& g, int32_t index, GuestPtr<be<float>> position,
                                 GuestPtr<be<float>> direction, float clock, float scale) {
    if (index < 0) return TimedObjectPtr();
    const TimedObjectDefinitionPtr definition = GetTimedObjectDefinition(g, index);
    if (!definition) return TimedObjectPtr();
    const TimedObjectPtr object(AllocTracked(g, sizeof(TimedObject)));
    if (!object) return TimedObjectPtr();
    ConstructTimedObject(g, object, clock);
    // Without its track states the object could not run: it is not created.
    if (!InitTimedObject(g, object, definition, position, direction, scale)) {
        // The constructor has already linked the object, so a plain free would leave the list
        // pointing at freed memory.
        UnlinkTimedObject(g, object);
        return TimedObjectPtr();
    }
    return object;
}
TITLE_FUNCTION_SYNTHETIC(CreateTimedObject);

TimedObjectPtr SpawnTimedObject(Guest& g, GuestPtr<char> name, GuestPtr<be<float>> position,
                                GuestPtr<be<float>> direction, float clock, float scale) {
    return CreateTimedObject(g, FindTimedObjectDefinition(g, name), position, direction, clock, scale);
}
TITLE_FUNCTION_SYNTHETIC(SpawnTimedObject);

// Joins the two neighbours, then calls the virtual delete with flag 1, which also frees the
// object's memory. Callers must not use the pointer afterwards.
void UnlinkTimedObject(Guest& g, TimedObjectPtr object) {
    const auto base = Base(object);
    const GuestPtr<TimedObjectBase> next = base->next, prev = base->prev;
    if (next) next->prev = prev;
    if (prev) prev->next = next;
    // The head has no newer neighbour to patch, so the list word itself moves to the next older
    // object, or to null when this was the last one.
    if (*Head() == base) *Head() = next;
    base->next = GuestPtr<TimedObjectBase>();
    base->prev = GuestPtr<TimedObjectBase>();
    CallVirtual<uint32_t>(g, object.address(), kTimedObjectDeleteSlot, 1u);
}
TITLE_FUNCTION_SYNTHETIC(UnlinkTimedObject);

void UpdateTimedObjectList(Guest& g, float clock) {
    GuestPtr<TimedObjectBase> object = *Head();
    while (object) {
        // Read first: the object may destroy itself in its update.
        const GuestPtr<TimedObjectBase> next = object->next;
        CallVirtual<int32_t>(g, object.address(), kTimedObjectUpdateSlot, clock);
        object = next;
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateTimedObjectList);

TimedObjectPtr GetTimedObjectListHead(Guest&) {
    return TimedObjectPtr(GuestPtr<TimedObjectBase>(*Head()).address());
}
TITLE_FUNCTION_SYNTHETIC(GetTimedObjectListHead);

int32_t UpdateTimedObjectBase(Guest& g, GuestPtr<TimedObjectBase> object, float clock) {
    // The comparison is strict: with an end time of 15.5, a clock of 15.5 keeps the object and
    // 15.6 destroys it. With expiry off the clock is ignored.
    if (object->expires != 0 && clock > float(object->endTime)) {
        UnlinkTimedObject(g, TimedObjectPtr(object.address()));
        return 0;
    }
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(UpdateTimedObjectBase);

int32_t UpdateTimedObject(Guest& g, TimedObjectPtr object, float clock) {
    const TimedObjectDefinitionPtr definition = object->definition;
    // The definition test sits in the loop condition, so an object without one skips the tracks
    // but still reaches the expiry test.
    for (int32_t i = 0; definition && i < int32_t(definition->trackCount); ++i) {
        const TrackPtr track = GetTrack(g, definition, i);
        if (!track) continue;
        const int32_t kind = GetKind(g, track);
        if (kind == kTrackKindEmitter)
            UpdateEmitterTrack(g, object, i, clock);
        else if (kind == kTrackKindEntryRow)
            UpdateEntryRowTrack(g, object, i, clock);
    }
    // Stored after the tracks have run, so that during their update the field still holds the
    // previous time, and before the base update, which may free the object.
    object->lastUpdateTime = clock;
    return UpdateTimedObjectBase(g, Base(object), clock);
}
TITLE_FUNCTION_SYNTHETIC(UpdateTimedObject);

GuestPtr<TimedObjectBase> DeleteTimedObjectBase(Guest& g, GuestPtr<TimedObjectBase> object, uint32_t flags) {
    // Puts the base vtable back, as a C++ destructor does, so a virtual call from here on no
    // longer reaches the derived class.
    object->vtable = kTimedObjectBaseVtable;
    for (auto& b : object->buffers) {
        if (uint32_t(b) != 0) FreeTracked(g, b);
        b = 0;
    }
    // Bit 0 asks for the object's own memory as well; the returned pointer then refers to a freed
    // block.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteTimedObjectBase);

TimedObjectPtr DeleteTimedObject(Guest& g, TimedObjectPtr object, uint32_t flags) {
    object->base.vtable = kTimedObjectVtable;
    const TimedObjectDefinitionPtr definition = object->definition;
    // The definition supplies the track count and kinds, so it must outlive the objects made from
    // it.
    if (object->trackStates && definition) {
        for (int32_t i = 0; i < int32_t(definition->trackCount); ++i) {
            const uint32_t state = *TrackStateEntry(object, i);
            if (state == 0) continue;
            const TrackPtr track = GetTrack(g, definition, i);
            // A track that cannot be found gets kind -1: neither release below runs, but its state
            // block is still freed.
            const int32_t kind = track ? GetKind(g, track) : -1;
            if (kind == kTrackKindEmitter)
                ReleaseEmitterTrackState(g, object, i);
            else if (kind == kTrackKindEntryRow)
                ReleaseEntryRowTrackState(g, object, i);
            FreeTracked(g, state);
            *TrackStateEntry(object, i) = 0;
        }
    }
    // The array goes last, because the loop above reads the state addresses from it.
    if (object->trackStates) FreeTracked(g, object->trackStates.address());
    object->trackStates = GuestPtr<be<uint32_t>>();
    DeleteTimedObjectBase(g, Base(object), flags);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteTimedObject);

namespace {

using data_origin::C;

// Vtable words lie at the base plus 4 times the slot: delete at offset 0, update at offset 4. Both
// classes must fill the same slots, because the list walk and the unlink call through them without
// knowing the class.
const TitleDatum kTimedObjectClassData[] = {
    DatumU32("TimedObjectBase vtable: delete", kTimedObjectBaseVtable + 4 * kTimedObjectDeleteSlot,
             GuestAddressOf<&DeleteTimedObjectBase>(), C),
    DatumU32("TimedObjectBase vtable: update", kTimedObjectBaseVtable + 4 * kTimedObjectUpdateSlot,
             GuestAddressOf<&UpdateTimedObjectBase>(), C),
    DatumU32("TimedObject vtable: delete", kTimedObjectVtable + 4 * kTimedObjectDeleteSlot,
             GuestAddressOf<&DeleteTimedObject>(), C),
    DatumU32("TimedObject vtable: update", kTimedObjectVtable + 4 * kTimedObjectUpdateSlot,
             GuestAddressOf<&UpdateTimedObject>(), C),
    DatumF32("timed objects: unset time", kTimedObjectUnsetTime, -1.0e9f, C),
    DatumF32("timed objects: emitter jitter centre", kEmitterJitterCentre, 0.5f, C),
    DatumF32("timed objects: spin range", kTimedObjectSpinRange, 6.2831855f, C),
    DatumF32("timed objects: emitter minimum rate", kEmitterMinimumRate, 0.0f, C),
    DatumF32("timed objects: entry-row drift speed", kEntryRowDriftSpeed, 1.0f, C),
    DatumText("timed objects: emitter slot taken", kEmitterSlotTakenMessage,
              "timed object: emitter slot %d already holds a particle", C),
    DatumText("timed objects: no track states", kTimedObjectNoStatesMessage,
              "timed object '%s': no memory for its track states", C),
};
TITLE_DATA_TABLE(kTimedObjectClassData);

}  // namespace

}  // namespace title
