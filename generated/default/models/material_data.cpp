// The image values of the materials' constants and texts.

#include "generated/default/models/material_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace material_data;
using data_origin::C;

// ConstructMaterial reads the four numbers as settings 0 to 3, and MaterialTextureSlotOf compares
// parameter names with the five texts in index order. The comparison is exact, so "normalmap"
// selects no slot and becomes an ordinary text parameter. The last text is the message
// ResizeMaterialParameterList passes on for an entry of neither known kind.
constexpr TitleDatum kMaterialData[] = {
    DatumF32("material: default setting 0", kMaterialSetting0, 0.5f, C),
    DatumF32("material: default setting 1", kMaterialSetting1, 0.0f, C),
    DatumF32("material: default setting 2", kMaterialSetting2, 1.0f, C),
    DatumF32("material: default setting 3", kMaterialSetting3, 16.0f, C),
    DatumText("material: texture slot name 0", kTextureSlotNames[0], "DiffuseMap", C),
    DatumText("material: texture slot name 1", kTextureSlotNames[1], "NormalMap", C),
    DatumText("material: texture slot name 2", kTextureSlotNames[2], "SpecularMap", C),
    DatumText("material: texture slot name 3", kTextureSlotNames[3], "EnvironmentMap", C),
    DatumText("material: texture slot name 4", kTextureSlotNames[4], "LightMap", C),
    DatumText("material parameter: unknown kind format", kUnknownParameterKindFormat,
              "Unknown material parameter kind %d", C),
};
TITLE_DATA_TABLE(kMaterialData);

}  // namespace
}  // namespace title
