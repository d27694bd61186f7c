/*
 * Implements the four kinds of track a timed-object definition can own, from construction and
 * attribute parsing to timing queries and deletion. Each kind has a table that maps keywords to
 * field offsets and parsers, and one shared template walks it. Program attributes become parsed
 * expressions owned by the track; the shared evaluator is needed both to parse and to evaluate
 * them. End time, kind and activity are dispatched through virtual tables in guest memory, filled
 * at the end from the registered functions, while the program evaluators tell the kinds apart by
 * the table's address.
 */
#include "generated/default/effects/timed_object_track.h"

#include <cstdlib>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_evaluator.h"
#include "generated/default/effects/particle_system.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;
using effects::DefinitionNodePtr;

namespace {

// Selects how the attribute's text is converted, and with that how many bytes are written at the
// field.
enum class TrackParse { Number, Flag, Vector, VectorAlt, Program, Particle, Copy };

// One row of a kind's table. The offset counts from the start of the track, and the parse must
// suit the field's type: Number stores a 4-byte float, Flag a single byte, Program and Copy a
// 4-byte guest pointer that the track owns. A mismatch would not be caught by the compiler.
struct TrackAttribute {
    uint32_t keyword;
    uint32_t offset;
    TrackParse parse;
};

// These two offsets serve all four tables because every kind begins with the common
// TimedObjectTrack part.
constexpr uint32_t kTrackStart = offsetof(TimedObjectTrack, start);
constexpr uint32_t kTrackDuration = offsetof(TimedObjectTrack, duration);

// Each kind's keywords in the order they are tested.
constexpr TrackAttribute kEmitterAttributes[] = {
    {kKeywordStart, kTrackStart, TrackParse::Number},
    {kKeywordDuration, kTrackDuration, TrackParse::Number},
    {kKeywordRandomSpin, offsetof(EmitterTrack, randomSpin), TrackParse::Flag},
    {kKeywordSpinAngle, offsetof(EmitterTrack, spinAngle), TrackParse::Number},
    {kKeywordFollow, offsetof(EmitterTrack, follow), TrackParse::Flag},
    {kKeywordConverge, offsetof(EmitterTrack, converge), TrackParse::Flag},
    {kKeywordOwnsParticles, offsetof(EmitterTrack, ownsParticles), TrackParse::Flag},
    {kKeywordOffset, offsetof(EmitterTrack, offset), TrackParse::Vector},
    {kKeywordSpread, offsetof(EmitterTrack, spread), TrackParse::Vector},
    {kKeywordRate, offsetof(EmitterTrack, firstProgram), TrackParse::Program},
    {kKeywordParticle, offsetof(EmitterTrack, particleDefinitionIndex), TrackParse::Particle},
    {kKeywordSpeed, offsetof(EmitterTrack, secondProgram), TrackParse::Program},
};

// The rate keyword is a plain number here, so an expression keeps only the
// number its text starts with.
constexpr TrackAttribute kEntryRowAttributes[] = {
    {kKeywordStart, kTrackStart, TrackParse::Number},
    {kKeywordDuration, kTrackDuration, TrackParse::Number},
    {kKeywordRate, offsetof(EntryRowTrack, countPerLength), TrackParse::Number},
    {kKeywordRandomSpin, offsetof(EntryRowTrack, randomSpin), TrackParse::Flag},
    {kKeywordParticle, offsetof(EntryRowTrack, particleDefinitionIndex), TrackParse::Particle},
    {kKeywordStartScale, offsetof(EntryRowTrack, firstProgram), TrackParse::Program},
    {kKeywordEndScale, offsetof(EntryRowTrack, secondProgram), TrackParse::Program},
};

// The two vectors go through different parsers, ParseVector4Alt for the first and ParseVector4 for
// the second, so their rows cannot share one parse value.
constexpr TrackAttribute kVectorPairAttributes[] = {
    {kKeywordStart, kTrackStart, TrackParse::Number},
    {kKeywordDuration, kTrackDuration, TrackParse::Number},
    {kKeywordProgram, offsetof(VectorPairTrack, program), TrackParse::Program},
    {kKeywordFirstVector, offsetof(VectorPairTrack, firstVector), TrackParse::VectorAlt},
    {kKeywordValue, offsetof(VectorPairTrack, value), TrackParse::Number},
    {kKeywordSecondVector, offsetof(VectorPairTrack, secondVector), TrackParse::Vector},
};

// The duration has its own keyword here, so the general duration keyword is reported as unknown on
// a cue.
constexpr TrackAttribute kCueAttributes[] = {
    {kKeywordStart, kTrackStart, TrackParse::Number},
    {kKeywordCueDuration, kTrackDuration, TrackParse::Number},
    {kKeywordCueText, offsetof(CueTrack, text), TrackParse::Copy},
};

// Without an evaluator the attribute is reported and dropped, and the field keeps the program it
// had.
void ReplaceProgram(Guest& g, uint32_t field, GuestPtr<char> text) {
    const EvaluatorPtr evaluator = SharedExpressionEvaluator();
    if (!evaluator) {
        // Programs need the evaluator that the particle system's start-up acquires.
        AssertMsg(g, 0, kEvaluatorNotReadyMessage);
        return;
    }
    // The new text is parsed before the old program is deleted and the field overwritten, so
    // repeating the attribute replaces the program instead of leaking the first one.
    const GuestPtr<SequenceNode> program = ParseExpression(g, evaluator, text);
    DeleteNode(g, Load32(field));
    Store32(field, program.address());
}

// Applies one attribute by a linear search of the kind's table. Each parse case returns, so the
// first matching row ends the search and reaching the end of the loop means that no keyword
// matched. The table's size is deduced from the array, so adding a row needs no change here.
template <size_t N>
void SetTrackAttribute(Guest& g, uint32_t track, const TrackAttribute (&table)[N], GuestPtr<char> name,
                       GuestPtr<char> value) {
    for (const TrackAttribute& a : table) {
        if (std::strcmp(name.get(), GuestPtr<char>(TimedObjectKeyword(a.keyword)).get()) != 0) continue;
        const uint32_t field = track + a.offset;
        switch (a.parse) {
            case TrackParse::Number:
                // Text that starts with no number gives 0.0, and trailing characters are ignored:
                // "1.5x" stores 1.5.
                StoreF32(field, float(std::atof(value.get())));
                return;
            case TrackParse::Flag:
                // Any non-zero result is stored as exactly 1, in one byte, leaving the
                // neighbouring flags untouched.
                Store8(field, ParseBool(g, value) != 0 ? 1 : 0);
                return;
            case TrackParse::Vector:
                ParseVector4(g, FloatPtr(field), value);
                return;
            case TrackParse::VectorAlt:
                ParseVector4Alt(g, FloatPtr(field), value);
                return;
            case TrackParse::Program:
                ReplaceProgram(g, field, value);
                return;
            case TrackParse::Particle: {
                const int32_t index = FindParticleDefinitionIndex(g, value);
                // The index is stored even when the lookup fails, so a later unknown name replaces
                // an earlier good index. The negative value marks the track as having no particle,
                // and the report follows.
                Store32(field, uint32_t(index));
                ReportUnknownParticleDefinition(g, TrackPtr(track), index, value);
                return;
            }
            case TrackParse::Copy: {
                // The track keeps its own copy, since the value belongs to the caller. Copying
                // before freeing the old text also keeps this correct if the value is that old
                // text.
                const uint32_t copy = DuplicateString(g, value);
                FreeTracked(g, Load32(field));
                Store32(field, copy);
                return;
            }
        }
    }
    // An unknown attribute changes nothing in the track; its name and value are only reported.
    AssertMsgValue(g, 0, kTimedObjectUnknownAttributeMessage, name.address(), value.address());
}

// The size must be that of the whole kind, not of the common part, or the kind's own fields would
// keep whatever the allocation held. Null pointers matter most: ReplaceProgram and the Copy case
// release the field's old content before storing. The table and the parent are set after the
// clearing, which would otherwise wipe them.
void ConstructTrack(TrackPtr track, uint32_t size, uint32_t vtable, DefinitionNodePtr parent) {
    // Fields the file leaves unset read as zero.
    std::memset(static_cast<void*>(track.get()), 0, size);
    track->base.vtable = vtable;
    track->base.parent = parent;
}

}  // namespace

