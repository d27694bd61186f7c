/*
 * An empty step that can be called but binds nothing.
 */
#include "generated/default/render/render_resources_standin.h"

namespace title {

void BindRenderResources(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(BindRenderResources);

}  // namespace title
