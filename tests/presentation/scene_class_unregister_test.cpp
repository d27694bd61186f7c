// Unregistering the scene classes removes each registered name, in table order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/scenes/scene_class_registry.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;

class SceneClassUnregister : public test::XuiFixture {};

// Every table name is registered first, so a missing or misplaced removal shows up as a difference
// between the two logs.
TEST_F(SceneClassUnregister, EveryTableNameIsUnregisteredInOrder) {
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < kSceneClassRecordCount; ++i) {
        auto record = New<xui::UiClassRecord>();
        record->class_name = SceneClassRecords()[i].name;
        record->base_name = GuestWideText(u"Scene");
        ASSERT_EQ(xui::UiRegisterClass(record.address(), Alloc(4)), 0u) << i;
        std::string narrow;
        // Each UTF-16 unit is cut to one byte, which keeps the text intact only while the class
        // names are plain ASCII.
        for (char16_t c : tern::memory::ReadGuestWide(SceneClassRecords()[i].name)) narrow += char(c);
        expected.push_back("unregister " + narrow);
    }
    // Drops whatever was logged during registration, so the comparison sees only what the
    // unregister call adds.
    xui::ClearLogs();
    UnregisterSceneClasses(guest());
    EXPECT_EQ(xui::RegistrationLog(), expected);
    // Nothing is left to remove a second time.
    xui::ClearLogs();
    // The names are already gone, so a repeated call must pass over them without logging a
    // removal.
    UnregisterSceneClasses(guest());
    EXPECT_TRUE(xui::RegistrationLog().empty());
}

}  // namespace
