/*
 * Formats the importer's output lines and either writes them to one stream or keeps them in a
 * buffer. PrintProgress and PrintLine both end in WriteFormatted, which decides under the lock
 * whether to append or to write and flush. HoldOutput starts the buffering, and ReleaseHeldOutput
 * or DiscardHeldOutput ends it.
 */
#include "tools/importer/progress.h"

#include <cstdarg>
#include <mutex>
#include <string>

namespace importer {
namespace {

// SetRunMode and SetOutput take no lock, so call them before other threads start writing.
RunMode g_mode = RunMode::kDirect;
std::FILE* g_out = nullptr;

// Lines written while output is held wait here, in order, until they are released
// or thrown away. Another thread may release them, so the buffer has a lock.
std::mutex g_output_lock;
bool g_held = false;
std::string g_held_lines;

void WriteFormatted(const char* format, va_list args) {
    std::lock_guard<std::mutex> lock(g_output_lock);
    if (g_held) {
        // Measuring uses up an argument list, so it works on a copy and leaves args for the second
        // vsnprintf.
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            const size_t start = g_held_lines.size();
            // The extra byte is room for vsnprintf's terminator, which the resize below cuts off
            // again.
            g_held_lines.resize(start + static_cast<size_t>(length) + 1);
            std::vsnprintf(g_held_lines.data() + start, static_cast<size_t>(length) + 1, format, args);
            g_held_lines.resize(start + static_cast<size_t>(length));
        }
        return;
    }
    std::FILE* out = Output();
    std::vfprintf(out, format, args);
    std::fflush(out);
}

void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(format, args);
    va_end(args);
}

}  // namespace

void SetRunMode(RunMode mode) { g_mode = mode; }

RunMode GetRunMode() { return g_mode; }

void SetOutput(std::FILE* out) { g_out = out; }

std::FILE* Output() { return g_out ? g_out : stdout; }

void PrintProgress(double fraction, const char* stage) {
    // A fraction of 0.04 prints as 0.0400 here and as 4 in direct mode.
    if (g_mode == RunMode::kPrepare) {
        Write("progress %.4f %s\n", fraction, stage);
    } else {
        Write("PROGRESS %.0f 100 %s\n", fraction * 100.0, stage);
    }
}

void PrintLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(format, args);
    va_end(args);
}

void HoldOutput() {
    std::lock_guard<std::mutex> lock(g_output_lock);
    g_held = true;
}

void ReleaseHeldOutput() {
    std::lock_guard<std::mutex> lock(g_output_lock);
    if (!g_held) return;
    g_held = false;
    // Writing under the lock keeps another thread's new line from overtaking the held ones.
    std::FILE* out = Output();
    std::fwrite(g_held_lines.data(), 1, g_held_lines.size(), out);
    std::fflush(out);
    g_held_lines.clear();
}

void DiscardHeldOutput() {
    std::lock_guard<std::mutex> lock(g_output_lock);
    g_held = false;
    g_held_lines.clear();
}

}  // namespace importer
