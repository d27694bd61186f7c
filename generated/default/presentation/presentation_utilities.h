#pragma once
// Small helpers of the presentation that render-data writers elsewhere call:
// a colour packer, a normaliser that never divides by zero, the reset of
// the presentation's phase clock and a read of its mood word.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

namespace presentation_utilities {
// The colour and alpha scales of the packer (floats of our region).
inline constexpr uint32_t kColorScale = 0x840DA600;
inline constexpr uint32_t kAlphaScale = 0x840DA604;
}  // namespace presentation_utilities

// Four floats c0..c3 to one word: the alpha product less the colour products
// shifted into the upper three bytes, each product converted toward zero with
// saturation (a channel that is not a number gives the lowest integer).
uint32_t PackColorFloat4(Guest& g, GuestPtr<be<float>> colour);
// out = in's first three floats scaled to length 1, or zeros when the length is
// not above 0; out's fourth float is 1. out may be in.
void SafeNormalizeVector3(Guest& g, GuestPtr<be<float>> out, GuestPtr<be<float>> in);
void ResetPresentationClock(Guest& g);
// The presentation's mood word (0 none, 1 timed, 2 held), which the
// application core's figure group follows as its level.
int32_t GetTitleAppWord180(Guest& g);
// Unregisters each of the scene registry's class names from the UI framework.
void UnregisterSceneClasses(Guest& g);

}  // namespace title
