#pragma once

#include <cstdio>

namespace importer {

// The importer's log: what went wrong in more words than the launcher's lines carry
// (which member or file, the archive library's text, the system's reason). It goes to
// standard error, which the launcher does not read as protocol.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go: standard error unless a test redirects them.
void SetLogOutput(std::FILE* out);

}  // namespace importer
