/*
 * Builds, measures and tears down one timed-object definition as its element is parsed. Child
 * elements arrive through the create-child slot, which allocates a track by keyword and appends it
 * to the owned array, while the name attribute fills the embedded string. ComputeLength asks the
 * tracks for their end times, so it has to run after their attributes are set. Deletion destroys
 * the tracks and the name before the node itself. The virtual table at the end makes these bodies
 * callable through the generic definition-node slots.
 */
#include "generated/default/effects/timed_object_definition.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;
using effects::DefinitionNodePtr;

namespace {

// The string helpers take a guest pointer, so the embedded string's address is computed from the
// definition's own address and the field offset.
GuestPtr<GameString> NameField(TimedObjectDefinitionPtr d) {
    return GuestPtr<GameString>(d.address() + offsetof(TimedObjectDefinition, name));
}

// The match is exact and case-sensitive; a keyword with different capitals or extra spaces counts
// as unknown.
bool KeywordIs(GuestPtr<char> text, uint32_t keyword) {
    return std::strcmp(text.get(), GuestPtr<char>(TimedObjectKeyword(keyword)).get()) == 0;
}

// A new track of the kind its element keyword names, or null (reported).
DefinitionNodePtr NewTrack(Guest& g, TimedObjectDefinitionPtr d, GuestPtr<char> keyword) {
    const DefinitionNodePtr parent(d.address());
    if (KeywordIs(keyword, kKeywordEmitter)) {
        // When the allocation yields null the constructor is skipped and a null node is returned,
        // which the caller takes as "nothing to append".
        const GuestPtr<EmitterTrack> t(AllocTracked(g, sizeof(EmitterTrack)));
        if (t) ConstructEmitterTrack(g, t, parent);
        return DefinitionNodePtr(t.address());
    }
    if (KeywordIs(keyword, kKeywordEntryRow)) {
        const GuestPtr<EntryRowTrack> t(AllocTracked(g, sizeof(EntryRowTrack)));
        if (t) ConstructEntryRowTrack(g, t, parent);
        return DefinitionNodePtr(t.address());
    }
    if (KeywordIs(keyword, kKeywordVectorPair)) {
        const GuestPtr<VectorPairTrack> t(AllocTracked(g, sizeof(VectorPairTrack)));
        if (t) ConstructVectorPairTrack(g, t, parent);
        return DefinitionNodePtr(t.address());
    }
    if (KeywordIs(keyword, kKeywordCue)) {
        const GuestPtr<CueTrack> t(AllocTracked(g, sizeof(CueTrack)));
        if (t) ConstructCueTrack(g, t, parent);
        return DefinitionNodePtr(t.address());
    }
    AssertMsgValue(g, 0, kTimedObjectUnknownTrackMessage, keyword.address());
    return DefinitionNodePtr();
}

}  // namespace

// Sets every track slot to null and the count to 0 itself, so it does not rely on the allocation
// being zeroed.
void ConstructTimedObjectDefinition(Guest& g, TimedObjectDefinitionPtr d, DefinitionNodePtr parent) {
    d->base.vtable = kTimedObjectDefinitionVtable;
    d->base.parent = parent;
    d->trackCount = 0;
    for (auto& track : d->tracks) track = TrackPtr();
    d->length = 0.0f;
    InitEmptyString(g, NameField(d));
}
TITLE_FUNCTION_SYNTHETIC(ConstructTimedObjectDefinition);

DefinitionNodePtr TimedObjectDefinitionCreateChild(Guest& g, TimedObjectDefinitionPtr d,
                                                   GuestPtr<char> keyword) {
    const int32_t count = d->trackCount;
    // The limit is tested before NewTrack allocates, so a 17th child is reported and refused
    // without leaving a track that nobody owns.
    if (count >= kMaxTimedObjectTracks) {
        // An empty name is passed to the message as 0, because the character pointer is used only
        // when the length is not 0.
        const uint32_t name = uint32_t(d->name.length) != 0 ? d->name.chars.address() : 0;
        AssertMsg(g, 0, kTimedObjectTracksFullMessage, name);
        return DefinitionNodePtr();
    }
    const DefinitionNodePtr track = NewTrack(g, d, keyword);
    if (!track) return track;
    // Only non-null tracks are stored and the count grows by one each time, so the slots below
    // trackCount are filled without gaps. ComputeLength relies on this, as it does not test for
    // null.
    d->tracks[count] = TrackPtr(track.address());
    d->trackCount = count + 1;
    return track;
}
TITLE_FUNCTION_SYNTHETIC(TimedObjectDefinitionCreateChild);

