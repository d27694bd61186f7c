#pragma once
// Loading a GPU plugin: a shared library next to the executable that exports
// a version function and a factory of its graphics system.

#include <filesystem>
#include <memory>
#include <string_view>

#include "runtime/system/interfaces.h"

namespace tern::system {

// Exported by every plugin, with C linkage.
constexpr const char* kGpuPluginVersionEntry = "TernGpuPluginVersion";
constexpr const char* kGpuPluginCreateEntry = "TernGpuCreateGraphicsSystem";
constexpr int kGpuPluginApiVersion = 1;
using GpuPluginVersionFn = int (*)();
// Returns a new graphics system for the variant ("any" for the plugin's
// choice), owned by the caller, or null.
using GpuPluginCreateFn = IGraphicsSystem* (*)(const char* variant);

// The plugin named name ("terngpu-xenos" is "terngpu-xenos.so" in the
// executable's folder; "xenos" is "xenos.so", else "terngpu-xenos.so"). Null, with an error line, when the
// name is not a plain file name or the library is missing or not a plugin.
std::unique_ptr<IGraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view variant);
std::unique_ptr<IGraphicsSystem> LoadGpuPluginFromPath(const std::filesystem::path& path,
                                                       std::string_view variant);

}  // namespace tern::system