void ConstructEmitterTrack(Guest&, GuestPtr<EmitterTrack> track, DefinitionNodePtr parent) {
    ConstructTrack(TrackPtr(track.address()), sizeof(EmitterTrack), kEmitterTrackVtable, parent);
    track->firstProgram = GuestPtr<SequenceNode>();
    // Zero would name the first particle definition, so "none" has to be set to -1 after the
    // clearing.
    track->particleDefinitionIndex = -1;
    track->ownsParticles = 0;
    track->secondProgram = GuestPtr<SequenceNode>();
}
TITLE_FUNCTION_SYNTHETIC(ConstructEmitterTrack);

void ConstructEntryRowTrack(Guest&, GuestPtr<EntryRowTrack> track, DefinitionNodePtr parent) {
    ConstructTrack(TrackPtr(track.address()), sizeof(EntryRowTrack), kEntryRowTrackVtable, parent);
    // As with the emitter, -1 keeps a track without a particle attribute from pointing at
    // definition 0.
    track->particleDefinitionIndex = -1;
    track->firstProgram = GuestPtr<SequenceNode>();
    track->secondProgram = GuestPtr<SequenceNode>();
}
TITLE_FUNCTION_SYNTHETIC(ConstructEntryRowTrack);

void ConstructVectorPairTrack(Guest&, GuestPtr<VectorPairTrack> track, DefinitionNodePtr parent) {
    ConstructTrack(TrackPtr(track.address()), sizeof(VectorPairTrack), kVectorPairTrackVtable, parent);
    track->program = GuestPtr<SequenceNode>();
}
TITLE_FUNCTION_SYNTHETIC(ConstructVectorPairTrack);