void TimedObjectDefinitionSetAttribute(Guest& g, TimedObjectDefinitionPtr d, GuestPtr<char> name,
                                       GuestPtr<char> value) {
    // Other attribute names are ignored without a report, unlike those of the tracks.
    if (KeywordIs(name, kKeywordName)) AssignStringChars(g, NameField(d), value, -1);
}
TITLE_FUNCTION_SYNTHETIC(TimedObjectDefinitionSetAttribute);

void TimedObjectDefinitionSetText(Guest&, TimedObjectDefinitionPtr, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(TimedObjectDefinitionSetText);

TrackPtr GetTrack(Guest& g, TimedObjectDefinitionPtr d, int32_t index) {
    const bool in_range = index >= 0 && index < int32_t(d->trackCount);
    AssertMsg(g, in_range, kTimedObjectTrackIndexMessage, index);
    // The range is tested here as well as reported, so a bad index gives null and never reads
    // outside the array.
    return in_range ? TrackPtr(d->tracks[index]) : TrackPtr();
}
TITLE_FUNCTION_SYNTHETIC(GetTrack);

// The length only grows. From 0.0, tracks ending at 2.0 and 3.5 give 3.5, and shortening the
// second afterwards would not lower it; ClearTracks is what resets it to 0.0.
void ComputeLength(Guest& g, TimedObjectDefinitionPtr d) {
    const int32_t count = d->trackCount;
    for (int32_t i = 0; i < count; ++i) {
        const float end = CallGetEndTime(g, d->tracks[i]);
        if (float(d->length) < end) d->length = end;
    }
}
TITLE_FUNCTION_SYNTHETIC(ComputeLength);

void ClearTracks(Guest& g, TimedObjectDefinitionPtr d) {
    const int32_t count = d->trackCount;
    for (int32_t i = 0; i < count; ++i) {
        if (const TrackPtr track = d->tracks[i]) {
            effects::DeleteDefinitionNode(g, DefinitionNodePtr(track.address()));
            // The slot is nulled at once, so the definition keeps no pointer to a destroyed track.
            d->tracks[i] = TrackPtr();
        }
    }
    d->trackCount = 0;
    d->length = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(ClearTracks);

// The tracks and the name are reached through the definition's memory, so both are released before
// the node goes to DestroyDefinitionNode with the caller's flags.
DefinitionNodePtr DeleteTimedObjectDefinition(Guest& g, TimedObjectDefinitionPtr d, uint32_t flags) {
    ClearTracks(g, d);
    ReleaseGameString(g, NameField(d));
    return effects::DestroyDefinitionNode(g, DefinitionNodePtr(d.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteTimedObjectDefinition);

namespace {

// The base EndElement (a definition has no parent, so it clears the cursor),
// as an entry of this file so that the virtual table below can hold it.
DefinitionNodePtr EndTimedObjectDefinition(Guest& g, TimedObjectDefinitionPtr d) {
    return effects::EndDefinitionElement(g, DefinitionNodePtr(d.address()));
}
TITLE_FUNCTION_SYNTHETIC(EndTimedObjectDefinition);

using data_origin::C;

// After the registrations above: the table holds their entries.
const TitleDatum kTimedObjectDefinitionVtableData[] = {
    DatumU32("TimedObjectDefinition vtable: delete",
             kTimedObjectDefinitionVtable + 4 * effects::kDefinitionDeleteSlot,
             GuestAddressOf<&DeleteTimedObjectDefinition>(), C),
    DatumU32("TimedObjectDefinition vtable: create child",
             kTimedObjectDefinitionVtable + 4 * effects::kDefinitionCreateChildSlot,
             GuestAddressOf<&TimedObjectDefinitionCreateChild>(), C),
    DatumU32("TimedObjectDefinition vtable: set attribute",
             kTimedObjectDefinitionVtable + 4 * effects::kDefinitionSetAttributeSlot,
             GuestAddressOf<&TimedObjectDefinitionSetAttribute>(), C),
    DatumU32("TimedObjectDefinition vtable: set text",
             kTimedObjectDefinitionVtable + 4 * effects::kDefinitionSetTextSlot,
             GuestAddressOf<&TimedObjectDefinitionSetText>(), C),
    DatumU32("TimedObjectDefinition vtable: end element",
             kTimedObjectDefinitionVtable + 4 * effects::kDefinitionEndElementSlot,
             GuestAddressOf<&EndTimedObjectDefinition>(), C),
};
// Each entry is a 4-byte function address written at the table's base plus 4 times its slot
// number.
TITLE_DATA_TABLE(kTimedObjectDefinitionVtableData);

}  // namespace

}  // namespace title
