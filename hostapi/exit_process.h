#pragma once
// Ends the process at once, as the Windows call does: no static destructors
// run. The log is flushed first (when the runtime is loaded), then the C
// streams.

#include <cstdint>

namespace hostapi {

[[noreturn]] void ExitProcess(uint32_t code);

// The function the runtime exports for ExitProcess to flush the log; found by
// name at exit, so the call works whichever copy of this library makes it.
inline constexpr const char* kFlushBeforeExitSymbol = "tern_flush_logging_before_exit";

}  // namespace hostapi
