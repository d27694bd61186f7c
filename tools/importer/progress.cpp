#include "tools/importer/progress.h"

#include <cstdarg>

namespace importer {
namespace {

RunMode g_mode = RunMode::kDirect;
std::FILE* g_out = nullptr;

}  // namespace

void SetRunMode(RunMode mode) { g_mode = mode; }

RunMode GetRunMode() { return g_mode; }

void SetOutput(std::FILE* out) { g_out = out; }

std::FILE* Output() { return g_out ? g_out : stdout; }

void PrintProgress(double fraction, const char* stage) {
    std::FILE* out = Output();
    if (g_mode == RunMode::kPrepare) {
        std::fprintf(out, "progress %.4f %s\n", fraction, stage);
    } else {
        std::fprintf(out, "PROGRESS %.0f 100 %s\n", fraction * 100.0, stage);
    }
    std::fflush(out);
}

void PrintLine(const char* format, ...) {
    std::FILE* out = Output();
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

}  // namespace importer
