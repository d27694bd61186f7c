// The image values of the models' constants and texts.

#include "generated/default/models/models_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace models_data;
using data_origin::C;

// Floats are printed with nine significant digits, which a float scan reads
// back to the same float, so a saved definition loads exactly.
constexpr TitleDatum kTextSerializerData[] = {
    DatumText("text serializer: value format", kValueFormat, "%d", C),
    DatumText("text serializer: int format", kIntFormat, "%d", C),
    DatumText("text serializer: float scan format", kFloatScanFormat, "%f", C),
    DatumText("text serializer: vector4 scan format", kVector4ScanFormat, "%f %f %f %f", C),
    DatumText("text serializer: vector3 scan format", kVector3ScanFormat, "%f %f %f", C),
    DatumText("text serializer: float print format", kFloatPrintFormat, "%.9g", C),
    DatumText("text serializer: vector4 print format", kVector4PrintFormat, "%.9g %.9g %.9g %.9g", C),
    DatumText("text serializer: vector3 print format", kVector3PrintFormat, "%.9g %.9g %.9g", C),
    DatumText("text serializer: too many children format", kTooManyChildrenFormat,
              "Too many children in a definition node: %d", C),
    DatumText("text serializer: attribute index format", kAttributeIndexFormat,
              "Definition attribute index out of range: %d", C),
    DatumText("text serializer: node index format", kNodeIndexFormat, "Too many definition nodes: %d", C),
};
TITLE_DATA_TABLE(kTextSerializerData);

// Some of these texts and floats are shared in the image with other readers:
// the type text with the cue definitions' name key, the value key with their
// first float key, the X angle name with their level value key, and the speed
// limit with their level scale. They carry the same values here.
constexpr TitleDatum kRampedData[] = {
    DatumF32("ramped value: initial speed limit", kRampSpeedLimit, 1.0f, C),
    DatumF32("ramped value: initial acceleration", kRampAcceleration, 0.01f, C),
    DatumF32("ramped value: initial deceleration", kRampDeceleration, 0.02f, C),
    DatumF32("ramped value: initial lower bound", kRampLowerBound, -1000.0f, C),
    DatumF32("ramped value: initial upper bound", kRampUpperBound, 1000.0f, C),
    DatumText("ramped value: type text", kRampedValueTypeText, "name", C),
    DatumText("ramped value: key value", kRampKeyValue, "min", C),
    DatumText("ramped value: key speed", kRampKeySpeed, "speed", C),
    DatumText("ramped value: key speed limit", kRampKeySpeedLimit, "speedLimit", C),
    DatumText("ramped value: key acceleration", kRampKeyAcceleration, "acceleration", C),
    DatumText("ramped value: key deceleration", kRampKeyDeceleration, "deceleration", C),
    DatumText("ramped value: key lower bound", kRampKeyLowerBound, "lower", C),
    DatumText("ramped value: key upper bound", kRampKeyUpperBound, "upper", C),
    DatumText("ramped value: key direction", kRampKeyDirection, "direction", C),
    DatumText("ramped parameter: type text", kRampedParameterTypeText, "rampedParam", C),
    DatumText("ramped parameter: kind key", kRampedParameterKindKey, "kind", C),
    DatumText("ramped parameter: angle X name", kAngleXName, "value", C),
    DatumText("ramped parameter: angle Y name", kAngleYName, "yaw", C),
    DatumText("ramped parameter: third value name", kThirdValueName, "roll", C),
    DatumText("ramped parameter: translation key", kTranslationKey, "translate", C),
    DatumText("ramped parameter: distance name", kDistanceName, "dist", C),
    DatumText("ramped parameter: first offset key", kFirstOffsetKey, "offsetA", C),
    DatumText("ramped parameter: second offset key", kSecondOffsetKey, "offsetB", C),
};
TITLE_DATA_TABLE(kRampedData);

}  // namespace
}  // namespace title
