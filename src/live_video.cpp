// The video settings while the game runs: what the menu shows, what needs a restart, and applying the
// rest at once.

#include "hostapi/text_compare.h"
#include "runtime/cvar/cvar.h"
#include "src/host_gpu_live.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"

namespace kel_settings {
namespace {

using hostapi::EqualsIgnoreCase;
using tern::cvar::GetFlagByName;

// The first non-empty value stored under the key in the section "display", as written.
std::optional<std::string> StoredValue(std::string_view key) {
    for (const auto& [k, v] : ReadDisplaySection(GetSettingsIniPath())) {
        if (!v.empty() && EqualsIgnoreCase(k, key)) return v;
    }
    return std::nullopt;
}

// Every value but msaa2x, the FXAA ones included, wants MSAA off. The result has the same
// "true"/"false" form as boot_gpu.msaa, so the two compare as text.
std::string WantedMsaa(std::string_view value) {
    return EqualsIgnoreCase(value, "msaa2x") ? "true" : "false";
}

}  // namespace

// Records what the GPU started with, the base for later restart decisions; until this has run,
// NeedsRestart answers false.
void CaptureBootGpuState() {
    detail::BootGpuState& boot = detail::state().boot_gpu;
    boot.resolution_scale = GetFlagByName("resolution_scale");
    if (boot.resolution_scale.empty()) boot.resolution_scale = "1";
    boot.msaa = detail::IsTrueText(GetFlagByName("native_2x_msaa")) ? "true" : "false";
    boot.captured = true;
    detail::LogCore(
        tern::ToSpdlogLevel(tern::LogLevel::info),
        "GPU boot state resolution_scale=" + boot.resolution_scale + " native_2x_msaa=" + boot.msaa);
}

// Turns flags back into menu values, the reverse of ApplySetting. A key without a case here is
// read as the flag of that name.
std::string GetEffectiveSettingValue(std::string_view key) {
    if (key == "display_mode") {
        return DisplayModeFromFlags(GetFlagByName("fullscreen"), GetFlagByName("fullscreen_exclusive"));
    }
    if (EqualsIgnoreCase(key, "frame_rate")) {
        std::string limit = GetFlagByName("kel_frame_limit");
        if (limit == "30") return "30";
        if (limit == "0") return "unlimited";
        // Any other limit, an empty one included, shows as 60.
        return "60";
    }
    if (EqualsIgnoreCase(key, "anti_aliasing")) {
        std::string effect = GetFlagByName("swap_post_effect");
        // The post effect is tested before MSAA: with fxaa chosen while native_2x_msaa is still on
        // until a restart, the answer is "fxaa".
        if (EqualsIgnoreCase(effect, "fxaa")) return "fxaa";
        if (EqualsIgnoreCase(effect, "fxaa_extreme")) return "fxaa_extreme";
        return EqualsIgnoreCase(GetFlagByName("native_2x_msaa"), "true") ? "msaa2x" : "off";
    }
    return GetFlagByName(key);
}

std::string GetSettingValue(std::string_view key) {
    if (detail::state().big_picture_mode && key == "display_mode") {
        return StoredValue("display_mode").value_or("borderless");
    }
    // A change to these two may be waiting for a restart while the flags still hold the running
    // value, so the stored choice is shown first.
    if (EqualsIgnoreCase(key, "resolution_scale") || EqualsIgnoreCase(key, "anti_aliasing")) {
        if (std::optional<std::string> stored = StoredValue(key)) return *stored;
    }
    return GetEffectiveSettingValue(key);
}

bool NeedsRestart(OptionalText key, OptionalText value) {
    const detail::BootGpuState& boot = detail::state().boot_gpu;
    if (!key || !value || !boot.captured) return false;
    if (EqualsIgnoreCase(*key, "resolution_scale")) {
        return detail::LeadingInt(*value) != detail::LeadingInt(boot.resolution_scale);
    }
    // After a boot with MSAA off, "fxaa" needs no restart but "msaa2x" does.
    if (EqualsIgnoreCase(*key, "anti_aliasing")) return WantedMsaa(*value) != boot.msaa;
    return false;
}

// True means that the change, or part of it, waits for a restart. False covers both an applied
// change and a missing key or value.
bool ApplyVideoSettingLive(OptionalText key, OptionalText value) {
    if (!key || !value) return false;
    if (EqualsIgnoreCase(*key, "resolution_scale")) {
        // Nothing is set in this case, so the scale flag and the flags that depend on it stay at
        // the running scale.
        if (NeedsRestart(key, value)) return true;
        ApplySetting(key, value);
        return false;
    }
    if (EqualsIgnoreCase(*key, "anti_aliasing")) {
        std::string effect = "none";
        if (EqualsIgnoreCase(*value, "fxaa")) effect = "fxaa";
        if (EqualsIgnoreCase(*value, "fxaa_extreme")) effect = "fxaa_extreme";
        std::string msaa = WantedMsaa(*value);
        // The post effect changes at once even if MSAA cannot. Booted without MSAA, choosing
        // msaa2x turns FXAA off now, leaves native_2x_msaa alone and returns true.
        ApplyFlag("swap_post_effect", effect, false);
        kel_gpu_live::SetSwapPostEffect(effect);
        if (msaa != detail::state().boot_gpu.msaa) return true;
        ApplyFlag("native_2x_msaa", msaa, false);
        return false;
    }
    ApplySetting(key, value);
    return false;
}

}  // namespace kel_settings
