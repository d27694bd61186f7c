/*
 * Ties a fixed set of shared float parameter records to fields of one object at a time, and lists
 * the starting values of their names and constants in a data table. InitFloatParameterRecords
 * writes the address of a field into each record it binds, so those records follow whichever
 * object was set up last. UnbindFloatParameterRecords is the counterpart and has to run before
 * that object's memory goes away.
 */
#include "generated/default/models/float_parameters.h"

#include "generated/default/title_data.h"

namespace title {
namespace {
using data_origin::C;
constexpr TitleDatum kFloatParameterData[] = {
    DatumText("models: float parameter name 1", kFloatParameterNames + 0 * 32, "scale", C),
    DatumText("models: float parameter name 2", kFloatParameterNames + 1 * 32, "alpha", C),
    DatumText("models: float parameter name 3", kFloatParameterNames + 2 * 32, "speed", C),
    DatumText("models: float parameter name 4", kFloatParameterNames + 3 * 32, "blend", C),
    DatumText("models: float parameter name 5", kFloatParameterNames + 4 * 32, "spare1", C),
    DatumText("models: float parameter name 6", kFloatParameterNames + 5 * 32, "spare2", C),
    DatumText("models: float parameter name 7", kFloatParameterNames + 6 * 32, "glow", C),
    DatumText("models: float parameter name 8", kFloatParameterNames + 7 * 32, "frame", C),
    DatumText("models: float parameter name 9", kFloatParameterNames + 8 * 32, "phase", C),
    DatumF32("models: float parameter P", kFloatParameterP, 10.0f, C),
    DatumF32("models: float parameter Q", kFloatParameterQ, 4.0f, C),
    DatumF32("models: float parameter R", kFloatParameterR, 0.01f, C),
    DatumF32("models: float parameter S", kFloatParameterS, 0.1f, C),
};
TITLE_DATA_TABLE(kFloatParameterData);

// The tuning field each record drives, as an offset into the bound object;
// records 4 and 5 are not bound here.
constexpr int32_t kFloatParameterUnbound = -1;
// In a Material, 40 to 56 are settings[0] to settings[4], 76 is colourC[0] and 24 is colourA[0];
// moving those fields means changing these numbers.
constexpr int32_t kFloatParameterFieldOffsets[kFloatParameterCount] = {
    40, 44, 48, 52, kFloatParameterUnbound, kFloatParameterUnbound, 56, 76, 24};
}  // namespace

void InitFloatParameterRecords(Guest&, uint32_t object) {
    for (uint32_t i = 0; i < kFloatParameterCount; ++i) {
        const int32_t offset = kFloatParameterFieldOffsets[i];
        if (offset != kFloatParameterUnbound) FloatParameter(i)->binding = object + uint32_t(offset);
    }
}

void UnbindFloatParameterRecords(uint32_t object, uint32_t size) {
    for (uint32_t i = 0; i < kFloatParameterCount; ++i) {
        const uint32_t binding = FloatParameter(i)->binding;
        // Testing binding >= object first keeps the subtraction from wrapping. A record that
        // another object has taken over since keeps its binding.
        if (binding >= object && binding - object < size) FloatParameter(i)->binding = 0u;
    }
}

}  // namespace title
