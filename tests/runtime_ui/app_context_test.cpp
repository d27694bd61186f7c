// The UI thread's loop: work posted from other threads runs on it, and a quit
// ends the loop with its exit code.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/ui/sdl_windowed_app_context.h"

namespace {

// The thread running each test acts as the UI thread: it initializes a context, queues functions
// on it and then drains them, through the message loop or by hand. The tests pin down where and in
// what order those functions run, and that the quit's code comes out of RunMainMessageLoop.
TEST(SDLWindowedAppContext, CallInUIThreadFromAnotherThreadRunsOnTheUIThread) {
    tern::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    std::thread::id ran_on;
    std::thread worker([&] {
        context.CallInUIThread([&] {
            ran_on = std::this_thread::get_id();
            // Quitting inside the posted function means the loop cannot return before ran_on is
            // set.
            context.QuitFromUIThread(7);
        });
    });
    int exit_code = context.RunMainMessageLoop();
    worker.join();
    EXPECT_EQ(exit_code, 7);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_EQ(context.ui_thread_id(), std::this_thread::get_id());
}

TEST(SDLWindowedAppContext, QuitPostedFromAWaiterThreadEndsTheLoop) {
    tern::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    // Atomic because the waiter polls it while the UI thread writes it.
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        while (!started) std::this_thread::yield();
        context.CallInUIThread([&] { context.QuitFromUIThread(); });
    });
    // Deferred, so started turns true only once the loop drains its queue, and the waiter's quit
    // reaches a loop already running.
    context.CallInUIThreadDeferred([&] { started = true; });
    EXPECT_EQ(context.RunMainMessageLoop(), 0);
    waiter.join();
}

TEST(SDLWindowedAppContext, OnTheUIThreadCallRunsAtOnceAndDeferredRunsLater) {
    tern::ui::SDLWindowedAppContext context;
    ASSERT_TRUE(context.Initialize());
    std::vector<int> order;
    // Queued first but expected second: 2 stays in the queue while 1 runs inside its own call.
    EXPECT_TRUE(context.CallInUIThreadDeferred([&] { order.push_back(2); }));
    EXPECT_TRUE(context.CallInUIThread([&] { order.push_back(1); }));
    EXPECT_EQ(order, (std::vector<int>{1}));
    // A function queued while the queue runs still runs in the same drain.
    context.CallInUIThreadDeferred([&] { context.CallInUIThreadDeferred([&] { order.push_back(3); }); });
    context.ExecutePendingFunctionsFromUIThread();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(context.CallInUIThread({}));
}

TEST(SDLWindowedAppContext, FunctionsQueuedBeforeInitializeRunInTheFirstPass) {
    tern::ui::SDLWindowedAppContext context;
    bool ran = false;
    // Joined before Initialize, so the function is surely queued by then; the call must return
    // without waiting for it to run, or the join would hang.
    std::thread([&] { context.CallInUIThread([&] { ran = true; }); }).join();
    ASSERT_TRUE(context.Initialize());
    context.CallInUIThreadDeferred([&] { context.QuitFromUIThread(3); });
    EXPECT_EQ(context.RunMainMessageLoop(), 3);
    EXPECT_TRUE(ran);
}

}  // namespace
