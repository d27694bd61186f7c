/*
 * Sends the lines of named categories to one shared set of sinks. Each category has a spdlog
 * logger held by a process-wide registry, and all of them write through the same distributing
 * sink, so a sink attached there serves them all. Lines first collect in a ring buffer, which
 * InitLoggingEarly replays to the console and InitLogging replays to the file. Levels are merged
 * from the configuration and the flags and pushed to the loggers under the registry's mutex, while
 * the logging path finds its logger by id without taking that mutex.
 */
#include <fmt/args.h>
#include <fmt/format.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/cvar/cvar.h"
#include "runtime/logging/guarded_file_sink.h"
#include "runtime/logging/logging_spdlog.h"

namespace tern {

// ToLogLevel and ToSpdlogLevel are plain casts, so a value that differs between the two enums must
// stop the build.
static_assert(int(LogLevel::trace) == spdlog::level::trace && int(LogLevel::debug) == spdlog::level::debug &&
              int(LogLevel::info) == spdlog::level::info && int(LogLevel::warn) == spdlog::level::warn &&
              int(LogLevel::err) == spdlog::level::err &&
              int(LogLevel::critical) == spdlog::level::critical && int(LogLevel::off) == spdlog::level::off);

namespace {

constexpr size_t kEarlyLines = 512;
// Categories are few; a fixed table lets GetLoggerRaw read without a lock.
constexpr size_t kMaxCategories = 256;

// The mutex guards the logger list, the levels and the start-up flags. The pointers in by_id are
// owned by loggers, from which nothing is removed, so a pointer once read stays valid.
struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::vector<std::shared_ptr<spdlog::logger>> loggers;
    std::array<std::atomic<spdlog::logger*>, kMaxCategories> by_id{};
    // Lines logged before the log file opens; dropped once they are in it.
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> early =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kEarlyLines);
    std::shared_ptr<spdlog::sinks::sink> console;
    std::shared_ptr<spdlog::sinks::sink> file;
    // Levels in force: the global level, the category levels of the flag file
    // and those the flag log_level adds.
    spdlog::level::level_enum level = spdlog::level::info;
    // Kept apart from the merged map below, so that an override taken out of the flag falls back
    // to the configuration's level.
    std::map<std::string, spdlog::level::level_enum, std::less<>> file_category_levels;
    std::map<std::string, spdlog::level::level_enum, std::less<>> category_levels;
    bool level_callback_registered = false;
    bool flusher_started = false;

    // Attached from the start, so lines logged before any Init call are caught.
    Registry() { sinks->add_sink(early); }

    spdlog::level::level_enum LevelOf(std::string_view name) const {
        auto it = category_levels.find(name);
        return it != category_levels.end() ? it->second : level;
    }
    // The caller holds the mutex, since the loop walks the logger list and reads the level maps.
    void ApplyLevelsLocked() {
        for (auto& l : loggers) l->set_level(LevelOf(l->name()));
    }
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every static that may still log at exit
    return *r;
}

// Writes straight to the one sink, so sinks that already had these lines do not get them again.
void Replay(const std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt>& from, spdlog::sinks::sink& to) {
    for (auto& msg : from->last_raw()) {
        if (to.should_log(msg.level)) to.log(msg);
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
    // may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits a level text into its global part and its "category=level" items.
struct LevelText {
    std::string_view global;
    std::vector<std::pair<std::string_view, std::string_view>> categories;
};

// For "info, krnl=debug,,cpu=trace" the global part is "info" and the items are krnl/debug and
// cpu/trace. Empty items are skipped and the first plain name wins. The results are views into the
// text, which must outlive them.
LevelText SplitLevelText(std::string_view text) {
    LevelText out;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = Trim(text.substr(0, comma));
        // Without the npos case, comma + 1 would wrap to 0 and the loop would read the same text
        // forever.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) continue;
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (out.global.empty()) out.global = item;
        } else {
            out.categories.emplace_back(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)));
        }
    }
    return out;
}

