/*
 * Provides Windows-style module calls on top of dlopen, dlsym, dlclose and dlinfo. A load maps the
 * name, may try it with a "lib" prefix, then tries it as mapped. Path queries share ModulePath,
 * where a null handle stands for the running program. A handle is the raw dlopen pointer, so each
 * successful load needs its own FreeLibrary.
 */
#include "hostapi/module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>

#include "runtime/text/utf.h"

namespace hostapi {

namespace {

thread_local std::string g_last_load_error;

std::filesystem::path ModulePath(ModuleHandle module) {
    std::error_code ec;
    if (!module) {
        auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : path;
    }
    link_map* map = nullptr;
    // The main program's link map has an empty l_name, so a dlopen handle to it gives an empty
    // path; only a null handle takes the /proc/self/exe branch.
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return {};
    auto path = std::filesystem::weakly_canonical(map->l_name, ec);
    return ec ? std::filesystem::path(map->l_name) : path;
}

bool EndsWithDll(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".dll";
}

}  // namespace

uint32_t GetModuleFileNameW(ModuleHandle module, char16_t* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    std::filesystem::path path = ModulePath(module);
    if (path.empty()) return 0;
    std::u16string wide = tern::text::Utf8ToUtf16(path.string());
    // Strictly less, to leave room for the terminator: a path of 5 units fits size 6, while size 5
    // stores 4 units and returns 5.
    if (wide.size() < size) {
        wide.copy(buffer, wide.size());
        buffer[wide.size()] = u'\0';
        return uint32_t(wide.size());
    }
    wide.copy(buffer, size - 1);
    buffer[size - 1] = u'\0';
    return size;
}

std::filesystem::path GetExecutablePath() { return ModulePath(nullptr); }

std::string MapLibraryName(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    if (EndsWithDll(out)) out.replace(out.size() - 4, 4, ".so");
    return out;
}

ModuleHandle LoadLibraryUtf8(std::string_view name) {
    std::filesystem::path mapped = MapLibraryName(name);
    std::error_code ec;
    bool has_folder = mapped.has_parent_path();
    if (!std::filesystem::exists(mapped, ec) && !mapped.filename().string().starts_with("lib")) {
        std::filesystem::path with_lib = mapped.parent_path() / ("lib" + mapped.filename().string());
        // A bare name goes straight to dlopen, which searches folders that exists() does not look
        // in; with a folder, the prefixed file must exist first.
        if (!has_folder || std::filesystem::exists(with_lib, ec)) {
            if (void* handle = dlopen(with_lib.c_str(), RTLD_NOW)) return handle;
        }
    }
    void* handle = dlopen(mapped.c_str(), RTLD_NOW);
    if (!handle) {
        // dlerror can return null, which must not be assigned to a std::string. A successful load
        // keeps the older message, so it means something only after a failure.
        const char* error = dlerror();
        g_last_load_error = error ? error : "unknown error";
    }
    return handle;
}

ModuleHandle LoadLibraryW(const char16_t* name) {
    if (!name) return nullptr;
    return LoadLibraryUtf8(tern::text::Utf16ToUtf8(name));
}

void* GetProcAddress(ModuleHandle module, const char* symbol) {
    if (!module || !symbol) return nullptr;
    return dlsym(module, symbol);
}

bool FreeLibrary(ModuleHandle module) { return module && dlclose(module) == 0; }

std::string LastLoadError() { return g_last_load_error; }

}  // namespace hostapi
