// How the host assigns flags by name, the queue of assignments to flags that do not exist yet, and the
// values the host forces at every start.

#include <utility>

#include "runtime/cvar/cvar.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"

// The empty default lasts only until ApplyForcedDefaults, which sets "xenos" unless the flag
// already has a value from elsewhere.
TERN_DEFINE_string_LC(gpu_plugin, "", "GPU",
                      "GPU emulation plugin to load at startup (e.g. 'xenos'); empty disables GPU emulation",
                      ::tern::cvar::Lifecycle::kStartup);

namespace kel_settings {
namespace {

struct ForcedDefault {
    const char* flag;
    const char* value;  // null: left as the plugin registers it
};

// Every value here must be non-null: ApplyForcedDefaults passes them on unchecked, and a
// string_view cannot be built from a null pointer.
constexpr ForcedDefault kForcedDefaults[] = {
    {"gpu_plugin", "xenos"},
    {"kel_disable_live_menu", "true"},
    {"mnk_mode", "true"},
    {"vsync", "false"},
    {"fullscreen", "true"},
    {"fullscreen_exclusive", "false"},
    {"video_mode_refresh_rate", "60"},
    {"kel_frame_limit", "60"},
};

// Rows with null are skipped by ApplyForcedDefaults. The others wait in the pending queue if their
// flag is not registered yet.
constexpr ForcedDefault kGpuFlagDefaults[] = {
    {"render_target_path_d3d12", nullptr},
    {"gamma_render_target_as_unorm16", "true"},
    {"snorm16_render_target_full_range", nullptr},
    {"use_fuzzy_alpha_epsilon", "true"},
    {"readback_resolve", nullptr},
    {"direct_host_resolve", nullptr},
    {"non_seamless_cube_map", nullptr},
    {"draw_resolution_scaled_texture_offsets", nullptr},
    {"resolve_resolution_scale_fill_half_pixel_offset", nullptr},
    {"present_allow_overscan_cutoff", nullptr},
    {"present_dither", nullptr},
    {"swap_post_effect", nullptr},
    {"half_pixel_offset", nullptr},
    {"native_2x_msaa", nullptr},
};

}  // namespace

namespace detail {

// Remembers the names apart from the registry, so ApplyFlag still refuses these flags if their
// recorded origin changes later.
void ScanCommandLineFlags() {
    for (const tern::cvar::FlagEntry& e : tern::cvar::GetRegistry()) {
        if (e.origin == tern::cvar::kOriginCommandLine) state().command_line_flag_names.insert(e.name);
    }
}

void ApplyForcedDefaults() {
    for (const ForcedDefault& d : kForcedDefaults) ApplyFlag(d.flag, d.value, true);
    for (const ForcedDefault& d : kGpuFlagDefaults) {
        if (d.value) ApplyFlag(d.flag, d.value, true);
    }
}

}  // namespace detail

// Returns true only when a value was set. False covers a queued, a refused and a rejected
// assignment alike, and only the rejected one leaves a note.
bool ApplyFlag(std::string_view name, std::string_view value, bool respect_user) {
    detail::State& s = detail::state();
    std::optional<tern::cvar::FlagEntry> entry = tern::cvar::GetFlagInfo(name);
    if (!entry) {
        // Copies both strings, since the views may not outlive the call. Repeated names are all
        // kept, in order.
        s.pending_flags.push_back({std::string(name), std::string(value), respect_user});
        return false;
    }
    // Tested before the command-line checks, so in this mode both flags get these fixed values
    // whatever the caller or the command line asked for.
    if (s.big_picture_mode) {
        if (name == "fullscreen_exclusive") return tern::cvar::SetFlagByName(name, "false");
        if (name == "fullscreen") return tern::cvar::SetFlagByName(name, "true");
    }
    if (s.command_line_flag_names.count(std::string(name))) return false;
    if (entry->origin == tern::cvar::kOriginCommandLine) return false;
    // respect_user adds only this test, for values from other origins; command-line flags are
    // refused above even when it is false.
    if (respect_user && entry->origin != tern::cvar::kOriginDefault) return false;
    if (tern::cvar::SetFlagByName(name, value)) return true;
    Note("rejected " + std::string(name) + "=" + std::string(value));
    return false;
}

void ApplyPendingFlags() {
    detail::State& s = detail::state();
    // The queue is moved out first because ApplyFlag appends flags that are still unknown to
    // s.pending_flags; growing the deque during the loop would invalidate its iterators. Those
    // entries wait for the next call.
    std::deque<detail::PendingFlag> taken = std::move(s.pending_flags);
    s.pending_flags.clear();
    for (const detail::PendingFlag& p : taken) ApplyFlag(p.name, p.value, p.respect_user);
    if (s.scale_flags_pending) ApplyScaleDependentFlags();
}

}  // namespace kel_settings
