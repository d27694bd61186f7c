/*
 * Three registered operations with empty bodies: a call through their guest entries returns at
 * once and changes nothing.
 */
#include "generated/default/ui/front_end_resources_standin.h"

namespace title {

void RegisterFontResource(Guest&, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(RegisterFontResource);

void UnregisterUiResource(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(UnregisterUiResource);

void LoadUiPackage(Guest&, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(LoadUiPackage);

}  // namespace title
