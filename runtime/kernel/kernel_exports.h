#pragma once
// The runtime's exports that the title's import thunks reach: one translated
// function per console export, registered under "__imp__" + the export's name
// ("__imp__NtCreateFile"). A thunk names its export and binds to it on first use.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cpu/ppc_context.h"
#include "runtime/system/interfaces.h"

namespace tern::kernel {

constexpr std::string_view kExportPrefix = "__imp__";

// Registers `function` under `name` (which carries the "__imp__" prefix). A
// later registration of the same name replaces the earlier one.
void RegisterExport(std::string_view name, PPCFunc* function);
// The export registered under `name`, or null.
PPCFunc* FindExport(std::string_view name);
// Every registered name, sorted.
std::vector<std::string> ExportNames();

// One guest import thunk: the export it names and, once bound, the function.
struct ImportThunk {
    explicit constexpr ImportThunk(const char* export_name) : name(export_name) {}
    const char* name;  // "__imp__" + console export name
    std::atomic<PPCFunc*> bound{nullptr};
    std::atomic<bool> reported_missing{false};
};

// The status an import thunk answers in r3 when its export does not exist.
constexpr Status kStatusMissingExport = 0xC0000002;  // not implemented

// Calls the export the thunk names. An unknown export is logged the first time
// and answers r3 = kStatusMissingExport every time.
void CallImport(ImportThunk& thunk, PPCContext& ctx, uint8_t* base);

struct ExportRegistrar {
    ExportRegistrar(std::string_view name, PPCFunc* function) { RegisterExport(name, function); }
};

}  // namespace tern::kernel

#define KERNEL_EXPORT_CONCAT_INNER(a, b) a##b
#define KERNEL_EXPORT_CONCAT(a, b) KERNEL_EXPORT_CONCAT_INNER(a, b)

// Registers a translated-signature host function as the export `console_name`.
#define KERNEL_EXPORT(console_name, fn)                                                              \
    static const ::tern::kernel::ExportRegistrar KERNEL_EXPORT_CONCAT(kernel_export_, __COUNTER__) { \
        "__imp__" #console_name, fn                                                                  \
    }
