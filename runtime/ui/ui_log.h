#pragma once
// Log lines of the runtime's window, input, audio and plugin parts go to the
// "core" category with their source location.

#include <spdlog/spdlog.h>

#include "runtime/logging/logging.h"

namespace tern::ui {

inline spdlog::logger* CoreLogger() {
    static const LogCategoryId id = RegisterLogCategory("core");
    return GetLoggerRaw(id);
}

}  // namespace tern::ui

#define TERN_CORE_LOG(lvl, ...)                                                     \
    do {                                                                            \
        if (auto* tern_core_logger_ = ::tern::ui::CoreLogger()) {                   \
            SPDLOG_LOGGER_CALL(tern_core_logger_, spdlog::level::lvl, __VA_ARGS__); \
        }                                                                           \
    } while (0)
