#pragma once
// Pieces the camera controller files share.

#include <cmath>
#include <cstdint>

#include "generated/default/render/camera_controller.h"

namespace title {

inline constexpr uint32_t kPadLeftStickXEntry = 0x8210ec70;
inline constexpr uint32_t kPadLeftStickYEntry = 0x8210ec78;
inline constexpr uint32_t kPadRightStickXEntry = 0x8210ec80;
inline constexpr uint32_t kPadRightStickYEntry = 0x8210ec88;
inline constexpr uint32_t kIsPadChannelDownEntry = 0x8210f3d0;

// Float to int32 the way the console converts: NaN and values below the range
// give the minimum, values at or above the maximum the maximum.
inline int32_t SaturateToInt32(float v) {
    if (std::isnan(v) || v < -2147483648.0f) return INT32_MIN;
    if (v >= 2147483647.0f) return INT32_MAX;
    return int32_t(v);
}

namespace camera_internal {

struct CameraRampDefaults {
    float pitch_value;
    float pitch_deceleration;
    float position[3];
    float dolly_value;
    float dolly_acceleration;
    float dolly_deceleration;
    float dolly_lower;
    float dolly_upper;
};

void CopyRamped(RampedValuePtr to, RampedValuePtr from);
void SetRampedFields(RampedValuePtr r, float value, float limit, float acceleration, float deceleration);
void CopyNodeAxes(CameraControllerPtr c);
void WriteNodeAxesFromView(CameraControllerPtr c, MatrixPtr m);
void ApplyAndInvert(Guest& g, uint32_t ramp, MatrixPtr m);
uint32_t NewRampObject(Guest& g, bool quad);
void WriteCommonRampDefaults(CameraControllerPtr c, uint32_t ramp, const CameraRampDefaults& d);
void SetForwardAxis(CameraControllerPtr c);

}  // namespace camera_internal
}  // namespace title
