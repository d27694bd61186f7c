/*
 * Supplies the constant values that the match event code reads by address: two floats, the element
 * names and keys of the event file, kind names, model paths, and report formats. Each row ties a
 * label to an address constant from the header and to the value stored there. The code that reads
 * an address relies on the value's form, so a changed format must keep its conversions: %d needs
 * an integer argument and %s a text. The numbered model format turns figure 3 into
 * models/event_figure3.x.
 */
#include "generated/default/app/match_event_data.h"

#include "generated/default/title_data.h"

namespace title::match_event_data {
namespace {

using data_origin::C;

// Texts the image shares with other tables (the event element, four kind
// names, the name key, the cue group and the kind-4 model) are written there.
const TitleDatum kMatchEventData[] = {
    DatumF32("event: kind-5 start step", kStartTimeStep, 0.01f, C),
    DatumF32("event: clip time scale", kClipTimeScale, 30.0f, C),
    DatumText("event: file name", kEventFileName, "events.xml", C),
    DatumText("event: root element", kRootElement, "events", C),
    DatumText("event: table capacity key", kTableCapacityKey, "count", C),
    DatumText("event: hold key", kHoldKey, "hold", C),
    DatumText("event: action capacity key", kEventCapacityKey, "count", C),
    DatumText("event: cue key", kCueKey, "cue", C),
    DatumText("event: action element", kActionElement, "action", C),
    DatumText("event: kind key", kKindKey, "kind", C),
    DatumText("event: clip key", kClipKey, "clip", C),
    DatumText("event: flag key", kFlagKey, "mirror", C),
    DatumText("event: values key", kValuesKey, "place", C),
    DatumText("event: value 40 key", kValue40Key, "turn", C),
    DatumText("event: value 44 key", kValue44Key, "tilt", C),
    DatumText("event: kind 6 name", kKindNames[4].name, "crowd", C),
    DatumText("event: kind 3 name", kKindNames[5].name, "camera", C),
    DatumText("event: kind 7 name", kKindNames[6].name, "fans", C),
    DatumText("event: kind 8 name", kKindNames[7].name, "bench", C),
    DatumText("event: too many events", kTooManyEventsFormat, "event table holds %d events", C),
    DatumText("event: too many actions", kTooManyActionsFormat, "event holds %d actions", C),
    DatumText("event: unknown key", kUnknownKeyFormat, "unknown event key %s", C),
    DatumText("event: unknown action value", kUnknownActionValueFormat, "unknown action value %s", C),
    DatumText("event: numbered model format", kNumberedModelFormat, "models/event_figure%d.x", C),
    DatumText("event: kind 2 model", kKind2Model, "models/event_player.x", C),
    DatumText("event: kind 3 model", kKind3Model, "models/event_camera.x", C),
    DatumText("event: scene model", kSceneModel, "models/event_stage.x", C),
    DatumText("event: kind 5 model", kKind5Model, "models/event_ball.x", C),
    DatumText("event: kind 6 model and clip", kKind6Model, "models/event_crowd.x", C),
    DatumText("event: kind 7 model", kKind7Model, "models/event_fans.x", C),
    DatumText("event: kind 8 model", kKind8Model, "models/event_bench.x", C),
    DatumText("event: second index marker", kSecondIndexMarker, "#", C),
    DatumText("event: no second index", kNoSecondIndexFormat, "event action needs a second index", C),
    DatumText("event: clip name format", kClipNameFormat, "%s", C),
    DatumText("event: digit marker", kDigitMarker, "#", C),
    DatumText("event: no digit marker", kNoDigitMarkerFormat, "no figure marker in clip %s", C),
    DatumText("event: no clip resource", kNoClipResourceFormat, "no clip resource %s", C),
    DatumText("event: slot 0 taken", kSlotZeroTakenFormat, "event camera slot taken", C),
    DatumText("event: sink label", kSinkLabel, "eventSink", C),
    DatumText("event: clip name too long", kClipNameTooLongMessage, "clip name too long: %.200s", C),
};
// The addresses are fixed, so a text and its terminator must fit before the next used address. The
// kind name camera takes 7 bytes at 0x8200e484, and the next name starts 8 bytes later, at
// 0x8200e48c. The two floats work together: a draw of 10 gives a kind-5 clip the start 10 x 0.01 x
// 30 = 3.
TITLE_DATA_TABLE(kMatchEventData);

}  // namespace
}  // namespace title::match_event_data
