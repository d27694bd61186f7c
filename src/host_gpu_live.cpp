#include "src/host_gpu_live.h"

namespace kel_gpu_live {

bool SetSwapPostEffect(std::optional<std::string_view> effect) {
    // The output stage is reached through the runtime instance, which the host does not expose to this
    // unit yet: there is no running output to switch.
    (void)effect;
    return false;
}

}  // namespace kel_gpu_live
