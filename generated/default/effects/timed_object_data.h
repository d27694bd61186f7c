#pragma once
// Where the timed-object definitions keep their table, virtual tables, keywords
// and messages: a block of the title-data region (0x84798000 to 0x84799FFF)
// that nothing else uses. timed_object_data.cpp lists the texts' values; each
// virtual table is listed beside the functions it holds.

#include <cstdint>

namespace title::effects_data {

// The definition table (620 pointers, the parse cursor, the count).
constexpr uint32_t kTimedObjectArray = 0x84798000;

// Virtual tables of the four reader handlers (two slots each), of the
// definition (five slots) and of the four track kinds (eight slots each).
constexpr uint32_t kTimedObjectEndHandlerVtable = 0x84798a00;
constexpr uint32_t kTimedObjectTextHandlerVtable = 0x84798a08;
constexpr uint32_t kTimedObjectAttributeHandlerVtable = 0x84798a10;
constexpr uint32_t kTimedObjectElementHandlerVtable = 0x84798a18;
constexpr uint32_t kTimedObjectDefinitionVtable = 0x84798a20;
constexpr uint32_t kEmitterTrackVtable = 0x84798a40;
constexpr uint32_t kEntryRowTrackVtable = 0x84798a60;
constexpr uint32_t kVectorPairTrackVtable = 0x84798a80;
constexpr uint32_t kCueTrackVtable = 0x84798aa0;

// Element and attribute keywords, 16 bytes apart.
enum TimedObjectKeyword : uint32_t {
    kKeywordDefinition,
    kKeywordEmitter,
    kKeywordEntryRow,
    kKeywordVectorPair,
    kKeywordCue,
    kKeywordName,
    kKeywordStart,
    kKeywordDuration,
    kKeywordRandomSpin,
    kKeywordSpinAngle,
    kKeywordFollow,
    kKeywordConverge,
    kKeywordOwnsParticles,
    kKeywordOffset,
    kKeywordSpread,
    kKeywordRate,
    kKeywordParticle,
    kKeywordSpeed,
    kKeywordStartScale,
    kKeywordEndScale,
    kKeywordProgram,
    kKeywordFirstVector,
    kKeywordValue,
    kKeywordSecondVector,
    kKeywordCueDuration,
    kKeywordCueText,
    kTimedObjectKeywordCount,
};
constexpr uint32_t kTimedObjectKeywords = 0x84798b00;
constexpr uint32_t TimedObjectKeyword(uint32_t k) { return kTimedObjectKeywords + 16 * k; }

// Messages, 64 bytes apart.
constexpr uint32_t kTimedObjectMessages = 0x84798d00;
constexpr uint32_t TimedObjectMessage(uint32_t i) { return kTimedObjectMessages + 64 * i; }
constexpr uint32_t kTimedObjectTableFullFormat = TimedObjectMessage(0);          // %d: the capacity
constexpr uint32_t kTimedObjectEntryMissingMessage = TimedObjectMessage(1);      // %d: the index
constexpr uint32_t kTimedObjectIndexMessage = TimedObjectMessage(2);             // %d: the index
constexpr uint32_t kTimedObjectTracksFullMessage = TimedObjectMessage(3);        // %s: the definition's name
constexpr uint32_t kTimedObjectUnknownTrackMessage = TimedObjectMessage(4);      // %s: the keyword
constexpr uint32_t kTimedObjectTrackIndexMessage = TimedObjectMessage(5);        // %d: the index
constexpr uint32_t kTimedObjectTrackContentMessage = TimedObjectMessage(6);      // no argument
constexpr uint32_t kTimedObjectUnknownAttributeMessage = TimedObjectMessage(7);  // %s %s: name, value
constexpr uint32_t kTimedObjectUnknownParticleFormat = TimedObjectMessage(8);  // %s %s: particle, definition

// The timed-object definition file (a text of the image's start-up).
constexpr uint32_t kTimedObjectDefinitionPath = 0x8200de50;

}  // namespace title::effects_data

namespace title::effects_data {

// The live timed objects: the two virtual tables (two slots each), the list
// head, the constants the objects and their tracks run on, and their messages.
constexpr uint32_t kTimedObjectBaseVtable = 0x84799000;
constexpr uint32_t kTimedObjectVtable = 0x84799008;
constexpr uint32_t kTimedObjectListHead = 0x84799010;
constexpr uint32_t kTimedObjectUnsetTime = 0x84799020;        // last update / next emission before the first
constexpr uint32_t kEmitterJitterCentre = 0x84799024;         // subtracted from each jitter draw
constexpr uint32_t kTimedObjectSpinRange = 0x84799028;        // a random spin's largest angle
constexpr uint32_t kEmitterMinimumRate = 0x8479902c;          // rates at or below it emit nothing
constexpr uint32_t kEntryRowDriftSpeed = 0x84799030;          // row drift in lengths per time unit
constexpr uint32_t kEmitterSlotTakenMessage = 0x84799040;     // %d: the slot
constexpr uint32_t kTimedObjectNoStatesMessage = 0x84799080;  // %s: the definition's name

}  // namespace title::effects_data
