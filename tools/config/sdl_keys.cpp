#include "tools/config/sdl_keys.h"

#include "hostapi/sdl_virtual_key.h"

namespace config {

int VirtualKeyFromScancode(SDL_Scancode scancode) {
    return int(hostapi::GenericVirtualKey(hostapi::VirtualKeyFromSdlScancode(scancode)));
}

}  // namespace config
