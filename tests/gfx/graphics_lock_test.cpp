/*
 * Checks the graphics device's life from creation through first initialisation and locking to
 * destruction. The first InitGraphicsDeviceState uploads the default shader constants in a fixed
 * order, while a later one only updates the display fields. GfxAcquireDevice and GfxReleaseDevice
 * guard the device with a critical section and also record the calling thread as owner of the
 * platform device. Misuse, such as a nested acquire or a second destroy, shows up as a report, so
 * many tests end on the report count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/users/title_lock.h"
#include "tests/gfx/gfx_device_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;

class DeviceState : public test::GfxDeviceFixture {};

// The fixture creates the device but does not call InitGraphicsDeviceState, so these values come
// from creation alone.
TEST_F(DeviceState, ConstructionSetsTheTableValues) {
    ASSERT_TRUE(device_);
    EXPECT_EQ(uint32_t(device_->frameStamp), 64u);
    EXPECT_EQ(float(device_->clearColor[0]), 1.0f);
    EXPECT_EQ(float(device_->clearColor[1]), 0.0f);
    EXPECT_EQ(float(device_->modulateColor[3]), 1.0f);
    EXPECT_EQ(device_->leftHanded, 1);
    EXPECT_EQ(device_->wideScreen, 1);
    EXPECT_EQ(int32_t(device_->slotKeys[31]), -1);
    EXPECT_EQ(float(device_->defaultView.m[15]), 1.0f);
    EXPECT_NE(uint32_t(device_->lock), 0u);
    EXPECT_NE(Load32(gfx_data::kFrameResourceLock), 0u) << "made with the device";
}

TEST_F(DeviceState, FirstInitialisationUploadsTheDefaultsInOrder) {
    recorder().ClearLog();
    InitGraphicsDeviceState(guest(), 1280, 720, 1);
    const auto uploads = Uploads();
    struct Step {
        bool pixel;
        uint32_t start, count;
    };
    // Each row gives the shader kind, the first constant register and the number of registers. The
    // order is part of the check, and the indices used further down refer to these rows.
    const Step steps[] = {{true, 1, 1},   {false, 120, 4}, {false, 49, 1}, {false, 50, 1}, {false, 51, 1},
                          {false, 52, 1}, {false, 48, 1},  {true, 30, 1},  {false, 12, 1}, {false, 16, 4},
                          {false, 69, 1}, {false, 70, 5},  {true, 42, 5},  {true, 49, 5}};
    // An assertion rather than an expectation, because the code below indexes both lists and must
    // not run past a shorter one.
    ASSERT_EQ(uploads.size(), std::size(steps));
    for (size_t i = 0; i < uploads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uploads[i].op == pgl::Op::kSetPixelShaderConstants, steps[i].pixel);
        EXPECT_EQ(uploads[i].args[0], steps[i].start);
        EXPECT_EQ(uploads[i].args[1], steps[i].count);
    }
    // Taps m / 640 and m / 360 for m = 0, 1, 2, 3, 4.
    const auto& taps = uploads[11].floats;
    // 640 and 360 are half of 1280 and 720. Component 0 holds the horizontal offset and component
    // 3 the vertical one, so m = 2 gives 2 / 640 = 0.003125 in component 0.
    const float m[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(taps[4 * i], m[i] * (1.0f / 640.0f));
        EXPECT_EQ(taps[4 * i + 3], m[i] * (1.0f / 360.0f));
    }
    // The pixel shader gets the same taps as the vertex shader.
    EXPECT_EQ(uploads[12].floats, taps);
    // Gaussian weights: exp(-i^2 / (2 s)) / sqrt(2 pi s), s = sigma^2.
    const float s = 1.5f * 1.5f;
    // With s = 2.25 this is about 0.266, the weight of the centre tap. The next tap gets exp(-1 /
    // 4.5) times that, about 0.213.
    const float n = 1.0f / std::sqrt(6.2831855f * s);
    for (int i = 0; i < 5; ++i) {
        const float numerator = i == 0 ? 0.0f : -float(i * i);
        // The comparison is exact, so the rounding steps matter: the exponential is taken in
        // double, narrowed to float, and only then scaled.
        const float w = float(std::exp(double(numerator / (2.0f * s)))) * n;
        EXPECT_EQ(uploads[13].floats[4 * i], w);
        EXPECT_EQ(uploads[13].floats[4 * i + 3], 1.0f);
    }
    EXPECT_EQ(uploads[10].floats[0], 0.5f / 1280.0f);
    EXPECT_EQ(uploads[2].floats[3], -1.0f);

    recorder().ClearLog();
    // The second call changes size and aspect but uploads nothing, since the defaults went up with
    // the first.
    InitGraphicsDeviceState(guest(), 640, 480, 0);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(int32_t(device_->displayWidth), 640);
    EXPECT_EQ(int32_t(device_->displayHeight), 480);
    EXPECT_EQ(device_->wideScreen, 0);
    EXPECT_EQ(GraphicsLockHeld(), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(DeviceState, TheLockSerialisesThreadsAndMovesPlatformOwnership) {
    const uint32_t platform = ThePlatformDevice();
    GfxAcquireDevice(guest());
    const uint32_t me = pgl::CurrentGuestThread(guest());
    EXPECT_EQ(uint32_t(GuestPtr<pgl::DeviceBlock>(platform)->owner), me);

    std::atomic<int> stage{0};
    uint32_t other_id = 0;
    test::BlockingPoint acquiring;
    // The second thread needs a guest thread state and context of its own, because ownership is
    // recorded per guest thread.
    std::thread other([&] {
        tern::kernel::GuestThreadState state(memory());
        Guest g{state.context(), base()};
        other_id = pgl::CurrentGuestThread(g);
        stage = 1;
        acquiring.Reach();
        GfxAcquireDevice(g);
        stage = 2;
        EXPECT_EQ(uint32_t(GuestPtr<pgl::DeviceBlock>(platform)->owner), other_id);
        GfxReleaseDevice(g);
    });
    // The other thread must be seen waiting before the lock is released. Otherwise stage 1 could
    // simply mean that it had not tried yet.
    EXPECT_TRUE(acquiring.WaitBlocked());
    EXPECT_EQ(stage.load(), 1) << "blocked while the first thread holds the lock";
    GfxReleaseDevice(guest());
    // Joining comes before stage is read again, and it also keeps the captured locals alive until
    // the thread has finished.
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_EQ(uint32_t(GuestPtr<pgl::DeviceBlock>(platform)->owner), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(DeviceState, ANestedAcquireKeepsTheOuterHold) {
    const uint32_t platform = ThePlatformDevice();
    GfxAcquireDevice(guest());
    // The nested acquire is reported but still counts as a hold, so two releases are needed before
    // the lock is free.
    GfxAcquireDevice(guest());
    EXPECT_EQ(ReportCount(), 1u);
    GfxReleaseDevice(guest());
    EXPECT_EQ(GraphicsLockHeld(), 1);
    EXPECT_NE(uint32_t(GuestPtr<pgl::DeviceBlock>(platform)->owner), 0u);
    // Starts as true, so the false checked below can only come from the attempt. It is made on
    // another thread because a critical section lets its owner enter again.
    bool taken = true;
    std::thread([&] {
        tern::kernel::GuestThreadState state(memory());
        Guest g{state.context(), base()};
        taken = Lock(g, device_->lock, 0);
    }).join();
    EXPECT_FALSE(taken) << "the critical section is still held";
    GfxReleaseDevice(guest());
    EXPECT_EQ(GraphicsLockHeld(), 0);
    GfxReleaseDevice(guest());
    EXPECT_EQ(ReportCount(), 2u) << "a release without the lock is reported";
}

TEST_F(DeviceState, DestroyingWithALiveBufferReportsAndFrees) {
    // Only the count is raised; no buffer is created. Destruction reports it and still goes
    // through.
    device_->vertexBufferCount = 1;
    DestroyGraphicsDevice(guest());
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_FALSE(TheGraphicsDevice());
    EXPECT_EQ(Load32(gfx_data::kFrameResourceLock), 0u);
    // The fixture's destructor looks for a live device first, so it adds no further destroy after
    // this one.
    DestroyGraphicsDevice(guest());
    EXPECT_EQ(ReportCount(), 2u) << "destroying twice is reported";
}

}  // namespace
