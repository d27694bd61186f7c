#pragma once
// The title's classes as the UI framework knows them: the 38 registrations in
// their fixed order (MenuScene21 under four names, the custom element class
// last), and their removal again.

#include <array>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kSceneClassRecordCount = 38;

struct SceneClassRecord {
    uint32_t name;  // wide texts
    uint32_t base;
    uint32_t create;  // guest entries
    uint32_t destroy;
    uint32_t size;  // what create allocates
    bool properties;
};

// The records in registration order.
const std::array<SceneClassRecord, kSceneClassRecordCount>& SceneClassRecords();

// Builds the record of registration `order` (0 to 37) and hands it to the
// framework through UiRegisterClassEntry: 0, or the framework's negative code.
uint32_t RegisterSceneClass(Guest& g, uint32_t order);
// The guest entry each registration reaches the framework through.
uint32_t UiRegisterClassEntry(Guest& g, uint32_t record, uint32_t out_class);

// Every registration in order, whatever the earlier ones gave (each failure is
// logged by class name); the last one's result.
uint32_t RegisterAllSceneClasses(Guest& g);

}  // namespace title
