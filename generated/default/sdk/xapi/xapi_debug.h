#pragma once
// The console's debug-string output. The text goes to the "title" log
// category at debug level and to an observer that tests (or a host tool)
// install. Wide text is converted to UTF-8 before it is emitted.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace title::xapi {

void OutputDebugText(std::string_view text);
// Guest narrow and big-endian UTF-16 texts; a null pointer emits nothing.
void OutputDebugString(uint32_t text);
void OutputDebugStringWide(uint32_t text);

// Sees every debug output; returns the observer it replaces.
using DebugOutputObserver = std::function<void(const std::string&)>;
DebugOutputObserver SetDebugOutputObserver(DebugOutputObserver observer);

}  // namespace title::xapi
