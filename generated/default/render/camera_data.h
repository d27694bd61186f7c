#pragma once
// Constants of the camera controllers. Those with an image address are read
// from guest memory (values in camera_data.cpp); the rest are tuning values of
// our own, kept here in one place.

#include <cstdint>

#include "runtime/memory/guest_ptr.h"

namespace title::camera_data {

// Class tables (three slots each: delete, update, set ramp).
inline constexpr uint32_t kCameraControllerBaseVtable = 0x820153f8;
inline constexpr uint32_t kCameraControllerVtable = 0x82009edc;
inline constexpr uint32_t kPadOrbitCameraVtable = 0x82009f7c;
inline constexpr uint32_t kMatchCameraVtable = 0x82009f3c;
inline constexpr uint32_t kFixedTiltCameraVtable = 0x82009f94;

// Image floats.
inline constexpr uint32_t kStickUpperThreshold = 0x820017b8;  // also the orbit maximum distance
inline constexpr uint32_t kStickLowerThreshold = 0x82001610;
inline constexpr uint32_t kDefaultPositionDepth = 0x82009ed8;
inline constexpr uint32_t kTiltUnusedA = 0x82009fa8;
inline constexpr uint32_t kTiltUnusedB = 0x82009fa4;
inline constexpr uint32_t kTiltScale = 0x82003804;
inline constexpr uint32_t kTiltAngle = 0x82009fa0;
inline constexpr uint32_t kRigZoomDefault = 0x82009f68;   // the node's perspective x scale
inline constexpr uint32_t kFloatScanFormat = 0x82009f08;  // models' "%f"

// Tuning values (radians, world units, seconds).
inline constexpr float kStickAngle = 0.0f;
inline constexpr float kStickByteScale = 127.0f;
inline constexpr float kDefaultHeight = 2.0f;
inline constexpr float kPitchMinimum = -1.2f;
inline constexpr float kPitchMaximum = 1.2f;
inline constexpr float kOrbitPitchStart = 0.3f;
inline constexpr float kMatchPitchStart = 0.25f;
inline constexpr float kOrbitPitchDeceleration = 0.004f;
inline constexpr float kOrbitDistanceStart = 12.0f;  // also the target x maximum
inline constexpr float kMaximumDistance = 40.0f;
inline constexpr float kDollyAcceleration = 0.02f;
inline constexpr float kDollyDeceleration = 0.05f;
inline constexpr float kChaseSpeedLimit = 0.5f;
inline constexpr float kChaseAcceleration = 0.01f;
inline constexpr float kAheadDeceleration = 0.05f;
inline constexpr float kAheadMinimum = -5.0f;
inline constexpr float kAheadMaximum = 5.0f;
inline constexpr float kDefaultOffsetHeight = 1.5f;
inline constexpr float kMatchConstantA = 0.5f;
inline constexpr float kMatchConstantB = 1.0f;
inline constexpr float kMatchConstantC = 0.8f;

inline constexpr float kMaximumTimeStep = 0.1f;
inline constexpr float kChaseRate = 60.0f;
inline constexpr float kTargetHeightDrop = 1.0f;
inline constexpr float kTargetXMinimum = -12.0f;
inline constexpr float kTargetXMaximum = kOrbitDistanceStart;
inline constexpr float kYawFactor = 0.2f;
inline constexpr float kMode1ChaseSpeedLimit = 1.0f;
inline constexpr float kMode6ChaseRate = 2.0f;
inline constexpr float kInitialYawLimit = 0.3f;

// Title-application words the cameras read.
inline constexpr uint32_t kPadTable = 0x822c4fa0 + 0xe8;  // four pad pointers
inline constexpr uint32_t kMatchPresentationGate = 0x822c503c;

// Settings attribute names.
inline constexpr const char* kPitchAttribute = "pitch";
inline constexpr const char* kYawAttribute = "yaw";
inline constexpr const char* kZoomAttribute = "zoom";
inline constexpr const char* kOffsetHeightAttribute = "offsetHeight";

}  // namespace title::camera_data
