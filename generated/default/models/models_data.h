#pragma once
// Guest addresses of the image constants, texts and class tables that the text
// serializer, the ramped values and the ramped transform parameters read. The
// values are listed in models_data.cpp; title code reads them from guest memory.

#include <cstdint>

#include "runtime/memory/guest_ptr.h"

namespace title::models_data {

// Shared floats of the image (listed with the core's constants).
inline constexpr uint32_t kFloatZero = 0x82001324;
inline float LoadFloatZero() { return ::LoadF32(kFloatZero); }

// Text serializer: class tables.
inline constexpr uint32_t kTextSerializerVtable = 0x8201a340;  // 19 slots
inline constexpr uint32_t kSerializerBaseVtable = 0x8201ade8;
inline constexpr uint32_t kElementStartHandlerVtable = 0x8201a454;
inline constexpr uint32_t kAttributeHandlerVtable = 0x8201a45c;
inline constexpr uint32_t kElementEndHandlerVtable = 0x8201a464;
inline constexpr uint32_t kTextHandlerVtable = 0x8201a46c;

// Text serializer: scan and print formats. The value and int formats serve
// both directions; each vector form has one scan and one print format.
inline constexpr uint32_t kValueFormat = 0x8200d79c;
inline constexpr uint32_t kIntFormat = 0x8201a38c;
inline constexpr uint32_t kFloatScanFormat = 0x82009f08;
inline constexpr uint32_t kVector4ScanFormat = 0x8201a390;
inline constexpr uint32_t kVector3ScanFormat = 0x8201a39c;
inline constexpr uint32_t kFloatPrintFormat = 0x8201a3a8;
inline constexpr uint32_t kVector4PrintFormat = 0x8201a3b0;
inline constexpr uint32_t kVector3PrintFormat = 0x8201a3c4;

// Text serializer: assertion formats.
inline constexpr uint32_t kTooManyChildrenFormat = 0x8201a3d8;
inline constexpr uint32_t kAttributeIndexFormat = 0x8201a418;
inline constexpr uint32_t kNodeIndexFormat = 0x8201a474;

// Ramped values: initial contents.
inline constexpr uint32_t kRampSpeedLimit = 0x82001844;
inline constexpr uint32_t kRampAcceleration = 0x820037f8;
inline constexpr uint32_t kRampDeceleration = 0x82009ef0;
inline constexpr uint32_t kRampLowerBound = 0x8201539c;
inline constexpr uint32_t kRampUpperBound = 0x82015398;

// Ramped values: the type text and the keys of the eight fields.
inline constexpr uint32_t kRampedValueTypeText = 0x820141e8;
inline constexpr uint32_t kRampKeyValue = 0x820142bc;
inline constexpr uint32_t kRampKeySpeed = 0x820153e8;
inline constexpr uint32_t kRampKeySpeedLimit = 0x820153dc;
inline constexpr uint32_t kRampKeyAcceleration = 0x820153cc;
inline constexpr uint32_t kRampKeyDeceleration = 0x820153bc;
inline constexpr uint32_t kRampKeyLowerBound = 0x820153b4;
inline constexpr uint32_t kRampKeyUpperBound = 0x820153ac;
inline constexpr uint32_t kRampKeyDirection = 0x820153a0;

// Ramped transform parameters: class tables, the type text and the names and keys.
inline constexpr uint32_t kRampedTripleVtable = 0x82015408;
inline constexpr uint32_t kRampedQuadVtable = 0x8201543c;
inline constexpr uint32_t kRampedParameterTypeText = 0x82015428;
inline constexpr uint32_t kRampedParameterKindKey = 0x82015420;
inline constexpr uint32_t kAngleXName = 0x82009f34;
inline constexpr uint32_t kAngleYName = 0x82009f30;
inline constexpr uint32_t kThirdValueName = 0x82015418;
inline constexpr uint32_t kTranslationKey = 0x8200ccd8;
inline constexpr uint32_t kDistanceName = 0x82009f28;
inline constexpr uint32_t kFirstOffsetKey = 0x82015460;
inline constexpr uint32_t kSecondOffsetKey = 0x8201544c;

// Transform nodes: the class table and the reports of a refused tree
// definition (ours, beside the node's image area).
inline constexpr uint32_t kTransformNodeVtable = 0x82015ea8;
inline constexpr uint32_t kUnknownControllerFormat = 0x84015ec0;
inline constexpr uint32_t kTreeTooDeepFormat = 0x84015f40;

// Scene lights: the registry's global, the empty-name format (the
// application core writes its text), the four kind keywords and the
// definition file's path (the render manager writes it).
inline constexpr uint32_t kSceneLightRegistryGlobal = 0x823aa244;
inline constexpr uint32_t kEmptyNameFormat = 0x82004354;
inline constexpr uint32_t kLightKindKeyword0 = 0x82015df8;
inline constexpr uint32_t kLightKindKeyword1 = 0x82015dec;
inline constexpr uint32_t kLightKindKeyword2 = 0x82015ddc;
inline constexpr uint32_t kLightKindKeyword3 = 0x82015de4;
inline constexpr uint32_t kFloatOne = 0x8200107c;

// Camera nodes: construction values of the projection parameters, the
// orthographic scale, the reversed depth sign and the refusal format.
inline constexpr uint32_t kCameraXScale = 0x82009f68;
inline constexpr uint32_t kCameraAspect = 0x82015d98;
inline constexpr uint32_t kCameraNear = 0x820015a8;
inline constexpr uint32_t kCameraFar = 0x820015cc;
inline constexpr uint32_t kOrthographicScale = 0x82001590;
inline constexpr uint32_t kReversedDepthSign = 0x82000de4;
inline constexpr uint32_t kDegenerateProjectionFormat = 0x82014e74;

}  // namespace title::models_data
