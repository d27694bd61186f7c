/*
 * Builds, ticks and tears down the one sink that holds the match event being shown. Construction
 * looks up ten skeletons and then loads the event table; the sink's address goes into a global
 * afterwards, and destruction clears it again. Dispatching an event sets the current event and the
 * hold, and each tick lowers the hold until it reaches the floor and the controller's objects are
 * cleared. The small query functions read those same two fields, which are also the two marked
 * true in the field table.
 */
#include "generated/default/app/match_event_sink.h"

#include "generated/default/app/event_presentation_controller.h"
#include "generated/default/app/match_event_data.h"
#include "generated/default/app/match_event_table.h"
#include "generated/default/app/shared_helpers.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/game_string.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/snapshots/field_table_data.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace match_event_data;

namespace {

// A model that is not found gives 0, so an entry of the skeleton array can be 0.
uint32_t SkeletonOfModel(Guest& g, uint32_t path) {
    const uint32_t model = CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), path);
    return model ? CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField296>(), model) : 0u;
}

float Floor() { return LoadF32(kFloor); }

}  // namespace

uint32_t MatchEventSinkController(MatchEventSinkPtr sink) {
    const PresentationObjectPtr object(sink->presentation);
    return object ? uint32_t(object->controller) : 0u;
}

void CreateMatchEventSink(Guest& g) {
    // The store at the end overwrites the global, so a sink still held there would be lost.
    Assert(g, Load32(kMatchEventSinkGlobal) == 0);
    const MatchEventSinkPtr sink(AllocTracked(g, sizeof(MatchEventSink)));
    if (sink) ConstructMatchEventSink(g, sink);
    Store32(kMatchEventSinkGlobal, sink.address());
}
TITLE_FUNCTION_SYNTHETIC(CreateMatchEventSink);

void ConstructMatchEventSink(Guest& g, MatchEventSinkPtr sink) {
    // Both pointers are cleared before the quit test because DestructMatchEventSink tests them: a
    // sink whose construction stopped early can then still be destroyed.
    sink->event_table = 0;
    sink->presentation = 0;
    if (IsQuitRequested(g)) return;
    sink->hold_countdown = LoadF32(kHoldInitial);
    const uint32_t block = AllocTracked(g, sizeof(PresentationObject));
    sink->presentation =
        block ? CallGuest<uint32_t>(g, GuestAddressOf<&ConstructSlotListObject>(), block) : 0u;
    {
        StackBuffer path(g, kModelPathBuffer);
        // n runs from 1 to 5 for the model names and fills skeletons[0] to skeletons[4].
        for (int32_t n = 1; n <= 5; ++n) {
            crt::Snprintf(g, path.address(), kModelPathBuffer, kNumberedModelFormat, n);
            sink->skeletons[n - 1] = SkeletonOfModel(g, path.address());
        }
    }
    // The order fixes the slots: kind 2 lands in 5, kind 3 in 6, the scene in 7, kind 4 in 8 and
    // kind 5 in 9. Reordering the list moves the skeletons under other indices.
    const uint32_t named[] = {kKind2Model, kKind3Model, kSceneModel, kKind4Model, kKind5Model};
    for (uint32_t i = 0; i < 5; ++i) sink->skeletons[5 + i] = SkeletonOfModel(g, named[i]);
    sink->current_event = 0;
    ScopedGameString name(g, kEventFileName);
    LoadMatchEventTable(g, sink, name.ptr());
}
TITLE_FUNCTION_SYNTHETIC(ConstructMatchEventSink);

void DestroyMatchEventSink(Guest& g) {
    const MatchEventSinkPtr sink(Load32(kMatchEventSinkGlobal));
    Assert(g, bool(sink));
    if (sink) {
        DestructMatchEventSink(g, sink);
        FreeTracked(g, sink.address());
    }
    Store32(kMatchEventSinkGlobal, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyMatchEventSink);

void DestructMatchEventSink(Guest& g, MatchEventSinkPtr sink) {
    // Slot 0 is the delete entry; for the event table it leads to DeleteEventTableNode, which
    // takes all events and actions with it. The current event points into that table, so it is
    // cleared as well.
    if (const uint32_t object = sink->presentation) CallVirtual(g, object, 0, 1u);
    if (const uint32_t table = sink->event_table) CallVirtual(g, table, 0, 1u);
    sink->presentation = 0;
    sink->event_table = 0;
    sink->current_event = 0;
}

void TickMatchEventHold(Guest& g, MatchEventSinkPtr sink, float step) {
    const float left = sink->hold_countdown - step;
    sink->hold_countdown = left;
    // Landing exactly on the floor counts as expired: a hold of floor + 0.5 with steps of 0.25
    // ends on the second step. An expired hold comes through here again on each later tick,
    // clearing the objects anew.
    if (left > Floor()) return;
    sink->hold_countdown = Floor();
    if (const EventPresentationControllerPtr controller{MatchEventSinkController(sink)})
        ClearEventObjects(g, controller);
}
TITLE_FUNCTION(0x820d2aa8, TickMatchEventHold);

uint32_t IsFloat48AtOrBelowDefault(Guest&, MatchEventSinkPtr sink) {
    return sink->hold_countdown > Floor() ? 0u : 1u;
}
TITLE_FUNCTION(0x820d2520, IsFloat48AtOrBelowDefault);

// Ends the hold but leaves the objects in place; the next tick finds the hold expired and clears
// them.
void ResetFloat48ToDefault(Guest&, MatchEventSinkPtr sink) { sink->hold_countdown = Floor(); }
TITLE_FUNCTION_SYNTHETIC(ResetFloat48ToDefault);

// Returns the full hold time of the current event, not what is left of it.
float GetLinkedFloatOrDefault(Guest&, MatchEventSinkPtr sink) {
    const EventDefNodePtr event(sink->current_event);
    return event ? float(event->hold) : Floor();
}
TITLE_FUNCTION(0x820d2540, GetLinkedFloatOrDefault);

// The returned text belongs to the event node and is freed with the table.
uint32_t GetCurrentMatchEventName(Guest& g, MatchEventSinkPtr sink) {
    const EventDefNodePtr event(sink->current_event);
    Assert(g, bool(event));
    return event ? uint32_t(event->name) : 0u;
}
TITLE_FUNCTION(0x820d2560, GetCurrentMatchEventName);

namespace {

// The sink's resources, event table and presentation object are built once
// and must survive registration (which clears registered fields) and restores.
constexpr FieldTableRow kSinkRows[] = {
    {"skeletons", 0, 40, false},    {"currentEvent", 40, 4, true},  {"eventTable", 44, 4, false},
    {"holdCountdown", 48, 4, true}, {"presentation", 52, 4, false},
};
// The rows mirror MatchEventSink byte for byte: 40 + 4 * 4 = 56. A field that moves or changes
// size there must change here too.
constexpr auto kSinkFieldTableData =
    FieldTableData(kSinkFieldTable, kSinkFieldNames, 0x20, kSinkFieldCount, kSinkRows);
TITLE_DATA_TABLE(kSinkFieldTableData);

}  // namespace

// The registered current event is an address into the event table, so a restored value is
// meaningful only while that same table is loaded.
void RegisterRecord56Fields(Guest& g, MatchEventSinkPtr sink, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), sink.address(), kSinkLabel, kSinkFieldTable,
                                      kSinkFieldCount, sizeof(MatchEventSink));
}
TITLE_FUNCTION(0x820d25a0, RegisterRecord56Fields);

}  // namespace title
