/*
 * Writes each message as one prefixed, flushed line to a replaceable stream, with one lock held
 * for the whole line so that messages from several threads do not mix.
 */
#include "tools/importer/import_log.h"

#include <cstdarg>
#include <mutex>

namespace importer {
namespace {

std::mutex g_log_lock;
std::FILE* g_log = nullptr;

}  // namespace

void SetLogOutput(std::FILE* out) {
    std::lock_guard<std::mutex> lock(g_log_lock);
    g_log = out;
}

void LogLine(const char* format, ...) {
    std::lock_guard<std::mutex> lock(g_log_lock);
    std::FILE* out = g_log ? g_log : stderr;
    std::fputs("kel_import: ", out);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace importer
