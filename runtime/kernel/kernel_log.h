#pragma once
// Log lines of the kernel, in the "krnl" category, with their source place.

#include "runtime/logging/logging.h"

#define KERNEL_LOG(lvl, ...) TERN_LOG("krnl", ::tern::LogLevel::lvl, __VA_ARGS__)