// The level text of the flags: log_verbose turns a plain "info" into "trace".
std::string FlagLevelText() {
    std::string text = cvar::GetFlagByName("log_level");
    if (text == "info" && cvar::GetFlagByName("log_verbose") == "true") text = "trace";
    return text;
}

// The rotating file of the configuration, its folder made first (it may have
// been removed since the last try). A plain open tells at once whether the file
// can be opened, before spdlog's own open, which retries with pauses that a
// thread logging once a minute to a read-only folder should not wait through.
GuardedFileSink::Opener RotatingFileOpener(const LogConfig& config) {
    const std::filesystem::path folder = config.log_folder;
    const std::string path = (folder / (config.app_name + ".log")).string();
    // spdlog counts only the rotated files, while max_files includes the current one: 4 gives 3
    // backups, and 0 or 1 gives none.
    const size_t backups = config.max_files > 1 ? config.max_files - 1 : 0;
    const size_t max_size = config.max_file_size ? size_t(config.max_file_size) : size_t(32) << 20;
    // Captures copies, because the guarded sink calls this again on later tries, when the
    // configuration may be gone.
    return [folder, path, backups, max_size]() -> std::shared_ptr<spdlog::sinks::sink> {
        std::error_code ignored;
        // A failure here needs no handling of its own: the open below then fails and supplies the
        // reason.
        std::filesystem::create_directories(folder, ignored);
        // Append mode creates a missing file and leaves the contents of an existing one alone.
        std::FILE* probe = std::fopen(path.c_str(), "ab");
        if (!probe) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
        std::fclose(probe);
        // The guarded sink serialises its calls.
        return std::make_shared<spdlog::sinks::rotating_file_sink_st>(path, max_size, backups);
    };
}

void StartFlusher(uint64_t seconds) {
    // Detached and endless, it relies on the registry never being destroyed and on FlushLogging
    // letting no exception out, which would end the process.
    std::thread([seconds] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            FlushLogging();
        }
    }).detach();
}

}  // namespace

// An id is the logger's position in the list. The search is linear and takes the lock, which is
// why the TERN_LOG macro keeps the id in a static.
LogCategoryId RegisterLogCategory(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (size_t i = 0; i < r.loggers.size(); ++i) {
        if (r.loggers[i]->name() == name) return LogCategoryId(i);
    }
    // With this id GetLoggerRaw gives null and LogEnabled false, so the category's lines are
    // dropped.
    if (r.loggers.size() >= kMaxCategories) return LogCategoryId(-1);
    auto logger = std::make_shared<spdlog::logger>(std::string(name), r.sinks);
    // Set before the logger is published, so a category registered late still starts at the level
    // in force.
    logger->set_level(r.LevelOf(name));
    logger->flush_on(spdlog::level::warn);
    // Pairs with the acquire load in GetLoggerRaw: a thread that sees the pointer also sees the
    // finished logger. The slot is the size before push_back, which equals the id returned below.
    r.by_id[r.loggers.size()].store(logger.get(), std::memory_order_release);
    r.loggers.push_back(std::move(logger));
    return LogCategoryId(r.loggers.size() - 1);
}

spdlog::logger* GetLoggerRaw(LogCategoryId id) {
    if (id < 0 || size_t(id) >= kMaxCategories) return nullptr;
    // Slots not yet filled hold null, so an id in range but unregistered gives null too.
    return registry().by_id[size_t(id)].load(std::memory_order_acquire);
}

spdlog::logger* GetLogger(std::string_view name) { return GetLoggerRaw(RegisterLogCategory(name)); }

// The distributing sink has its own mutex, so the registry's is not needed here.
void AddSink(std::shared_ptr<spdlog::sinks::sink> sink) { registry().sinks->add_sink(std::move(sink)); }
void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) { registry().sinks->remove_sink(sink); }

void FlushLogging() {
    // Called from the flusher thread and at exit: a sink's failure must end neither.
    try {
        registry().sinks->flush();
    } catch (...) {
    }
}

bool LogEnabled(LogCategoryId id, LogLevel level) {
    spdlog::logger* logger = GetLoggerRaw(id);
    return logger && logger->should_log(ToSpdlogLevel(level));
}

