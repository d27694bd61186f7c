#pragma once
// The match event sink: turns the match model's named events into short
// presentations (the event's cue and one posed object per action) and holds
// each event for its time, which the fixed simulation steps count down.

#include <cstddef>
#include <cstdint>

#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

struct MatchEventSink {
    be<uint32_t> skeletons[10];  // +0..+16 numbered figures 1 to 5, then kinds 2, 3, the scene, kinds 4, 5
    be<uint32_t> current_event;  // EventDefNode, 0 before the first event
    be<uint32_t> event_table;    // EventTableNode, 0 until loaded
    be<float> hold_countdown;    // seconds of simulation time
    be<uint32_t> presentation;   // PresentationObject: +8 its EventPresentationController
};
static_assert(sizeof(MatchEventSink) == 56);
static_assert(offsetof(MatchEventSink, current_event) == 40);
static_assert(offsetof(MatchEventSink, hold_countdown) == 48);

using MatchEventSinkPtr = GuestPtr<MatchEventSink>;

// The global that holds the one sink (TitleApp + 0x118).
inline constexpr uint32_t kMatchEventSinkGlobal = 0x822c50b8;

void CreateMatchEventSink(Guest& g);
// The sink's EventPresentationController, 0 when it has none.
uint32_t MatchEventSinkController(MatchEventSinkPtr sink);
void ConstructMatchEventSink(Guest& g, MatchEventSinkPtr sink);
void DestroyMatchEventSink(Guest& g);
void DestructMatchEventSink(Guest& g, MatchEventSinkPtr sink);

// The event named `name` of the table, or 0 (also for no table).
uint32_t FindMatchEventDef(Guest& g, uint32_t table, GuestPtr<char> name);
// drop_when_busy: only its low byte counts. index1 and index2: -1 for none.
void DispatchMatchEvent(Guest& g, MatchEventSinkPtr sink, GuestPtr<char> name, uint32_t drop_when_busy,
                        int32_t index1, int32_t index2);
// The clip of an action: a model resource's clips, or 0 (kind 7, a missing
// resource, or a name that does not fit the name buffer).
uint32_t ResolveEventActionClip(Guest& g, MatchEventSinkPtr sink, int32_t kind, int32_t index,
                                GuestPtr<char> text);

void TickMatchEventHold(Guest& g, MatchEventSinkPtr sink, float step);
uint32_t IsFloat48AtOrBelowDefault(Guest& g, MatchEventSinkPtr sink);
void ResetFloat48ToDefault(Guest& g, MatchEventSinkPtr sink);
float GetLinkedFloatOrDefault(Guest& g, MatchEventSinkPtr sink);
uint32_t GetCurrentMatchEventName(Guest& g, MatchEventSinkPtr sink);

// Registers what a re-run step changes: the current event and the hold.
void RegisterRecord56Fields(Guest& g, MatchEventSinkPtr sink, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
