#pragma once
// The framework's own flag: the GPU plugin that start-up loads.

#include "runtime/cvar/cvar.h"

TERN_DECLARE_string(gpu_plugin);