void ConstructCueTrack(Guest&, GuestPtr<CueTrack> track, DefinitionNodePtr parent) {
    ConstructTrack(TrackPtr(track.address()), sizeof(CueTrack), kCueTrackVtable, parent);
    // A cue without a duration attribute lasts 1.0, so one starting at 2.0 ends at 3.0. This
    // affects the definition's length but not when the cue is found active, which depends on its
    // start alone.
    track->base.duration = 1.0f;
    track->text = GuestPtr<char>();
    track->reserved = -1;
}
TITLE_FUNCTION_SYNTHETIC(ConstructCueTrack);

void SetEmitterTrackAttribute(Guest& g, GuestPtr<EmitterTrack> track, GuestPtr<char> name,
                              GuestPtr<char> value) {
    SetTrackAttribute(g, track.address(), kEmitterAttributes, name, value);
}
TITLE_FUNCTION_SYNTHETIC(SetEmitterTrackAttribute);

void SetEntryRowTrackAttribute(Guest& g, GuestPtr<EntryRowTrack> track, GuestPtr<char> name,
                               GuestPtr<char> value) {
    SetTrackAttribute(g, track.address(), kEntryRowAttributes, name, value);
}
TITLE_FUNCTION_SYNTHETIC(SetEntryRowTrackAttribute);

void SetVectorPairTrackAttribute(Guest& g, GuestPtr<VectorPairTrack> track, GuestPtr<char> name,
                                 GuestPtr<char> value) {
    SetTrackAttribute(g, track.address(), kVectorPairAttributes, name, value);
}
TITLE_FUNCTION_SYNTHETIC(SetVectorPairTrackAttribute);

void SetCueTrackAttribute(Guest& g, GuestPtr<CueTrack> track, GuestPtr<char> name, GuestPtr<char> value) {
    SetTrackAttribute(g, track.address(), kCueAttributes, name, value);
}
TITLE_FUNCTION_SYNTHETIC(SetCueTrackAttribute);

// Tracks are leaves of the definition: a nested element is reported, and the null result means
// that no node was made for it.
DefinitionNodePtr RejectTrackChild(Guest& g, TrackPtr, GuestPtr<char>) {
    AssertMsgValue(g, 0, kTimedObjectTrackContentMessage);
    return DefinitionNodePtr();
}
TITLE_FUNCTION_SYNTHETIC(RejectTrackChild);

void RejectTrackText(Guest& g, TrackPtr, GuestPtr<char>) {
    AssertMsgValue(g, 0, kTimedObjectTrackContentMessage);
}
TITLE_FUNCTION_SYNTHETIC(RejectTrackText);

namespace {

// The base EndElement, as an entry of this file so that the tracks' virtual
// tables below can hold it.
DefinitionNodePtr EndTimedObjectTrack(Guest& g, TrackPtr track) {
    return effects::EndDefinitionElement(g, DefinitionNodePtr(track.address()));
}
TITLE_FUNCTION_SYNTHETIC(EndTimedObjectTrack);

void DeleteProgram(Guest& g, GuestPtr<SequenceNode> program) { DeleteNode(g, program.address()); }

}  // namespace

// A track with start 2.0 and duration 3.0 ends at 5.0. ComputeLength gets this value through the
// end-time slot.
float GetEndTime(Guest&, TrackPtr track) { return float(track->start) + float(track->duration); }
TITLE_FUNCTION_SYNTHETIC(GetEndTime);

uint32_t OverlapsWindow(Guest&, TrackPtr track, float t0, float t1) {
    const float start = track->start;
    const float end = start + float(track->duration);
    if (!(t0 < end)) return 0;
    return start > t1 ? 0 : 1;
}
TITLE_FUNCTION_SYNTHETIC(OverlapsWindow);

