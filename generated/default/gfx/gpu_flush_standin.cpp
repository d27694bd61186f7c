/*
 * Provides a flush that does nothing and ignores its argument.
 */
#include "generated/default/gfx/gpu_flush_standin.h"

namespace title {

void FlushGpuCommands(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(FlushGpuCommands);

}  // namespace title
