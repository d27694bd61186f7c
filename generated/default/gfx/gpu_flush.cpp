#include "generated/default/gfx/gpu_flush.h"

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {

void FlushGpuCommands(Guest& g) {
    // Before the device exists there is nothing gathered to hand over.
    if (const uint32_t device = ThePlatformDevice()) pgl::KickOff(g, device, 0);
}
TITLE_FUNCTION_SYNTHETIC(FlushGpuCommands);

}  // namespace title