uint32_t StartsInWindow(Guest&, TrackPtr track, float t0, float t1) {
    const float start = track->start;
    if (!(t0 < start)) return 0;
    return start > t1 ? 0 : 1;
}
TITLE_FUNCTION_SYNTHETIC(StartsInWindow);

namespace {

// The kind getters ignore the track, because the virtual table that leads to them already fixes
// the answer.
int32_t GetEmitterTrackKind(Guest&, TrackPtr) { return kTrackKindEmitter; }
TITLE_FUNCTION_SYNTHETIC(GetEmitterTrackKind);
int32_t GetEntryRowTrackKind(Guest&, TrackPtr) { return kTrackKindEntryRow; }
TITLE_FUNCTION_SYNTHETIC(GetEntryRowTrackKind);
int32_t GetVectorPairTrackKind(Guest&, TrackPtr) { return kTrackKindVectorPair; }
TITLE_FUNCTION_SYNTHETIC(GetVectorPairTrackKind);
int32_t GetCueTrackKind(Guest&, TrackPtr) { return kTrackKindCue; }
TITLE_FUNCTION_SYNTHETIC(GetCueTrackKind);

// The program pointers are read from the track's memory, so both are deleted before the node is
// handed on with the caller's flags. The other delete bodies keep the same order.
DefinitionNodePtr DeleteEmitterTrack(Guest& g, GuestPtr<EmitterTrack> track, uint32_t flags) {
    DeleteProgram(g, track->firstProgram);
    DeleteProgram(g, track->secondProgram);
    return effects::DestroyDefinitionNode(g, DefinitionNodePtr(track.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteEmitterTrack);

DefinitionNodePtr DeleteEntryRowTrack(Guest& g, GuestPtr<EntryRowTrack> track, uint32_t flags) {
    DeleteProgram(g, track->firstProgram);
    DeleteProgram(g, track->secondProgram);
    return effects::DestroyDefinitionNode(g, DefinitionNodePtr(track.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteEntryRowTrack);

DefinitionNodePtr DeleteVectorPairTrack(Guest& g, GuestPtr<VectorPairTrack> track, uint32_t flags) {
    DeleteProgram(g, track->program);
    return effects::DestroyDefinitionNode(g, DefinitionNodePtr(track.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteVectorPairTrack);

DefinitionNodePtr DeleteCueTrack(Guest& g, GuestPtr<CueTrack> track, uint32_t flags) {
    // This text is the duplicate made when the attribute was set, so the track is the one to free
    // it; it is null if the attribute never came.
    if (track->text) FreeTracked(g, track->text.address());
    return effects::DestroyDefinitionNode(g, DefinitionNodePtr(track.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteCueTrack);

// Gives 0.0 while there is no shared evaluator, so callers need no check of their own.
float EvaluateProgram(Guest& g, GuestPtr<SequenceNode> program, float t) {
    const EvaluatorPtr evaluator = SharedExpressionEvaluator();
    return evaluator ? EvaluateExpressionAtTime(g, evaluator, program, t) : 0.0f;
}

}  // namespace

float CallGetEndTime(Guest& g, TrackPtr track) {
    return CallVirtual<float>(g, track.address(), kTrackGetEndTimeSlot);
}

int32_t GetKind(Guest& g, TrackPtr track) {
    return CallVirtual<int32_t>(g, track.address(), kTrackGetKindSlot);
}

// The meaning depends on the kind: a cue answers with StartsInWindow, the other three with
// OverlapsWindow. The caller passes the same window to all of them.
uint32_t IsActive(Guest& g, TrackPtr track, float t0, float t1) {
    return CallVirtual<uint32_t>(g, track.address(), kTrackIsActiveSlot, t0, t1);
}

// The first program is the rate of an emitter and the start scale of an entry row. Each kind keeps
// it at its own offset, so the table's address picks the layout to read. Vector-pair and cue
// tracks give 0.0, as would a new kind until it is added here; the vector pair's own program is
// not reachable this way.
float EvaluateFirstProgram(Guest& g, TrackPtr track, float t) {
    const uint32_t vtable = track->base.vtable;
    if (vtable == kEmitterTrackVtable)
        return EvaluateProgram(g, GuestPtr<EmitterTrack>(track.address())->firstProgram, t);
    if (vtable == kEntryRowTrackVtable)
        return EvaluateProgram(g, GuestPtr<EntryRowTrack>(track.address())->firstProgram, t);
    return 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateFirstProgram);

// Same selection as EvaluateFirstProgram, for an emitter's speed and an entry row's end scale.
float EvaluateSecondProgram(Guest& g, TrackPtr track, float t) {
    const uint32_t vtable = track->base.vtable;
    if (vtable == kEmitterTrackVtable)
        return EvaluateProgram(g, GuestPtr<EmitterTrack>(track.address())->secondProgram, t);
    if (vtable == kEntryRowTrackVtable)
        return EvaluateProgram(g, GuestPtr<EntryRowTrack>(track.address())->secondProgram, t);
    return 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateSecondProgram);

// The track argument is not used: the definition named in the message is the last one in the
// definition table, which fits while that definition is being parsed. A missing definition or an
// empty name is passed as 0.
void ReportUnknownParticleDefinition(Guest& g, TrackPtr, int32_t index, GuestPtr<char> text) {
    if (index >= 0) return;
    const GuestPtr<TimedObjectDefinition> parsed = LastTimedObjectDefinition();
    const uint32_t name = parsed && uint32_t(parsed->name.length) != 0 ? parsed->name.chars.address() : 0;
    DebugPrintfPrefixed(g, kTimedObjectUnknownParticleFormat, text.address(), name);
}
TITLE_FUNCTION_SYNTHETIC(ReportUnknownParticleDefinition);

// Takes a raw address and reads the float at the start field's offset, so the record must share
// the track's layout up to that field.
float GetTimedValue(Guest&, uint32_t record) { return LoadF32(record + offsetof(TimedObjectTrack, start)); }
TITLE_FUNCTION(0x8220c818, GetTimedValue);

namespace {

using data_origin::C;

// Fills one kind's table of eight slots. The create-child, set-text, end-element and end-time
// entries are common to all kinds; the other four come from the arguments. Slot n lies at the base
// plus 4 * n, so the emitter's table at 0x84798a40 takes 32 bytes and ends where the entry row's
// begins, at 0x84798a60. A ninth slot would overwrite the next table.
#define KEL_TRACK_TABLE(Name, vtable, destroy, set_attribute, kind, is_active)                               \
    DatumU32(Name " vtable: delete", vtable + 4 * effects::kDefinitionDeleteSlot,                            \
             GuestAddressOf<&destroy>(), C),                                                                 \
        DatumU32(Name " vtable: create child", vtable + 4 * effects::kDefinitionCreateChildSlot,             \
                 GuestAddressOf<&RejectTrackChild>(), C),                                                    \
        DatumU32(Name " vtable: set attribute", vtable + 4 * effects::kDefinitionSetAttributeSlot,           \
                 GuestAddressOf<&set_attribute>(), C),                                                       \
        DatumU32(Name " vtable: set text", vtable + 4 * effects::kDefinitionSetTextSlot,                     \
                 GuestAddressOf<&RejectTrackText>(), C),                                                     \
        DatumU32(Name " vtable: end element", vtable + 4 * effects::kDefinitionEndElementSlot,               \
                 GuestAddressOf<&EndTimedObjectTrack>(), C),                                                 \
        DatumU32(Name " vtable: end time", vtable + 4 * kTrackGetEndTimeSlot, GuestAddressOf<&GetEndTime>(), \
                 C),                                                                                         \
        DatumU32(Name " vtable: kind", vtable + 4 * kTrackGetKindSlot, GuestAddressOf<&kind>(), C),          \
        DatumU32(Name " vtable: is active", vtable + 4 * kTrackIsActiveSlot, GuestAddressOf<&is_active>(),   \
                 C)

// After the registrations above: the tables hold their entries.
const TitleDatum kTrackVtableData[] = {
    KEL_TRACK_TABLE("EmitterTrack", kEmitterTrackVtable, DeleteEmitterTrack, SetEmitterTrackAttribute,
                    GetEmitterTrackKind, OverlapsWindow),
    KEL_TRACK_TABLE("EntryRowTrack", kEntryRowTrackVtable, DeleteEntryRowTrack, SetEntryRowTrackAttribute,
                    GetEntryRowTrackKind, OverlapsWindow),
    KEL_TRACK_TABLE("VectorPairTrack", kVectorPairTrackVtable, DeleteVectorPairTrack,
                    SetVectorPairTrackAttribute, GetVectorPairTrackKind, OverlapsWindow),
    KEL_TRACK_TABLE("CueTrack", kCueTrackVtable, DeleteCueTrack, SetCueTrackAttribute, GetCueTrackKind,
                    StartsInWindow),
};
// CueTrack is the one table given StartsInWindow for activity; the wrappers above, such as GetKind
// and IsActive, depend on these entries.
TITLE_DATA_TABLE(kTrackVtableData);

#undef KEL_TRACK_TABLE

}  // namespace

}  // namespace title
