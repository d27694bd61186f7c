#include "generated/default/online/optional_system_ui.h"

#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/title_data.h"

namespace title {

namespace {
constexpr uint32_t kOrdinals[6] = {2815, 2816, 2827, 2832, 773, 779};
}

void UnbindOptionalSystemUi(Guest&, uint32_t table) {
    for (uint32_t i = 0; i < 6; ++i) Store32(table + 4 * i, 0);
    if (uint32_t module = Load32(table + 24)) {
        xapi::UnloadModule(module);
        Store32(table + 24, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(UnbindOptionalSystemUi);

void BindOptionalSystemUi(Guest& g, uint32_t table) {
    for (uint32_t i = 0; i < 7; ++i) Store32(table + 4 * i, 0);
    uint32_t module = xapi::LoadModuleByName(kOptionalSystemUiModuleName);
    if (!module) return;
    Store32(table + 24, module);
    bool complete = true;
    for (uint32_t i = 0; i < 6; ++i) {
        uint32_t entry = xapi::GetModuleExportByOrdinal(module, kOrdinals[i]);
        Store32(table + 4 * i, entry);
        complete = complete && entry != 0;
    }
    if (!complete) UnbindOptionalSystemUi(g, table);
}
TITLE_FUNCTION_SYNTHETIC(BindOptionalSystemUi);

namespace {
constexpr TitleDatum kOptionalUiData[] = {
    DatumText("online: optional system UI module name", kOptionalSystemUiModuleName, "sysui.xex",
              DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kOptionalUiData);
}  // namespace

}  // namespace title
