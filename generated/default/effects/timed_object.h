#pragma once
// Live timed objects: instances of timed-object definitions placed in the
// world, kept in one list from newest to oldest. Each frame every object runs
// the tracks of its definition and, once the clock passes its end time while
// its expiry is on, destroys itself.

#include <cstddef>
#include <cstdint>

#include "generated/default/effects/timed_object_definition.h"
#include "generated/default/title_function.h"

namespace title {

// Virtual slots of both object classes.
constexpr uint32_t kTimedObjectDeleteSlot = 0;  // (object, flags) -> object
constexpr uint32_t kTimedObjectUpdateSlot = 1;  // (object, clock) -> 1 alive, 0 destroyed

struct TimedObjectBase {
    be<uint32_t> vtable;
    GuestPtr<TimedObjectBase> next;  // older object
    GuestPtr<TimedObjectBase> prev;  // newer object
    uint8_t expires;                 // 1: destroyed once the clock passes the end time
    uint8_t reserved[3];
    be<float> startTime;
    be<float> endTime;
    be<float> position[4];    // owners may move the object by writing it
    be<float> direction[4];   // unit x, y, z and the w given at the spawn
    be<uint32_t> buffers[3];  // owned heap blocks, freed by the destructor
    be<float> scale;
};
static_assert(sizeof(TimedObjectBase) == 72);

struct TimedObject {
    TimedObjectBase base;
    TimedObjectDefinitionPtr definition;  // not owned
    be<float> lastUpdateTime;
    be<float> length;                    // of the spawn direction; one when it is zero
    GuestPtr<be<uint32_t>> trackStates;  // owned; one owned state (or null) per track
};
static_assert(sizeof(TimedObject) == 88);

using TimedObjectPtr = GuestPtr<TimedObject>;

// Looks the definition up by name and creates an object of it; null when the
// name is unknown. `position` and `direction` point to four floats.
TimedObjectPtr SpawnTimedObject(Guest& g, GuestPtr<char> name, GuestPtr<be<float>> position,
                                GuestPtr<be<float>> direction, float clock, float scale);
// Null for a negative index, a missing entry or a failed allocation.
TimedObjectPtr CreateTimedObject(Guest& g, int32_t index, GuestPtr<be<float>> position,
                                 GuestPtr<be<float>> direction, float clock, float scale);
// Removes the object from the list and destroys it.
void UnlinkTimedObject(Guest& g, TimedObjectPtr object);
// The per-frame walk: updates every live object once.
void UpdateTimedObjectList(Guest& g, float clock);
TimedObjectPtr GetTimedObjectListHead(Guest& g);

// The virtual bodies.
int32_t UpdateTimedObjectBase(Guest& g, GuestPtr<TimedObjectBase> object, float clock);
int32_t UpdateTimedObject(Guest& g, TimedObjectPtr object, float clock);
GuestPtr<TimedObjectBase> DeleteTimedObjectBase(Guest& g, GuestPtr<TimedObjectBase> object, uint32_t flags);
TimedObjectPtr DeleteTimedObject(Guest& g, TimedObjectPtr object, uint32_t flags);

// Construction and initialisation (CreateTimedObject runs both). Returns 0
// when the track-state array could not be had.
void ConstructTimedObject(Guest& g, TimedObjectPtr object, float start_time);
uint32_t InitTimedObject(Guest& g, TimedObjectPtr object, TimedObjectDefinitionPtr definition,
                         GuestPtr<be<float>> position, GuestPtr<be<float>> direction, float scale);

// The track-state entry of track `index` (a guest word holding the state).
GuestPtr<be<uint32_t>> TrackStateEntry(TimedObjectPtr object, int32_t index);
// Bytes to request for `count` four-byte entries: more than the address
// space can hold becomes a request the allocator rejects.
uint32_t PointerArrayBytes(int32_t count);

}  // namespace title
