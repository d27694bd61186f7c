// Start-up notes: what the settings code decides before logging exists reaches the log once it does.

#include <cstdlib>

#include "hostapi/text_compare.h"
#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging_spdlog.h"
#include "src/host_settings.h"
#include "src/host_settings_state.h"

namespace kel_settings {
namespace detail {

State& state() {
    static State* s = new State;  // outlives the statics whose destructors may still call into it
    return *s;
}

// Assigns into the existing object, so references obtained from state() stay valid. The texts
// already noted are forgotten too, so they can be noted again.
void ResetState() { state() = State{}; }

void LogCore(spdlog::level::level_enum level, std::string_view text) {
    static const tern::LogCategoryId id = tern::RegisterLogCategory("core");
    spdlog::logger* logger = tern::GetLoggerRaw(id);
    // The text is passed as an argument, not as the format, so braces inside it are printed as
    // they stand. Without a logger the text is dropped.
    if (logger && logger->should_log(level)) logger->log(level, "settings: {}", text);
}

namespace {
void AddNote(spdlog::level::level_enum level, std::string_view text) {
    State& s = state();
    // Each text is recorded once, whatever its level: a warning with the same words as an earlier
    // info note is dropped.
    if (!s.noted.emplace(text).second) return;
    // Before the flush, notes wait in the queue with their level; afterwards they go straight to
    // the log.
    if (s.flushed) {
        LogCore(level, text);
    } else {
        s.startup_notes.push_back({level, std::string(text)});
    }
}
}  // namespace

void NoteWarning(std::string_view text) { AddNote(spdlog::level::warn, text); }

bool IsTrueText(std::string_view text) {
    return hostapi::EqualsIgnoreCase(text, "true") || text == "1" || hostapi::EqualsIgnoreCase(text, "on");
}

// Reads the number at the front and ignores the rest: "60fps" gives 60, and text without a leading
// number gives 0. Values beyond the int range are clamped to its nearest end.
int LeadingInt(std::string_view text) {
    std::string copy(text);
    long long n = std::strtoll(copy.c_str(), nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}

}  // namespace detail

void Note(std::string_view text) { detail::AddNote(spdlog::level::info, text); }

void FlushStartupLog() {
    detail::State& s = detail::state();
    // Comes before the pending flags are listed and the effective values are read, so both reports
    // reflect the state after this change.
    if (s.big_picture_mode) ApplySetting("display_mode", "borderless");
    s.flushed = true;
    // These lines join the end of the queue directly, without the duplicate check in AddNote. The
    // pending flags themselves are only reported and stay in their list.
    for (const detail::PendingFlag& p : s.pending_flags) {
        s.startup_notes.push_back(
            {spdlog::level::info, "not applied yet (cvar not registered): " + p.name + "=" + p.value});
    }
    // The queue is emptied before anything is logged, so a second call does not print the same
    // notes again.
    std::vector<detail::StartupNote> notes = std::move(s.startup_notes);
    s.startup_notes.clear();
    for (const detail::StartupNote& note : notes) detail::LogCore(note.level, note.text);

    static const tern::LogCategoryId id = tern::RegisterLogCategory("core");
    spdlog::logger* logger = tern::GetLoggerRaw(id);
    // Leaves before the flag lookups below when their line would not be logged anyway.
    if (!logger || !logger->should_log(spdlog::level::info)) return;
    using tern::cvar::GetFlagByName;
    // The values are read back from the flags, so the line shows what they hold now and not what
    // the settings asked for.
    logger->info(
        "settings: effective vsync={} frame_limit={} refresh={} resolution_scale={} fullscreen={} excl={} "
        "msaa2x={} swap_fx={} present_effect={} aniso={} letterbox={} scale_tex_fix={} scale_fill_fix={}",
        GetFlagByName("vsync"), GetFlagByName("kel_frame_limit"), GetFlagByName("video_mode_refresh_rate"),
        GetFlagByName("resolution_scale"), GetFlagByName("fullscreen"), GetFlagByName("fullscreen_exclusive"),
        GetFlagByName("native_2x_msaa"), GetFlagByName("swap_post_effect"), GetFlagByName("present_effect"),
        GetFlagByName("anisotropic_override"), GetFlagByName("present_letterbox"),
        GetFlagByName("draw_resolution_scaled_texture_offsets"),
        GetFlagByName("resolve_resolution_scale_fill_half_pixel_offset"));
}

}  // namespace kel_settings