void LogText(LogCategoryId id, LogLevel level, const LogSource& where, std::string_view text) {
    if (spdlog::logger* logger = GetLoggerRaw(id)) {
        logger->log(spdlog::source_loc{where.file, where.line, where.function}, ToSpdlogLevel(level),
                    spdlog::string_view_t(text.data(), text.size()));
    }
}

void LogFormatArgs(LogCategoryId id, LogLevel level, const LogSource& where, std::string_view format,
                   const LogArg* args, size_t count) {
    // Checked before any formatting, so a filtered line costs only the lookup.
    if (!LogEnabled(id, level)) return;
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    store.reserve(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const LogArg& arg = args[i];
        switch (arg.kind()) {
            case LogArg::Kind::boolean:
                store.push_back(arg.boolean());
                break;
            case LogArg::Kind::character:
                store.push_back(arg.character());
                break;
            case LogArg::Kind::signed_int:
                store.push_back(arg.signed_int());
                break;
            case LogArg::Kind::unsigned_int:
                store.push_back(arg.unsigned_int());
                break;
            case LogArg::Kind::float32:
                store.push_back(arg.float32());
                break;
            case LogArg::Kind::float64:
                store.push_back(arg.float64());
                break;
            case LogArg::Kind::text:
                store.push_back(fmt::string_view(arg.text().data(), arg.text().size()));
                break;
            case LogArg::Kind::pointer:
                store.push_back(arg.pointer());
                break;
            case LogArg::Kind::none:
                // LogFormat ends its list with such an argument so that the array is never empty,
                // but does not include it in count.
                store.push_back(fmt::string_view());
                break;
        }
    }
    std::string text;
    try {
        // The format text is only checked here at run time. A misfit, such as two "{}" fields with
        // one argument, throws, and the line is then logged as the raw format text plus the error.
        text = fmt::vformat(fmt::string_view(format.data(), format.size()), store);
    } catch (const std::exception& e) {
        text = std::string(format) + " [log format error: " + e.what() + "]";
    }
    // Passed on as finished text, so braces inside an argument are not read as fields again.
    LogText(id, level, where, text);
}

std::optional<spdlog::level::level_enum> ParseLogLevel(std::string_view text) {
    static const std::pair<std::string_view, spdlog::level::level_enum> kNames[] = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},       {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},   {"warning", spdlog::level::warn},      {"error", spdlog::level::err},
        {"err", spdlog::level::err},     {"critical", spdlog::level::critical}, {"off", spdlog::level::off},
    };
    // " Warning " becomes "warning" and gives warn; an empty text matches no name and gives none.
    std::string lower = Lower(Trim(text));
    for (auto& [name, level] : kNames) {
        if (lower == name) return level;
    }
    return std::nullopt;
}

void InitLoggingEarly() {
    // The views point into the temporary flag text, which lasts until this statement ends; by then
    // ParseLogLevel has returned a plain value.
    auto level = ParseLogLevel(SplitLevelText(FlagLevelText()).global);
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (level) r.level = *level;
        r.ApplyLevelsLocked();
        // A second call applies the level again but does not attach a second console.
        if (!r.console) {
            r.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
            r.console->set_pattern(std::string(kDefaultLogPattern));
            // Replayed before the sink is attached; the other way round, a line could be written
            // both as it is logged and from the buffer.
            Replay(r.early, *r.console);
            r.sinks->add_sink(r.console);
        }
    }
    // Outside the block above, because it takes the same mutex, which is not recursive.
    RegisterLogCategory("core");
}

// Uses only the global part of the level text; its category items are left to
// ApplyLogCvarOverrides. An empty or unknown global part keeps the default, info.
LogConfig BuildLogConfig(std::string_view level_text,
                         const std::map<std::string, std::string>& category_levels) {
    LogConfig config;
    LevelText split = SplitLevelText(level_text);
    if (!split.global.empty()) {
        if (auto level = ParseLogLevel(split.global)) {
            config.level = *level;
        } else {
            TERN_LOG_WARN("core", "Unknown log level '{}'; using info", split.global);
        }
    }
    for (auto& [category, text] : category_levels) {
        if (auto level = ParseLogLevel(text)) {
            config.category_levels[category] = *level;
        } else {
            TERN_LOG_WARN("core", "Unknown log level '{}' for category {}; ignored", text, category);
        }
    }
    return config;
}

