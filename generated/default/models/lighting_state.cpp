/*
 * Puts a lighting state back to its defaults, reading the numbers from guest memory at addresses
 * that include those listed in the table here.
 */
#include "generated/default/models/lighting_state.h"

#include "generated/default/models/lighting_data.h"
#include "generated/default/title_data.h"

namespace title {
namespace {
const TitleDatum kLightingData[] = {
    DatumF32("models: ambient reset value", lighting_data::kAmbientResetValue, 1.0f, DataOrigin::Chosen),
    DatumF32("models: light factor", lighting_data::kLightFactor, 1.0f, DataOrigin::Chosen),
    DatumF32("models: first light count", lighting_data::kFirstCountValue, 0.0f, DataOrigin::Chosen),
    DatumText("models: lighting override key", lighting_data::kOverrideKey, "LightOverride",
              DataOrigin::Chosen),
    DatumText("models: material index format", lighting_data::kMaterialIndexFormat, "material %d of %d",
              DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kLightingData);
}  // namespace

void ResetLightingState(Guest&, GuestPtr<LightingState> state) {
    const float zero = LoadF32(lighting_data::kZero);
    state->override_flag = 0;
    // Element 0 alone takes the reset value; elements 1 to 3, which UploadLightingState sends as
    // the ambient colour, become 0.
    state->ambient[0] = LoadF32(lighting_data::kAmbientResetValue);
    for (int i = 1; i < 4; ++i) state->ambient[i] = zero;
    // UploadLightingState stops at the first 0, so a reset state has no light to upload.
    for (auto& light : state->lights) light = 0u;
    for (auto& value : state->slot_values) value = zero;
}
TITLE_FUNCTION(0x821230a0, ResetLightingState);

}  // namespace title
