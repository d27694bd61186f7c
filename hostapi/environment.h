#pragma once
// Environment variables with the size rules of the Windows call the programs were written against.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostapi {

// Copies the variable's value (UTF-16) into buffer, size characters with the
// terminator. Returns the length without the terminator when it fits; when it
// does not, the size needed with the terminator (buffer untouched); 0 when the
// variable is missing or empty.
uint32_t GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, uint32_t size);

// The value as UTF-8; none when the variable is missing.
std::optional<std::string> GetEnvironmentUtf8(std::string_view name);

}  // namespace hostapi
