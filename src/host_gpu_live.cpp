/*
 * Follows the runtime to its presenter, turns an effect name into a number and stores that number
 * in the presenter's two effect fields, where the presenting side can read it.
 */
#include "src/host_gpu_live.h"

#include <cstdint>

#include "hostapi/text_compare.h"
#include "runtime/logging/logging.h"
#include "runtime/runtime.h"
#include "runtime/ui/presenter.h"

namespace kel_gpu_live {

namespace {

int32_t SwapPostEffectValue(std::optional<std::string_view> effect) {
    if (!effect) return 0;
    if (hostapi::EqualsIgnoreCase(*effect, "fxaa")) return 1;
    if (hostapi::EqualsIgnoreCase(*effect, "fxaa_extreme")) return 2;
    return 0;
}

}  // namespace

bool SetSwapPostEffect(std::optional<std::string_view> effect) {
    tern::Runtime* runtime = tern::Runtime::instance();
    // Each step yields null when the one before it is null, so the single presenter test below
    // covers the whole chain.
    tern::system::IGraphicsSystem* graphics = runtime ? runtime->graphics_system() : nullptr;
    tern::ui::Presenter* presenter = graphics ? graphics->presenter() : nullptr;
    if (!presenter) return false;
    const int32_t value = SwapPostEffectValue(effect);
    // The plugin picks the value up at its next present.
    presenter->swap_post_effect_requested.store(value);
    presenter->swap_post_effect_in_use.store(value);
    TERN_LOG_INFO("core", "settings: swap post effect -> {} (live)", effect ? *effect : "none");
    return true;
}

}  // namespace kel_gpu_live