// Belongs after BuildLogConfig, so that the flag's items replace entries of the same name.
void ApplyLogCvarOverrides(LogConfig& config) {
    std::string text = cvar::GetFlagByName("log_level");
    // The items are views into text, which is why the flag's value is held in a local for the
    // whole loop.
    for (auto& [category, level_text] : SplitLevelText(text).categories) {
        if (auto level = ParseLogLevel(level_text)) {
            config.category_levels[std::string(category)] = *level;
        } else {
            TERN_LOG_WARN("core", "Unknown log level '{}' for category {}; ignored", level_text, category);
        }
    }
}

// Works in three steps: levels under the lock, opening the file without it so that slow disk work
// does not hold up category registration, then swapping the sinks under it again.
bool InitLogging(const LogConfig& config) {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.level = config.level;
        r.file_category_levels = config.category_levels;
        r.category_levels = config.category_levels;
        r.ApplyLevelsLocked();
        if (r.console) r.console->set_pattern(config.pattern);
    }

    const std::string path = (config.log_folder / (config.app_name + ".log")).string();
    auto file = std::make_shared<GuardedFileSink>(path, RotatingFileOpener(config));
    // Set before Open, which hands a clone of the formatter to the file it opens.
    file->set_pattern(config.pattern);
    const std::string error = file->Open();

    {
        std::lock_guard lock(r.mutex);
        // A repeated call replaces the earlier file sink, so lines do not go to both.
        if (r.file) r.sinks->remove_sink(r.file);
        // Installed even when it cannot open yet: it tries again once a minute.
        r.file = file;
        // After a failed open the buffer stays attached, so a later call that succeeds can still
        // write the kept lines.
        if (error.empty()) {
            Replay(r.early, *file);
            r.sinks->remove_sink(r.early);
        }
        r.sinks->add_sink(file);
        // At most one flusher runs, and it keeps the interval it was started with.
        if (config.flush_interval_seconds && !r.flusher_started) {
            r.flusher_started = true;
            StartFlusher(config.flush_interval_seconds);
        }
    }
    if (!error.empty()) {
        // Logged only after the lock is released, since the macro may register "core" and so take
        // the same mutex.
        TERN_LOG_ERROR("core", "Cannot open the log file in {}: {}", config.log_folder.string(), error);
        return false;
    }
    return true;
}

void RegisterLogLevelCallback() {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.level_callback_registered) return;
        // Set under the lock, so of two concurrent callers only one goes on to register the
        // callbacks.
        r.level_callback_registered = true;
    }
    // Ignores the values passed in and reads the flags again, because the global level depends on
    // both of them.
    auto reapply = [](const std::string&, const std::string&) {
        std::map<std::string, std::string> none;
        // Built before the lock is taken: an unknown level logs a warning, which may need the
        // registry's mutex.
        LogConfig config = BuildLogConfig(FlagLevelText(), none);
        ApplyLogCvarOverrides(config);
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.level = config.level;
        // Starts again from the configuration's levels. With krnl=debug there, the flag
        // "info,krnl=trace" gives trace, and setting it back to "info" returns krnl to debug.
        r.category_levels = r.file_category_levels;
        for (auto& [category, level] : config.category_levels) r.category_levels[category] = level;
        r.ApplyLevelsLocked();
    };
    cvar::RegisterChangeCallback("log_level", reapply);
    cvar::RegisterChangeCallback("log_verbose", reapply);
}

}  // namespace tern

// Found by name by hostapi::ExitProcess, which flushes the log before the process ends.
extern "C" __attribute__((visibility("default"))) void tern_flush_logging_before_exit() {
    // C linkage and default visibility keep the symbol findable under its plain name. FlushLogging
    // swallows exceptions, so none reaches the exiting caller.
    tern::FlushLogging();
}
