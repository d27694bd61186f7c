#include "generated/default/ui/ui_input_data.h"

#include "generated/default/title_data.h"
#include "generated/default/ui/ui_pads.h"

namespace title {

namespace {

using namespace ui_data;
using data_origin::C;

// A signed 16-bit constant in the first half of its word.
constexpr uint32_t HighHalf(int16_t value) { return uint32_t(uint16_t(value)) << 16; }

constexpr TitleDatum kUiInputData[] = {
    DatumU32("ui: front-end callback list head", kFrontEndCallbackList, 0, C),
    DatumU32("ui: front-end callback list tail", kFrontEndCallbackList + 4, 0, C),
    DatumU32("ui: front-end callback list needs-purge byte", kFrontEndCallbackList + 8, 0, C),
    DatumF32("ui: last update time", kUiLastUpdateTime, 0.0f, C),
    DatumU32("ui: user input redirect bytes", kUserInputRedirect, 0, C),
    DatumU32("ui: pad state table cleared", kUiPadStateReady, 0, C),
    // The frame step is capped at six frames of 60 Hz; the framework's
    // timers run in seconds.
    DatumF32("ui: maximum frame step", kUiMaxFrameStep, 0.1f, C),
    DatumF32("ui: timer scale", kUiTimerScale, 1.0f, C),
    // The controllers' stick readers give [-1, 1] with the first axis turned
    // the other way; K1 turns it back, so right and up are positive.
    DatumF32("ui: stick first axis scale (K1)", kStickScaleX, -32767.0f, C),
    DatumF32("ui: stick second axis scale (K2)", kStickScaleY, 32767.0f, C),
    DatumF32("ui: stick axis maximum (A)", kStickAxisMaximum, 32767.0f, C),
    DatumU32("ui: left stick dead zone", kLeftStickDeadZone, HighHalf(7849), C),
    DatumU32("ui: right stick dead zone", kRightStickDeadZone, HighHalf(8689), C),
    DatumWide("ui: end frame name format", kEndFrameFormat, u"%s_end", C),
    DatumWide("ui: named element missing message", kNamedElementMissingMessage,
              u"Scene element not found: %s", C),
    DatumText("ui: element without identifier message", kElementWithoutIdMessage,
              "Scene element has no identifier", C),
};
TITLE_DATA_TABLE(kUiInputData);

// The pad table, a zeroed global, ends before the constants.
static_assert(kUiPadStateTable + 4 * sizeof(UiPadState) <= kUiMaxFrameStep);

}  // namespace

}  // namespace title
