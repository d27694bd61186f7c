#pragma once
// Loggers by category ("core", "krnl", "cpu", ...). Every category logger
// writes to one shared set of sinks, so a sink added once sees every line.
//
// Start-up: InitLoggingEarly (stderr) as soon as the flags are read, then
// InitLogging (rotating files) once the folders are known. Lines logged before
// InitLogging are kept (the last 512) and written into the file when it opens.
//
// Level text (flag log_level): a level name ("trace", "debug", "info", "warn",
// "error", "critical", "off"), optionally followed by category overrides:
// "info,krnl=debug,cpu=trace". Category levels may also live in the flag file's
// [log_categories] table; the flag's overrides win over the file.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tern {

using LogCategoryId = int;

constexpr std::string_view kDefaultLogPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] [t%t] %v";

struct LogConfig {
    spdlog::level::level_enum level = spdlog::level::info;
    std::map<std::string, spdlog::level::level_enum, std::less<>> category_levels;
    std::string app_name = "tern";
    std::filesystem::path log_folder;  // files are <folder>/<app_name>.log, .1.log, ...
    uint64_t max_file_size = 32ull << 20;
    uint32_t max_files = 4;  // the current file included
    std::string pattern = std::string(kDefaultLogPattern);
    // Seconds between flushes of the log files; 0 flushes only at warnings and above.
    uint64_t flush_interval_seconds = 0;
};

// Registers the category on first use; the same name always gives the same id
// (-1 once 256 categories exist).
LogCategoryId RegisterLogCategory(std::string_view name);
// The category's logger, or null for an id that was never registered.
spdlog::logger* GetLoggerRaw(LogCategoryId id);
// The category's logger, registered on first use.
spdlog::logger* GetLogger(std::string_view name);
// Adds a sink to every category logger, present and future.
void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);
void FlushLogging();

// A level name without regard to case ("warning" and "err" too); none when unknown.
std::optional<spdlog::level::level_enum> ParseLogLevel(std::string_view text);

// Writes to stderr from now on (the lines logged so far first), at the level of the flag log_level.
void InitLoggingEarly();
// The [log_categories] table of the flag file: category name to level text.
std::map<std::string, std::string> ParseCategoryLevelsFromConfig(const std::filesystem::path& path);
// A configuration with the defaults, the global level of the level text and the
// category levels given; unknown level texts get a warning line and are skipped.
LogConfig BuildLogConfig(std::string_view level_text,
                         const std::map<std::string, std::string>& category_levels);
// Applies the category overrides of the flag log_level over the configuration.
void ApplyLogCvarOverrides(LogConfig& config);
// Opens the rotating log files and applies the levels; false when the file
// cannot be opened (an error line says why; the other sinks keep working).
bool InitLogging(const LogConfig& config);
// From now on a change of log_level or log_verbose changes the levels at once.
void RegisterLogLevelCallback();

}  // namespace tern

// Logging with the caller's source file, line and function. Arguments are not
// evaluated when the category's level filters the line.
#define TERN_LOG(category, level, ...)                                                                     \
    do {                                                                                                   \
        static const ::tern::LogCategoryId tern_log_id_ = ::tern::RegisterLogCategory(category);           \
        ::spdlog::logger* tern_log_ = ::tern::GetLoggerRaw(tern_log_id_);                                  \
        if (tern_log_ && tern_log_->should_log(level)) {                                                   \
            tern_log_->log(::spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, level, __VA_ARGS__); \
        }                                                                                                  \
    } while (0)
#define TERN_LOG_TRACE(category, ...) TERN_LOG(category, ::spdlog::level::trace, __VA_ARGS__)
#define TERN_LOG_DEBUG(category, ...) TERN_LOG(category, ::spdlog::level::debug, __VA_ARGS__)
#define TERN_LOG_INFO(category, ...) TERN_LOG(category, ::spdlog::level::info, __VA_ARGS__)
#define TERN_LOG_WARN(category, ...) TERN_LOG(category, ::spdlog::level::warn, __VA_ARGS__)
#define TERN_LOG_ERROR(category, ...) TERN_LOG(category, ::spdlog::level::err, __VA_ARGS__)
#define TERN_LOG_CRITICAL(category, ...) TERN_LOG(category, ::spdlog::level::critical, __VA_ARGS__)
