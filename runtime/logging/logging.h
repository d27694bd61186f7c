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
//
// This header is light on purpose (almost every file includes it): spdlog is
// only forward-declared here and the TERN_LOG macros format through a compiled
// function. Code that calls spdlog itself (a logger's methods, sinks, the
// spdlog::level names) includes runtime/logging/logging_spdlog.h instead.

#include <spdlog/fwd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tern {

using LogCategoryId = int;

// The levels of a log line, with spdlog's names and values (spdlog::level::level_enum).
enum class LogLevel : int { trace = 0, debug = 1, info = 2, warn = 3, err = 4, critical = 5, off = 6 };

constexpr LogLevel ToLogLevel(LogLevel level) { return level; }
constexpr LogLevel ToLogLevel(spdlog::level::level_enum level) { return LogLevel(int(level)); }
constexpr spdlog::level::level_enum ToSpdlogLevel(LogLevel level) {
    return spdlog::level::level_enum(int(level));
}

constexpr std::string_view kDefaultLogPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] [t%t] %v";

struct LogConfig {
    spdlog::level::level_enum level = ToSpdlogLevel(LogLevel::info);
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

// Whether the category lets a line of the level through (false for an unknown id).
bool LogEnabled(LogCategoryId id, LogLevel level);

// Where a log line comes from; all empty for none.
struct LogSource {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
};

// One argument of a formatted log line: a number, a text or a pointer, kept
// by value (texts by view, so the argument must outlive the call).
class LogArg {
  public:
    enum class Kind : uint8_t {
        none,
        boolean,
        character,
        signed_int,
        unsigned_int,
        float32,
        float64,
        text,
        pointer
    };

    constexpr LogArg() = default;
    template <class T>
    LogArg(const T& value) {  // NOLINT: implicit on purpose
        Set(value);
    }

    Kind kind() const { return kind_; }
    bool boolean() const { return b_; }
    char character() const { return c_; }
    long long signed_int() const { return i_; }
    unsigned long long unsigned_int() const { return u_; }
    float float32() const { return f_; }
    double float64() const { return d_; }
    std::string_view text() const { return {s_.data, s_.size}; }
    const void* pointer() const { return p_; }

  private:
    template <class T>
    static constexpr bool kAlwaysFalse = false;

    template <class T>
    void Set(const T& value) {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            kind_ = Kind::boolean, b_ = value;
        } else if constexpr (std::is_same_v<U, char>) {
            kind_ = Kind::character, c_ = value;
        } else if constexpr (std::is_enum_v<U>) {
            Set(static_cast<std::underlying_type_t<U>>(value));
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            kind_ = Kind::signed_int, i_ = value;
        } else if constexpr (std::is_integral_v<U>) {
            kind_ = Kind::unsigned_int, u_ = value;
        } else if constexpr (std::is_same_v<U, float>) {
            kind_ = Kind::float32, f_ = value;
        } else if constexpr (std::is_floating_point_v<U>) {
            kind_ = Kind::float64, d_ = double(value);
        } else if constexpr (std::is_array_v<U> || std::is_pointer_v<U>) {
            if constexpr (std::is_convertible_v<const T&, const char*>) {
                const char* text = value;
                SetText(text ? std::string_view(text) : std::string_view("(null)"));
            } else {
                kind_ = Kind::pointer, p_ = static_cast<const void*>(value);
            }
        } else if constexpr (std::is_null_pointer_v<U>) {
            kind_ = Kind::pointer, p_ = nullptr;
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            SetText(std::string_view(value));
        } else {
            static_assert(
                kAlwaysFalse<T>,
                "TERN_LOG takes numbers, texts and pointers; format other values into a text first");
        }
    }
    void SetText(std::string_view text) { kind_ = Kind::text, s_ = {text.data(), text.size()}; }

    struct Text {
        const char* data;
        size_t size;
    };
    Kind kind_ = Kind::none;
    union {
        bool b_;
        char c_;
        long long i_;
        unsigned long long u_;
        float f_;
        double d_;
        const void* p_ = nullptr;
        Text s_;
    };
};

// Formats the line ("{}" fields as in std::format; a field the arguments do not
// fit leaves the format text with a note) and writes it when the category's
// level lets it through.
void LogFormatArgs(LogCategoryId id, LogLevel level, const LogSource& where, std::string_view format,
                   const LogArg* args, size_t count);
// Writes a finished line as it is, when the category's level lets it through.
void LogText(LogCategoryId id, LogLevel level, const LogSource& where, std::string_view text);

template <class... A>
void LogFormat(LogCategoryId id, LogLevel level, const LogSource& where, std::string_view format,
               const A&... args) {
    const LogArg list[sizeof...(A) + 1] = {LogArg(args)..., LogArg()};
    LogFormatArgs(id, level, where, format, list, sizeof...(A));
}

}  // namespace tern

// Logging with the caller's source file, line and function. Arguments are not
// evaluated when the category's level filters the line. The level is a
// tern::LogLevel or a spdlog::level value.
#define TERN_LOG(category, level, ...)                                                                       \
    do {                                                                                                     \
        static const ::tern::LogCategoryId tern_log_id_ = ::tern::RegisterLogCategory(category);             \
        const ::tern::LogLevel tern_log_level_ = ::tern::ToLogLevel(level);                                  \
        if (::tern::LogEnabled(tern_log_id_, tern_log_level_)) {                                             \
            ::tern::LogFormat(tern_log_id_, tern_log_level_,                                                 \
                              ::tern::LogSource{__FILE__, __LINE__, static_cast<const char*>(__FUNCTION__)}, \
                              __VA_ARGS__);                                                                  \
        }                                                                                                    \
    } while (0)
#define TERN_LOG_TRACE(category, ...) TERN_LOG(category, ::tern::LogLevel::trace, __VA_ARGS__)
#define TERN_LOG_DEBUG(category, ...) TERN_LOG(category, ::tern::LogLevel::debug, __VA_ARGS__)
#define TERN_LOG_INFO(category, ...) TERN_LOG(category, ::tern::LogLevel::info, __VA_ARGS__)
#define TERN_LOG_WARN(category, ...) TERN_LOG(category, ::tern::LogLevel::warn, __VA_ARGS__)
#define TERN_LOG_ERROR(category, ...) TERN_LOG(category, ::tern::LogLevel::err, __VA_ARGS__)
#define TERN_LOG_CRITICAL(category, ...) TERN_LOG(category, ::tern::LogLevel::critical, __VA_ARGS__)
