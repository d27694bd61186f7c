/*
 * The UI system is started, used and shut down while the tests watch its layers, its locale and
 * its front-end lock. Lock behaviour is read from the fixture's log of takes and give-backs, and
 * one test adds a real second thread to compete for the lock. Two guest callbacks count layer
 * creations and shutdown calls in globals that the constructor resets. What must differ from the
 * default, such as the layer class or the language file, is put in place before InitUiSystem().
 */
#include "generated/default/ui/ui_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system_data.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/ui/ui_test_fixture.h"

namespace {

using namespace title;

// The counters are globals because guest callbacks are plain functions with no test object to
// reach.
std::atomic<int> g_layer_creates{0};
std::atomic<int> g_shutdown_callbacks{0};

// Creation of the third layer fails.
uint32_t CreateFailingThird(Guest&, uint32_t, uint32_t out) {
    Store32(out, 0);
    // The count is raised before the comparison: calls 1 and 2 return 0 and call 3 returns the
    // error.
    return ++g_layer_creates == 3 ? 0x8007000Eu : 0u;
}
TITLE_FUNCTION_SYNTHETIC(CreateFailingThird);

void CountShutdownCallback(Guest&) { ++g_shutdown_callbacks; }
TITLE_FUNCTION_SYNTHETIC(CountShutdownCallback);

class UiSystem : public test::UiSystemFixture {
  protected:
    UiSystem() {
        g_layer_creates = 0;
        g_shutdown_callbacks = 0;
    }
    // Counts takes only; the give-backs in the same log are skipped.
    size_t TakesBy(std::thread::id thread) {
        size_t n = 0;
        for (const auto& e : LockEvents()) n += e.thread == thread && e.take ? 1 : 0;
        return n;
    }
};

TEST_F(UiSystem, NestedGuardsLockOnceAndAnotherThreadWaitsForTheOuterRelease) {
    ASSERT_EQ(InitUiSystem(guest()), 0u);
    const auto main_thread = std::this_thread::get_id();
    std::atomic<bool> arrived{false};
    std::thread other;
    {
        // The inner block sets the life of the outer guard, whose destructor gives the lock back
        // at the closing brace.
        ScopedFrontEndLock outer(guest());
        ASSERT_TRUE(outer.held());
        ResetUiLayer(guest(), 0);  // a guarded call inside the guard
        EXPECT_NE(UiLayerEntry(0), 0u);
        EXPECT_EQ(Load8(FrontEndLockHeldByte(guest())), 1u) << "the inner release keeps the lock";
        // A new thread has no guest state, so it makes its own and sets it current before calling
        // title code. Its ResetUiLayer() needs the lock that this thread still holds.
        other = std::thread([&] {
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            arrived = true;
            arrived.notify_one();
            ResetUiLayer(g, 2);
        });
        // This waits until the thread is running, not until it is blocked. The checks hold either
        // way, since the lock cannot be taken before the guard ends.
        arrived.wait(false);
    }
    // The join comes before the log is read, so that the other thread's take and give-back are
    // both in it.
    other.join();
    EXPECT_FALSE(LockTakenTwice());
    EXPECT_EQ(Load8(FrontEndLockHeldByte(guest())), 0u);
    // Events 0 and 1 belong to start-up, 2 and 3 to the outer guard, 4 and 5 to the other thread.
    // The nested reset adds none.
    const auto events = LockEvents();
    // Start-up, then the outer guard: each one take and one give-back by this thread.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(TakesBy(main_thread), 2u);
    EXPECT_TRUE(events[2].take && events[2].thread == main_thread);
    EXPECT_TRUE(!events[3].take && events[3].thread == main_thread);
    EXPECT_TRUE(events[4].take && events[4].thread != main_thread)
        << "the other thread got in after the release";
}

TEST_F(UiSystem, AFailedThirdLayerLeavesTheSystemStoppedAndShutdownDoesNothing) {
    // The class must be registered and named before start-up, which creates the layers from that
    // name.
    RegisterClass(u"FailingLayer", u"Layer", 0, GuestAddressOf<&CreateFailingThird>());
    SetLayerClassName(u"FailingLayer");
    EXPECT_EQ(InitUiSystem(guest()), 0x8007000Eu);
    EXPECT_NE(UiLayerEntry(0), 0u);
    EXPECT_NE(UiLayerEntry(1), 0u);
    EXPECT_EQ(UiLayerEntry(2), 0u);
    EXPECT_EQ(UiLayerEntry(3), 0u);
    EXPECT_EQ(IsUiSystemInitialised(guest()), 0u);
    // The handle is kept so that the layer can still be looked up after the shutdown call.
    const uint32_t first = UiLayerEntry(0);
    // The system never became initialised, so shutdown returns without calling the callback, and
    // both the layers and the lock remain.
    ShutdownUiSystem(guest(), GuestAddressOf<&CountShutdownCallback>());
    EXPECT_EQ(g_shutdown_callbacks.load(), 0);
    EXPECT_TRUE(xui::GetElementState(first).exists) << "the layers created stay";
    EXPECT_NE(Load32(ui_data::kFrontEndLock), 0u);
}

TEST_F(UiSystem, LanguagesOutsideOneToFiveSelectTheSixthLocale) {
    const struct {
        const char* override_text;  // the language file's text; null: none
        const char* locale;
    } cases[] = {
        {nullptr, "en-US"},      // language 0
        {"dutch", "en-US"},      // 6
        {"chinese-s", "en-US"},  // 11
        {"japanese", "ja-JP"},   // 1
        {"italian", "it-IT"},    // 5
    };
    for (const auto& c : cases) {
        // The file of the previous case would otherwise still be read in a case that has none.
        // Removing a file that does not exist is no error here.
        std::filesystem::remove(dir_ / "game" / "language.txt");
        if (c.override_text) WriteGameFile("language.txt", c.override_text);
        ASSERT_EQ(InitUiSystem(guest()), 0u);
        EXPECT_EQ(xui::CurrentLocale(), c.locale) << (c.override_text ? c.override_text : "none");
    }
}

TEST_F(UiSystem, ShutdownEndsTheFrameworkAndLaterGuardedCallsDoNothing) {
    ASSERT_EQ(InitUiSystem(guest()), 0u);
    EXPECT_EQ(IsUiSystemInitialised(guest()), 1u);
    ShutdownUiSystem(guest(), GuestAddressOf<&CountShutdownCallback>());
    EXPECT_EQ(g_shutdown_callbacks.load(), 1);
    EXPECT_EQ(IsUiSystemInitialised(guest()), 1u) << "the byte is never cleared";
    // The log length is taken after the shutdown, so an equal length later means that none of the
    // three calls touched the lock. They are refused even though the initialised byte still reads
    // 1.
    const size_t events = LockEvents().size();
    ResetUiLayer(guest(), 0);
    EXPECT_EQ(ShowSceneInLayer(guest(), 0, 0, 0), 0x80004005u);
    EXPECT_EQ(LoadUiSkin(guest(), GuestWideText(u"game:\\skin.txt")), 0x80004005u);
    EXPECT_EQ(LockEvents().size(), events) << "no lock taken after the shutdown";
    EXPECT_EQ(xui::ElementCount(), 0u);
    EXPECT_EQ(Load8(FrontEndLockHeldByte(guest())), 0u);
}

TEST_F(UiSystem, LayerOperations) {
    ASSERT_EQ(InitUiSystem(guest()), 0u);
    ClearReports();
    // Reset on an empty entry creates without destroying anything.
    Store32(ui_data::kUiLayerTable + 8, 0);
    // Zeroing the entry only forgets the old layer and does not destroy it. It is still in this
    // count, so the reset must add exactly one.
    const size_t before = xui::ElementCount();
    ResetUiLayer(guest(), 2);
    EXPECT_NE(UiLayerEntry(2), 0u);
    EXPECT_EQ(xui::ElementCount(), before + 1);
    // Reset on a full entry replaces the layer.
    const uint32_t old = UiLayerEntry(2);
    // One layer is destroyed and one created, so the total stays at before + 1 while the old
    // handle stops existing.
    ResetUiLayer(guest(), 2);
    EXPECT_FALSE(xui::GetElementState(old).exists);
    EXPECT_EQ(xui::ElementCount(), before + 1);
    // Showing no scene still attaches, and returns the framework's refusal.
    EXPECT_EQ(ShowSceneInLayer(guest(), 0, 1, 0), xui::kUiInvalidArgument);
    // Notifying an empty entry does nothing.
    Store32(ui_data::kUiLayerTable + 12, 0);
    // The last argument picks layer 3, the entry just emptied at offset 12.
    NotifyUiLayer(guest(), 0, 1, 3);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
