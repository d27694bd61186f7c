#pragma once
// The match event sink, as far as the match set-up needs it: its record and
// its registration with the snapshot store.

#include <cstddef>
#include <cstdint>

#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

struct MatchEventSink {
    be<uint32_t> skeletons[10];  // +0..+36
    be<uint32_t> current_event;  // +40
    be<uint32_t> event_table;    // +44
    be<float> hold_countdown;    // +48
    be<uint32_t> presentation;   // +52
};
static_assert(sizeof(MatchEventSink) == 56);
static_assert(offsetof(MatchEventSink, current_event) == 40);

// Registers what a re-run step changes: the current event and the hold.
void RegisterRecord56Fields(Guest& g, GuestPtr<MatchEventSink> sink, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
