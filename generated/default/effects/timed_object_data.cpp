// Values of the timed-object file's keywords, path and messages. The title
// image's own texts are not known; these are ours.

#include "generated/default/effects/timed_object_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace effects_data;
using data_origin::C;

// Pairs guest addresses with the texts to be stored there. The keyword rows fix the vocabulary of
// the definition file: BeginTimedObjectElement compares an element's name with the definition
// keyword through strcmp, so a top-level element named object opens a definition and one named
// Object is ignored. Changing a keyword here therefore means changing the file along with it. Each
// row names its own address through TimedObjectKeyword, so a row's place in the list does not
// decide which keyword it sets. The doubled backslash in the path is C++ escaping and stands for a
// single one.
constexpr TitleDatum kTimedObjectData[] = {
    DatumText("effects: timed-object definition file", kTimedObjectDefinitionPath, "fx\\timedobjects.xml", C),

    DatumText("effects: timed-object definition keyword", TimedObjectKeyword(kKeywordDefinition), "object",
              C),
    DatumText("effects: timed-object emitter keyword", TimedObjectKeyword(kKeywordEmitter), "emitter", C),
    DatumText("effects: timed-object entry-row keyword", TimedObjectKeyword(kKeywordEntryRow), "row", C),
    DatumText("effects: timed-object vector-pair keyword", TimedObjectKeyword(kKeywordVectorPair), "vectors",
              C),
    DatumText("effects: timed-object cue keyword", TimedObjectKeyword(kKeywordCue), "cue", C),
    DatumText("effects: timed-object name keyword", TimedObjectKeyword(kKeywordName), "name", C),
    DatumText("effects: track start keyword", TimedObjectKeyword(kKeywordStart), "start", C),
    DatumText("effects: track duration keyword", TimedObjectKeyword(kKeywordDuration), "duration", C),
    DatumText("effects: track random-spin keyword", TimedObjectKeyword(kKeywordRandomSpin), "randomspin", C),
    DatumText("effects: track spin-angle keyword", TimedObjectKeyword(kKeywordSpinAngle), "spinangle", C),
    DatumText("effects: track follow keyword", TimedObjectKeyword(kKeywordFollow), "follow", C),
    DatumText("effects: track converge keyword", TimedObjectKeyword(kKeywordConverge), "converge", C),
    DatumText("effects: track owns-particles keyword", TimedObjectKeyword(kKeywordOwnsParticles), "keep", C),
    DatumText("effects: track offset keyword", TimedObjectKeyword(kKeywordOffset), "offset", C),
    DatumText("effects: track spread keyword", TimedObjectKeyword(kKeywordSpread), "spread", C),
    DatumText("effects: track rate keyword", TimedObjectKeyword(kKeywordRate), "rate", C),
    DatumText("effects: track particle keyword", TimedObjectKeyword(kKeywordParticle), "particle", C),
    DatumText("effects: track speed keyword", TimedObjectKeyword(kKeywordSpeed), "speed", C),
    DatumText("effects: track start-scale keyword", TimedObjectKeyword(kKeywordStartScale), "startscale", C),
    DatumText("effects: track end-scale keyword", TimedObjectKeyword(kKeywordEndScale), "endscale", C),
    DatumText("effects: track program keyword", TimedObjectKeyword(kKeywordProgram), "program", C),
    DatumText("effects: track first-vector keyword", TimedObjectKeyword(kKeywordFirstVector), "from", C),
    DatumText("effects: track value keyword", TimedObjectKeyword(kKeywordValue), "value", C),
    DatumText("effects: track second-vector keyword", TimedObjectKeyword(kKeywordSecondVector), "to", C),
    DatumText("effects: cue duration keyword", TimedObjectKeyword(kKeywordCueDuration), "hold", C),
    DatumText("effects: cue text keyword", TimedObjectKeyword(kKeywordCueText), "text", C),

    DatumText("effects: timed-object table full", kTimedObjectTableFullFormat,
              "timed objects: no room past %d definitions", C),
    DatumText("effects: timed-object entry missing", kTimedObjectEntryMissingMessage,
              "timed-object definition %d is missing", C),
    DatumText("effects: timed-object index out of range", kTimedObjectIndexMessage,
              "timed-object definition index %d out of range", C),
    DatumText("effects: timed-object tracks full", kTimedObjectTracksFullMessage,
              "timed object '%s': no room past 16 tracks", C),
    DatumText("effects: timed-object unknown track", kTimedObjectUnknownTrackMessage,
              "timed object: unknown track keyword '%s'", C),
    DatumText("effects: timed-object track index out of range", kTimedObjectTrackIndexMessage,
              "timed object: track index %d out of range", C),
    DatumText("effects: timed-object track content", kTimedObjectTrackContentMessage,
              "timed-object track: no child element or text allowed", C),
    DatumText("effects: timed-object unknown attribute", kTimedObjectUnknownAttributeMessage,
              "timed-object track: unknown attribute %s=\"%s\"", C),
    DatumText("effects: timed-object unknown particle", kTimedObjectUnknownParticleFormat,
              "unknown particle '%s' in timed object '%s'", C),
};
// The message rows are printf formats, so their placeholders must agree with the callers'
// arguments in number, type and order. A full table passes 620, which reads as no room past 620
// definitions; asking for index 700 in a table of 40 passes 700 to the out-of-range text.
// InitTimedObject has no index at hand and passes -1 to the missing-entry text. The
// unknown-particle text takes the particle's name first and the timed object's second. The
// tracks-full text spells out its 16 instead of taking an argument, so a different track limit
// needs new wording here too.
TITLE_DATA_TABLE(kTimedObjectData);

}  // namespace

}  // namespace title
