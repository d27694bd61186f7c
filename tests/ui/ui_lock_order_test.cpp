// The graphics lock comes before the front-end lock on every thread. A
// render-style frame (graphics lock, then the UI frame) tries to start while a
// scene load under the front-end lock is about to upload one of its images
// (which takes the graphics lock): both must finish.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/ui/ui_test_fixture.h"

namespace {

using namespace title;

class UiLockOrder : public test::UiSystemFixture {
  protected:
    // Runs `body` on a new host thread with a guest thread of its own.
    std::future<void> Start(std::function<void(Guest&)> body) {
        return std::async(std::launch::async, [this, body] {
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            body(g);
        });
    }
};

TEST_F(UiLockOrder, AFrameStartingDuringASceneLoadsImageUploadDoesNotDeadlock) {
    ASSERT_EQ(InitUiSystem(guest()), 0u);
    WriteGameFile("ui/pictures.scn",
                  "TestScene s rect=0,0,10,10\n  Image pic rect=0,0,4,4 image=\"pic.png\"\n");
    const uint32_t name = GuestWideText(u"pictures.scn");
    const uint32_t out = Alloc(4);

    std::mutex m;
    std::condition_variable changed;
    bool uploading = false;
    bool frame_has_graphics_lock = false;
    // The load, about to upload, gives the frame a chance to take the graphics
    // lock first. The frame can only do so when the load does not already hold it.
    BeforeUpload() = [&] {
        std::unique_lock hold(m);
        uploading = true;
        changed.notify_all();
        changed.wait_for(hold, std::chrono::milliseconds(300), [&] { return frame_has_graphics_lock; });
    };
    auto load = Start([&](Guest& g) { BuildResourcePathAndOpen(g, name, out, 0); });
    auto frame = Start([&](Guest& g) {
        {
            std::unique_lock hold(m);
            changed.wait(hold, [&] { return uploading; });
        }
        GfxAcquireDevice(g);
        {
            std::lock_guard hold(m);
            frame_has_graphics_lock = true;
            changed.notify_all();
        }
        RenderUiFrame(g, 0);
        GfxReleaseDevice(g);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (load.wait_until(deadline) != std::future_status::ready ||
        frame.wait_until(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "the frame and the scene load wait for each other's lock";
        std::_Exit(1);  // the stuck threads cannot be joined
    }
    EXPECT_NE(Load32(out), 0u);
    EXPECT_EQ(ResourceUsedCount(), 1u) << "the scene's image became a texture";
    EXPECT_FALSE(LockTakenTwice());
    for (const auto& report : reports())
        EXPECT_EQ(report.text.find("graphics device fault"), std::string::npos)
            << "no thread took the graphics lock it already held: " << report.text;
}

}  // namespace
