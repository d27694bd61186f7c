#pragma once
// The tracks of a timed-object definition: timed pieces of behaviour, each
// active from its start for its duration in the timed object's local time.
// A definition's CreateChild makes them from its child elements; the elements'
// attributes fill them, some as expression programs of the shared evaluator.
// Emitters and entry rows are driven by the timed objects each frame; vector
// pairs and cues only hold data.

#include <cstddef>
#include <cstdint>

#include "generated/default/effects/definition_node.h"
#include "generated/default/effects/expression_nodes.h"
#include "generated/default/title_function.h"

namespace title {

// Virtual slots after the definition-node ones.
constexpr uint32_t kTrackGetEndTimeSlot = effects::kDefinitionSlotCount;    // (track) -> float
constexpr uint32_t kTrackGetKindSlot = effects::kDefinitionSlotCount + 1;   // (track) -> int32
constexpr uint32_t kTrackIsActiveSlot = effects::kDefinitionSlotCount + 2;  // (track, t0, t1) -> 0 or 1
constexpr uint32_t kTrackSlotCount = effects::kDefinitionSlotCount + 3;

enum TimedObjectTrackKind : int32_t {
    kTrackKindEmitter = 0,
    kTrackKindEntryRow = 1,
    kTrackKindVectorPair = 2,
    kTrackKindCue = 3,
};

struct TimedObjectTrack {
    effects::DefinitionNode base;  // parent: the track's definition
    be<float> start;               // local time at which the track begins
    be<float> duration;            // 0.0 makes an emitter burst
};
static_assert(sizeof(TimedObjectTrack) == 16);
// Gameplay reads the play state's period clock through the accessor of a
// track's start, so the start's place is fixed.
static_assert(offsetof(TimedObjectTrack, start) == 8);

struct EmitterTrack {
    TimedObjectTrack base;
    GuestPtr<SequenceNode> firstProgram;  // owned: burst count, or particles per time unit
    be<int32_t> particleDefinitionIndex;  // -1: none
    uint8_t randomSpin;
    uint8_t reserved0[3];
    be<float> spinAngle;
    uint8_t follow;
    uint8_t converge;
    uint8_t ownsParticles;
    uint8_t reserved1;
    be<float> offset[4];                   // along the direction, world up, the object's right
    be<float> spread[4];                   // x, y, z extents of the jitter
    GuestPtr<SequenceNode> secondProgram;  // owned: launch speed
};
static_assert(sizeof(EmitterTrack) == 72);
static_assert(offsetof(EmitterTrack, offset) == 36);
static_assert(offsetof(EmitterTrack, secondProgram) == 68);

struct EntryRowTrack {
    TimedObjectTrack base;
    be<float> countPerLength;  // particles per unit of the direction's length
    uint8_t randomSpin;
    uint8_t reserved[3];
    be<int32_t> particleDefinitionIndex;   // -1: none
    GuestPtr<SequenceNode> firstProgram;   // owned: scale at the row's start
    GuestPtr<SequenceNode> secondProgram;  // owned: scale at the row's end
};
static_assert(sizeof(EntryRowTrack) == 36);

struct VectorPairTrack {
    TimedObjectTrack base;
    GuestPtr<SequenceNode> program;  // owned
    be<float> firstVector[4];
    be<float> value;
    be<float> secondVector[4];
};
static_assert(sizeof(VectorPairTrack) == 56);

struct CueTrack {
    TimedObjectTrack base;
    GuestPtr<char> text;  // owned copy
    be<int32_t> reserved;
};
static_assert(sizeof(CueTrack) == 24);

using TrackPtr = GuestPtr<TimedObjectTrack>;

// Construction with the parent definition, by kind.
void ConstructEmitterTrack(Guest& g, GuestPtr<EmitterTrack> track, effects::DefinitionNodePtr parent);
void ConstructEntryRowTrack(Guest& g, GuestPtr<EntryRowTrack> track, effects::DefinitionNodePtr parent);
void ConstructVectorPairTrack(Guest& g, GuestPtr<VectorPairTrack> track, effects::DefinitionNodePtr parent);
void ConstructCueTrack(Guest& g, GuestPtr<CueTrack> track, effects::DefinitionNodePtr parent);

// The kinds' SetAttribute bodies.
void SetEmitterTrackAttribute(Guest& g, GuestPtr<EmitterTrack> track, GuestPtr<char> name,
                              GuestPtr<char> value);
void SetEntryRowTrackAttribute(Guest& g, GuestPtr<EntryRowTrack> track, GuestPtr<char> name,
                               GuestPtr<char> value);
void SetVectorPairTrackAttribute(Guest& g, GuestPtr<VectorPairTrack> track, GuestPtr<char> name,
                                 GuestPtr<char> value);
void SetCueTrackAttribute(Guest& g, GuestPtr<CueTrack> track, GuestPtr<char> name, GuestPtr<char> value);

// A track takes no child element and no element text: both are reported.
effects::DefinitionNodePtr RejectTrackChild(Guest& g, TrackPtr track, GuestPtr<char> name);
void RejectTrackText(Guest& g, TrackPtr track, GuestPtr<char> text);

float GetEndTime(Guest& g, TrackPtr track);
// The two IsActive bodies for the window (t0, t1] of local times.
uint32_t OverlapsWindow(Guest& g, TrackPtr track, float t0, float t1);
uint32_t StartsInWindow(Guest& g, TrackPtr track, float t0, float t1);

// Calls through the track's virtual table.
float CallGetEndTime(Guest& g, TrackPtr track);
int32_t GetKind(Guest& g, TrackPtr track);
uint32_t IsActive(Guest& g, TrackPtr track, float t0, float t1);

// The first and second programs of an emitter or an entry row at local time
// `t`; 0.0 for a track without that program (or of another kind).
float EvaluateFirstProgram(Guest& g, TrackPtr track, float t);
float EvaluateSecondProgram(Guest& g, TrackPtr track, float t);

// Reports a particle name that no particle definition has (index negative),
// with the name of the definition being parsed.
void ReportUnknownParticleDefinition(Guest& g, TrackPtr track, int32_t index, GuestPtr<char> text);

// The float a timed record keeps at +8: a track's start, or the period clock of
// the match's play state, which keeps it in the same place.
float GetTimedValue(Guest& g, uint32_t record);

}  // namespace title
