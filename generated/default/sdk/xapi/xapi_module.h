#pragma once
// Loading of optional system modules and lookup of their exports by ordinal.
// No module is ever present on the host: every load fails unless a loader is
// set (tests set one that answers with a module and its exports).

#include <cstdint>
#include <memory>
#include <string>

namespace title::xapi {

constexpr uint32_t kStatusSuccess = 0;
constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
constexpr uint32_t kStatusProcedureNotFound = 0xC000007A;
constexpr uint32_t kStatusInvalidHandle = 0xC0000008;

class ModuleLoader {
  public:
    virtual ~ModuleLoader() = default;
    // A nonzero handle for the loaded module, 0 when it cannot be loaded.
    virtual uint32_t Load(const std::string& name) = 0;
    // The guest address of the export, 0 when the module lacks it.
    virtual uint32_t Export(uint32_t module, uint32_t ordinal) = 0;
    virtual void Unload(uint32_t module) = 0;
};

// Null: back to no module at all.
void SetModuleLoader(std::shared_ptr<ModuleLoader> loader);

// `name` is a guest text; the handle (0 on failure) goes to the word at `handle_out`.
uint32_t XexLoadImage(uint32_t name, uint32_t flags, uint32_t min_version, uint32_t handle_out);
// The export's address (0 on failure) goes to the word at `address_out`.
uint32_t XexGetProcedureAddress(uint32_t module, uint32_t ordinal, uint32_t address_out);
uint32_t XexUnloadImage(uint32_t module);

}  // namespace title::xapi
