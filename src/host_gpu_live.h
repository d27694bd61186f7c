#pragma once
// Live changes of the running graphics output.

#include <optional>
#include <string_view>

namespace kel_gpu_live {

// Switches the running output's post effect ("fxaa", "fxaa_extreme", anything else none). False, and no
// change, while there is no running graphics output. The flag swap_post_effect is the caller's to set.
bool SetSwapPostEffect(std::optional<std::string_view> effect);

}  // namespace kel_gpu_live
