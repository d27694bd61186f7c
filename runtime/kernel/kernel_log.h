#pragma once
// Log lines of the kernel, in the "krnl" category, with their source place.

#include <spdlog/spdlog.h>

#include "runtime/logging/logging.h"

namespace tern::kernel {
inline LogCategoryId KernelLogCategory() {
    static const LogCategoryId id = RegisterLogCategory("krnl");
    return id;
}
}  // namespace tern::kernel

#define KERNEL_LOG(lvl, ...)                                                                 \
    do {                                                                                     \
        if (auto* kernel_logger = ::tern::GetLoggerRaw(::tern::kernel::KernelLogCategory())) \
            SPDLOG_LOGGER_CALL(kernel_logger, spdlog::level::lvl, __VA_ARGS__);              \
    } while (0)
