#pragma once
// runtime/logging/logging.h with spdlog itself, for the few files that talk to
// spdlog: a logger's methods, sinks, the spdlog::level names. Everything else
// includes logging.h alone, which keeps spdlog and fmt out of its compile.

#include <spdlog/spdlog.h>

#include "runtime/logging/logging.h"
