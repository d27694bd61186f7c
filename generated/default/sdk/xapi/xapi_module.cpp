/*
 * Forwards module loading, export lookup and unloading to a replaceable ModuleLoader and turns its
 * zero answers into status codes. With no loader set, all three calls fail.
 */
#include "generated/default/sdk/xapi/xapi_module.h"

#include <mutex>

#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {
std::mutex g_module_mutex;
// Returns a reference to the shared pointer itself, so callers must hold g_module_mutex while they
// use it.
std::shared_ptr<ModuleLoader>& Loader() {
    static std::shared_ptr<ModuleLoader> loader;
    return loader;
}
// The returned copy keeps the loader alive if SetModuleLoader replaces it during a call, and the
// mutex is free while the loader runs.
std::shared_ptr<ModuleLoader> CurrentLoader() {
    std::lock_guard lock(g_module_mutex);
    return Loader();
}
}  // namespace

void SetModuleLoader(std::shared_ptr<ModuleLoader> loader) {
    std::lock_guard lock(g_module_mutex);
    Loader() = std::move(loader);
}

uint32_t XexLoadImage(uint32_t name, uint32_t, uint32_t, uint32_t handle_out) {
    uint32_t handle = 0;
    auto loader = CurrentLoader();
    if (loader && name) handle = loader->Load(std::string(reinterpret_cast<const char*>(GuestToHost(name))));
    // Written on failure too, as 0.
    if (handle_out) Store32(handle_out, handle);
    return handle ? kStatusSuccess : kStatusObjectNameNotFound;
}

uint32_t XexGetProcedureAddress(uint32_t module, uint32_t ordinal, uint32_t address_out) {
    uint32_t address = 0;
    auto loader = CurrentLoader();
    if (loader && module) address = loader->Export(module, ordinal);
    if (address_out) Store32(address_out, address);
    return address ? kStatusSuccess : kStatusProcedureNotFound;
}

uint32_t XexUnloadImage(uint32_t module) {
    auto loader = CurrentLoader();
    if (!loader || !module) return kStatusInvalidHandle;
    loader->Unload(module);
    return kStatusSuccess;
}

}  // namespace title::xapi
