#pragma once
// One kind of timed object: a name and up to 16 tracks, built from a
// definition element of the timed-object file and its child elements, and
// read-only while the title runs.

#include <cstddef>
#include <cstdint>

#include "generated/default/effects/definition_node.h"
#include "generated/default/effects/timed_object_track.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

constexpr int32_t kMaxTimedObjectTracks = 16;

struct TimedObjectDefinition {
    effects::DefinitionNode base;  // parent: null
    be<int32_t> trackCount;
    GuestPtr<TimedObjectTrack> tracks[kMaxTimedObjectTracks];  // owned, in file order
    be<float> length;  // the latest end time of the tracks, never below 0.0
    GameString name;
};
static_assert(sizeof(TimedObjectDefinition) == 92);
static_assert(offsetof(TimedObjectDefinition, length) == 76);

using TimedObjectDefinitionPtr = GuestPtr<TimedObjectDefinition>;

void ConstructTimedObjectDefinition(Guest& g, TimedObjectDefinitionPtr definition,
                                    effects::DefinitionNodePtr parent);

// The definition's own bodies of the definition-node operations.
effects::DefinitionNodePtr TimedObjectDefinitionCreateChild(Guest& g, TimedObjectDefinitionPtr definition,
                                                            GuestPtr<char> keyword);
void TimedObjectDefinitionSetAttribute(Guest& g, TimedObjectDefinitionPtr definition, GuestPtr<char> name,
                                       GuestPtr<char> value);
void TimedObjectDefinitionSetText(Guest& g, TimedObjectDefinitionPtr definition, GuestPtr<char> text);
effects::DefinitionNodePtr DeleteTimedObjectDefinition(Guest& g, TimedObjectDefinitionPtr definition,
                                                       uint32_t flags);

// Track `index`; outside 0..trackCount-1 it is reported and null.
TrackPtr GetTrack(Guest& g, TimedObjectDefinitionPtr definition, int32_t index);
// Raises the length to the latest end time of the tracks.
void ComputeLength(Guest& g, TimedObjectDefinitionPtr definition);
// Destroys every track; the count and the length become 0.
void ClearTracks(Guest& g, TimedObjectDefinitionPtr definition);

}  // namespace title
