/*
 * Finds a graphics plugin beside the executable and turns it into an IGraphicsSystem.
 * LoadGpuPlugin checks the name and picks the file; LoadGpuPluginFromPath opens it, looks up both
 * entries, compares the interface version and only then asks for the object. Each failure on the
 * way logs an error line and returns null.
 */
#include "runtime/system/gpu_plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "runtime/ui/ui_log.h"

namespace tern::system {

namespace {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the current folder stands in.
    return error ? std::filesystem::current_path(error) : exe.parent_path();
}

// The plugin name picks a library in the executable's folder, never a path elsewhere.
bool IsPlainName(std::string_view name) {
    // "." and ".." are made of allowed characters, so they need their own test; path separators
    // fail the loop below.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<IGraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view variant) {
    if (!IsPlainName(name)) {
        TERN_CORE_LOG(err, "GPU plugin '{}': not a plugin name", name);
        return nullptr;
    }
    // A short name ("xenos") stands for the plugin library of that name ("terngpu-xenos.so").
    auto path = ExecutableFolder() / (std::string(name) + ".so");
    // The error_code overload reports a failed lookup as false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        auto prefixed = ExecutableFolder() / ("terngpu-" + std::string(name) + ".so");
        if (std::filesystem::is_regular_file(prefixed, error)) path = prefixed;
    }
    // Tests the final choice: path still holds the unprefixed file if the prefixed one was
    // missing, and that is the path logged.
    if (!std::filesystem::is_regular_file(path, error)) {
        TERN_CORE_LOG(err, "GPU plugin '{}': {} not found", name, path.string());
        return nullptr;
    }
    return LoadGpuPluginFromPath(path, variant);
}

std::unique_ptr<IGraphicsSystem> LoadGpuPluginFromPath(const std::filesystem::path& path,
                                                       std::string_view variant) {
    // The library stays loaded for the life of the process: the graphics
    // system's code and every object it hands out live in it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds symbols at load, so a plugin with an unresolved one fails here and not in a
    // later call.
    if (!library) {
        const char* why = dlerror();
        TERN_CORE_LOG(err, "GPU plugin {}: cannot load: {}", path.string(), why ? why : "unknown error");
        return nullptr;
    }
    auto version = reinterpret_cast<GpuPluginVersionFn>(dlsym(library, kGpuPluginVersionEntry));
    auto create = reinterpret_cast<GpuPluginCreateFn>(dlsym(library, kGpuPluginCreateEntry));
    if (!version || !create) {
        TERN_CORE_LOG(err, "GPU plugin {}: not a GPU plugin (missing {})", path.string(),
                      !version ? kGpuPluginVersionEntry : kGpuPluginCreateEntry);
        dlclose(library);
        return nullptr;
    }
    // Checked before create, since virtual calls on the object only work if both sides agree on
    // the interface.
    if (int found = version(); found != kGpuPluginApiVersion) {
        TERN_CORE_LOG(err, "GPU plugin {}: interface version {}, expected {}", path.string(), found,
                      kGpuPluginApiVersion);
        dlclose(library);
        return nullptr;
    }
    // A string_view need not end in a zero, so the C entry gets a copy.
    std::string variant_text(variant);
    std::unique_ptr<IGraphicsSystem> system(create(variant_text.c_str()));
    if (!system) {
        TERN_CORE_LOG(err, "GPU plugin {}: no graphics system for variant '{}'", path.string(), variant_text);
        return nullptr;
    }
    TERN_CORE_LOG(info, "GPU plugin {} loaded (variant '{}')", path.string(), variant_text);
    return system;
}

}  // namespace tern::system
