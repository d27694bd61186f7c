#pragma once
// What the current GL context offers: its version and extensions.

#include <string_view>

namespace tern::gpu {

// Whether the current context's version is at least major.minor.
bool GLVersionAtLeast(int major, int minor);
// Whether the current context offers the extension of that name.
bool HasExtension(std::string_view name);

}  // namespace tern::gpu
