/*
 * Offers stateless helpers that work on guest memory: packing a colour, normalising a vector, and
 * small accesses to presentation and scene data. The packer loads its two scales from guest memory
 * on each call, and the data table at the end of the file supplies their values.
 */
#include "generated/default/presentation/presentation_utilities.h"

#include <cmath>

#include "generated/default/core/float_convert.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/scenes/scene_class_registry.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/title_data.h"

namespace title {

using namespace presentation_utilities;

uint32_t PackColorFloat4(Guest&, GuestPtr<be<float>> colour) {
    const float colour_scale = LoadF32(kColorScale);
    const float alpha_scale = LoadF32(kAlphaScale);
    const float a = float(colour[3]) * alpha_scale;
    const float r = float(colour[0]) * colour_scale;
    const float gr = float(colour[1]) * colour_scale;
    const float b = float(colour[2]) * colour_scale;
    // Colour products are negative, but the casts make the arithmetic below unsigned, where
    // wrapping is well defined.
    const uint32_t ia = uint32_t(SaturateToInt32(a));
    const uint32_t ir = uint32_t(SaturateToInt32(r));
    const uint32_t ig = uint32_t(SaturateToInt32(gr));
    const uint32_t ib = uint32_t(SaturateToInt32(b));
    // Colour (1, 0.5, 0, 1) gives ir = -255, ig = -127, ib = 0 and ia = 255, which packs to
    // 0xFF7F00FF. Channels are expected in 0 to 1: c2 = 2.0 gives 510, which carries into the byte
    // of c1.
    return ia - ((ir * 65536u + ig * 256u + ib) * 256u);
}
TITLE_FUNCTION_SYNTHETIC(PackColorFloat4);

void SafeNormalizeVector3(Guest&, GuestPtr<be<float>> out, GuestPtr<be<float>> in) {
    // All three inputs are read before the first write, which is what lets out be the same vector
    // as in.
    const float x = in[0], y = in[1], z = in[2];
    const float y2 = y * y;
    float s = std::fmaf(x, x, y2);
    s = std::fmaf(z, z, s);
    const float length = std::sqrt(s);
    // A length that is not a number fails this test too and gives zeros. For (3, 0, 4) the length
    // is 5 and the result (0.6, 0, 0.8).
    if (length > 0.0f) {
        const float f = 1.0f / length;
        out[0] = x * f;
        out[1] = y * f;
        out[2] = z * f;
    } else {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 0.0f;
    }
    out[3] = 1.0f;
}
TITLE_FUNCTION(0x820d7d30, SafeNormalizeVector3);

void ResetPresentationClock(Guest&) { StoreF32(controller_data::kPresentationClock, 0.0f); }
TITLE_FUNCTION_SYNTHETIC(ResetPresentationClock);

int32_t GetTitleAppWord180(Guest&) { return int32_t(Load32(feed_data::kPresentationMood)); }
TITLE_FUNCTION_SYNTHETIC(GetTitleAppWord180);

void UnregisterSceneClasses(Guest&) {
    for (const SceneClassRecord& r : SceneClassRecords()) xui::UiUnregisterClass(r.name);
}
TITLE_FUNCTION(0x820c7d90, UnregisterSceneClasses);

namespace {
using data_origin::C;
// Negative colour scale: the subtraction lands c0 in the top byte, so a
// colour of all ones packs to 0xFFFFFFFF.
constexpr TitleDatum kPresentationUtilityData[] = {
    DatumF32("presentation: colour pack colour scale", kColorScale, -255.0f, C),
    DatumF32("presentation: colour pack alpha scale", kAlphaScale, 255.0f, C),
};
TITLE_DATA_TABLE(kPresentationUtilityData);
}  // namespace

}  // namespace title
