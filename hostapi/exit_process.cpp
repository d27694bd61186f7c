/*
 * Ends the process through _exit, which flushes no stdio buffers itself, hence the explicit
 * flushes before it.
 */
#include "hostapi/exit_process.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace hostapi {

void ExitProcess(uint32_t code) {
    using FlushFn = void (*)();
    if (auto flush = reinterpret_cast<FlushFn>(dlsym(RTLD_DEFAULT, kFlushBeforeExitSymbol))) flush();
    std::fflush(nullptr);
    _exit(int(code));
}

}  // namespace hostapi
