/*
 * Checks how AchievementManager delivers events: several callbacks may be registered at once, each
 * hears events until its own id is unregistered, and a callback may remove itself while it is
 * being called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/kernel/kernel_state.h"

namespace {

using tern::system::AchievementEvent;
using tern::system::AchievementManager;

TEST(AchievementManager, CallbacksReceiveEventsUntilUnregistered) {
    AchievementManager manager;
    std::vector<uint32_t> first, second;
    uint64_t a = manager.RegisterNotificationCallback(
        [&](const AchievementEvent& e) { first.push_back(e.achievement_id); });
    uint64_t b = manager.RegisterNotificationCallback(
        [&](const AchievementEvent& e) { second.push_back(e.achievement_id); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);

    manager.Notify({0x4B4C0001, 3, "First basket"});
    EXPECT_TRUE(manager.UnregisterCallback(a));
    // The id is already gone, so a second removal reports false.
    EXPECT_FALSE(manager.UnregisterCallback(a));
    manager.Notify({0x4B4C0001, 4, "Second basket"});
    EXPECT_EQ(first, (std::vector<uint32_t>{3}));
    EXPECT_EQ(second, (std::vector<uint32_t>{3, 4}));
}

TEST(AchievementManager, ACallbackMayUnregisterItself) {
    AchievementManager manager;
    int calls = 0;
    uint64_t id = 0;
    // The lambda holds id by reference because the value is assigned only after registration
    // returns; a copy would still be 0 when the callback runs.
    id = manager.RegisterNotificationCallback([&](const AchievementEvent&) {
        ++calls;
        manager.UnregisterCallback(id);
    });
    manager.Notify({});
    manager.Notify({});
    EXPECT_EQ(calls, 1);
}

}  // namespace
