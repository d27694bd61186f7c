// The UI frame hook object: its registration, the roots its render method
// draws, the render thread's hook call, and that destruction neither races
// that call nor clears a newer object's registration.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "generated/default/gfx/graphics_device.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/ui_frame_hook_object.h"
#include "generated/default/ui/ui_scene_files.h"
#include "runtime/cpu/function_table.h"
#include "tests/render/render_object_fixture.h"
#include "tests/support/function_patch.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;

std::vector<uint32_t> g_hook_roots;
std::vector<uint32_t> g_hook_calls;
std::atomic<bool> g_hook_entered{false};
std::atomic<bool> g_hook_release{true};
std::atomic<bool> g_hook_returned{false};

void HookTestRenderUiFrame(Guest&, uint32_t root) { g_hook_roots.push_back(root); }
TITLE_FUNCTION_SYNTHETIC(HookTestRenderUiFrame);

// Notes the object, then spins until the test releases it. The entered flag is set before the wait
// and the returned flag after it, so a test can tell a call in progress from a finished one.
void HookTestFrameRoutine(Guest&, uint32_t object) {
    g_hook_calls.push_back(object);
    g_hook_entered = true;
    while (!g_hook_release) std::this_thread::yield();
    g_hook_returned = true;
}
TITLE_FUNCTION_SYNTHETIC(HookTestFrameRoutine);

class UiFrameHook : public test::RenderObjectFixture {
  protected:
    // Resets the globals first, since they outlive each test, then routes both guest entries to
    // the recording functions. Release starts as true, so a hook call runs straight through unless
    // a test holds it.
    UiFrameHook() {
        g_hook_roots.clear();
        g_hook_calls.clear();
        g_hook_entered = false;
        g_hook_release = true;
        g_hook_returned = false;
        // The previous function is kept, because the override would otherwise stay in force for
        // later tests; the destructor puts it back.
        replaced_ = tern::runtime::OverrideFunction(GuestAddressOf<&RenderUiFrame>(),
                                                    &TranslatedEntry<&HookTestRenderUiFrame>);
        test::PatchFunction(base(), kUpdateUiFrameHookEntry, &TranslatedEntry<&HookTestFrameRoutine>);
    }
    ~UiFrameHook() override { tern::runtime::OverrideFunction(GuestAddressOf<&RenderUiFrame>(), replaced_); }

    // The caller must pass the object to Destroy, as the fixture keeps no list of what it made.
    RenderObjectPtr Make() {
        RenderObjectPtr object(Alloc(sizeof(RenderObject)));
        ConstructUiFrameHookObject(guest(), object);
        return object;
    }
    void Destroy(RenderObjectPtr object) { DestroyUiFrameHookObject(guest(), object); }

    PPCFunc* replaced_ = nullptr;
};

TEST_F(UiFrameHook, ConstructionRegistersAndTheRenderThreadCallsItsHookOncePerFrame) {
    RunRenderFrameHook(guest());
    EXPECT_TRUE(g_hook_calls.empty()) << "nothing registered, no call";
    RenderObjectPtr object = Make();
    EXPECT_EQ(RegisteredFrameHook(), object);
    RunRenderFrameHook(guest());
    RunRenderFrameHook(guest());
    EXPECT_EQ(g_hook_calls, (std::vector<uint32_t>{object.address(), object.address()}));
    Destroy(object);
    EXPECT_FALSE(RegisteredFrameHook());
    RunRenderFrameHook(guest());
    // Still two calls: the frame after destruction found nothing registered.
    EXPECT_EQ(g_hook_calls.size(), 2u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(UiFrameHook, LayerSevenDrawsRootsZeroTwoThreeInOrder) {
    RenderObjectPtr object = Make();
    AttachToLayer(guest(), manager, object, 7);
    DrawRenderLayer(guest(), manager, 7, 0);
    EXPECT_EQ(g_hook_roots, (std::vector<uint32_t>{0, 2, 3}));
    // The layer must let go of the object before it is destroyed.
    DetachFromLayer(guest(), manager, object);
    Destroy(object);
}

TEST_F(UiFrameHook, DestroyingAReplacedObjectKeepsTheNewerRegistration) {
    RenderObjectPtr first = Make();
    RenderObjectPtr second = Make();
    EXPECT_EQ(ReportCount(), 1u) << "a second registration is reported";
    EXPECT_EQ(RegisteredFrameHook(), second);
    // The first object is no longer the registered one, so its destruction reports the mismatch
    // and leaves the second in place. The report count goes from 1 to 2, and the orderly
    // destruction of the second adds none.
    Destroy(first);
    EXPECT_EQ(RegisteredFrameHook(), second);
    EXPECT_EQ(ReportCount(), 2u);
    Destroy(second);
    EXPECT_FALSE(RegisteredFrameHook());
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(UiFrameHook, DestructionWaitsForAHookCallInProgress) {
    RenderObjectPtr object = Make();
    GfxReleaseDevice(guest());  // the render thread takes the graphics lock around its call
    // Must be cleared before the thread starts, or the hook could run through before the
    // destruction begins.
    g_hook_release = false;
    std::thread render = GuestThread([](Guest& g) { RunRenderFrameHook(g); });
    EXPECT_TRUE(test::WaitUntil([] { return g_hook_entered.load(); }, std::chrono::seconds(20)));
    // The hook goes on only once the destruction waits for it.
    test::BlockingPoint destroying;
    std::thread releaser([&] {
        // Holds the hook until the main thread is blocked after Reach, which puts the destruction
        // in the middle of the call.
        EXPECT_TRUE(destroying.WaitBlocked());
        g_hook_release = true;
    });
    destroying.Reach();
    Destroy(object);
    // The flag is set only after the hook is released, so seeing it here shows that Destroy did
    // not return early.
    EXPECT_TRUE(g_hook_returned) << "the object went while its hook ran";
    EXPECT_FALSE(RegisteredFrameHook());
    releaser.join();
    render.join();
}

}  // namespace
