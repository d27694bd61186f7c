#include "generated/default/models/lighting_state.h"

#include "generated/default/title_data.h"

namespace title {
namespace {
constexpr uint32_t kAmbientResetValue = 0x82010540;
const TitleDatum kLightingData[] = {
    DatumF32("models: ambient reset value", kAmbientResetValue, 1.0f, DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kLightingData);
}  // namespace

void ResetFrameStatRecord(Guest&, GuestPtr<LightingState> record) {
    record->override_flag = 0;
    record->ambient[0] = LoadF32(kAmbientResetValue);
    for (int i = 1; i < 4; ++i) record->ambient[i] = 0.0f;
    for (auto& light : record->lights) light = 0u;
    for (auto& value : record->slot_values) value = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(ResetFrameStatRecord);

}  // namespace title
