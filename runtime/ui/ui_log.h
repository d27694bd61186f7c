#pragma once
// Log lines of the runtime's window, input, audio and plugin parts go to the
// "core" category with their source location.

#include "runtime/logging/logging.h"

#define TERN_CORE_LOG(lvl, ...) TERN_LOG("core", ::tern::LogLevel::lvl, __VA_ARGS__)
