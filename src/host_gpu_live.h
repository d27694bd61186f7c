#pragma once
// Live changes of the running graphics output.

#include <optional>
#include <string_view>

namespace kel_gpu_live {

// Sets the running presenter's post effect, both the one asked for and the one
// in use: "fxaa" 1, "fxaa_extreme" 2 (either case), any other name or none 0.
// False, with no change and no log line, while there is no runtime, graphics
// system or presenter. The flag swap_post_effect is the caller's to set.
bool SetSwapPostEffect(std::optional<std::string_view> effect);

}  // namespace kel_gpu_live
