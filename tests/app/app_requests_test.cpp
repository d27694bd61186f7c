// The application request queue: the posters reached through the application
// object's table, the order and ownership of what they queue, and a pass that
// empties the queue while its own callbacks and other threads post.

#include "generated/default/app/app_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/report_observer.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/title_lock.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Seen by the flow callbacks: (from, to) of every call, and per-request counts
// of the threaded run.
std::vector<std::pair<uint32_t, uint32_t>>& FlowCalls() {
    // Built on first use and shared by the callback and the tests. Nothing locks it, so RecordFlow
    // belongs in tests whose pass runs on the test's own thread.
    static std::vector<std::pair<uint32_t, uint32_t>> calls;
    return calls;
}
constexpr uint32_t kPosterThreads = 3;
constexpr uint32_t kPostsPerThread = 2000;
// One counter per request instead of a total, so that a lost request and one handled twice cannot
// cancel out.
std::atomic<uint32_t> g_handled[kPosterThreads][kPostsPerThread];

void RecordFlow(Guest& g, uint32_t from, uint32_t to, uint32_t) {
    // Logged before the post below, so the log reads in handling order. Only the pair (1, 2) posts
    // again; the (2, 3) it queues does not match, which ends the chain.
    FlowCalls().emplace_back(from, to);
    // One step posts the next, from inside the pass.
    if (from == 1 && to == 2) PostAppRequest0(g, TheTitleApp(), 2, 3);
}
TITLE_FUNCTION_SYNTHETIC(RecordFlow);

// The threaded posters send their thread number and loop index as the two flow values, so the pair
// names exactly one counter.
void CountFlow(Guest&, uint32_t thread, uint32_t sequence, uint32_t) {
    if (thread < kPosterThreads && sequence < kPostsPerThread) g_handled[thread][sequence].fetch_add(1);
}
TITLE_FUNCTION_SYNTHETIC(CountFlow);

// Fodder for the handler churn: it can sit in either handler list without touching the counts.
void IgnoreFlow(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(IgnoreFlow);

// The fixture's report recorder serves one thread: threaded runs go without.
class QuietReports {
  public:
    // SetReportObserver hands back the observer it replaces, and the destructor puts that one
    // back. An instance must therefore outlive the threads it is meant to cover.
    QuietReports() : previous_(SetReportObserver({})) {}
    ~QuietReports() { SetReportObserver(previous_); }

  private:
    ReportObserver previous_;
};

class AppRequestQueue : public test::GuestFixture {
  protected:
    AppRequestQueue() {
        // The list is static and survives from one test to the next.
        FlowCalls().clear();
        ConstructTitleApp(guest(), kTitleApp);
        // Neighbours that exist, so the passes create none.
        Store32(online_data::kOnlineManagerInstance, Alloc(sizeof(OnlineManager)));
        GetUiManager(guest());
    }
    // Runs before the base fixture is torn down, while guest memory can still be used.
    ~AppRequestQueue() override { DestroyTitleApp(guest(), kTitleApp); }

    TitleAppPtr app() { return TheTitleApp(); }
    // The queued records, head to tail, checking the links on the way.
    std::vector<GuestPtr<AppRequestRecord>> Queued() {
        // Walks the list without taking the request lock, so call it only while no other thread is
        // posting or processing. Nothing is removed.
        std::vector<GuestPtr<AppRequestRecord>> out;
        uint32_t previous = 0;
        for (uint32_t node = app()->requests.head; node != 0;) {
            GuestPtr<RequestListNode> n(node);
            // For the first node the expected value is 0, so the head may not have a predecessor.
            EXPECT_EQ(uint32_t(n->prev), previous);
            out.emplace_back(uint32_t(n->value));
            previous = node;
            node = n->next;
        }
        // An empty queue leaves previous at 0, which requires the tail to be 0 as well.
        EXPECT_EQ(uint32_t(app()->requests.tail), previous);
        return out;
    }
    static bool TailIsZero(GuestPtr<AppRequestRecord> r, size_t from) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(r.get());
        for (size_t i = from; i < sizeof(AppRequestRecord); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
};

// The slots are called out of numerical order to show that the queue follows the order of posting.
// Each kind is the slot number less one: slot 7 queues kind 6, slot 2 queues kind 1.
TEST_F(AppRequestQueue, TheTableSlotsPostTheKindsOneToNineWithTheirValues) {
    CallVirtual(guest(), kTitleApp, 1, 3u, 4u);
    // The two 64-bit values have different upper and lower halves, so a truncated or swapped
    // argument would show.
    CallVirtual(guest(), kTitleApp, 7, uint64_t(0x1122334455667788), 5u, 1u, uint64_t(0xA0000000B));
    CallVirtual(guest(), kTitleApp, 6);
    CallVirtual(guest(), kTitleApp, 8);
    CallVirtual(guest(), kTitleApp, 9, 4u);
    CallVirtual(guest(), kTitleApp, 2, 7u);

    const auto queued = Queued();
    // Stops here on a wrong size, since the checks below index up to queued[5].
    ASSERT_EQ(queued.size(), 6u);
    EXPECT_EQ(uint32_t(queued[0]->kind), 0u);
    EXPECT_EQ(uint32_t(queued[0]->first), 3u);
    EXPECT_EQ(uint32_t(queued[0]->second), 4u);
    // The kind and the two values take 4 bytes each, so everything from byte 12 on must have been
    // cleared.
    EXPECT_TRUE(TailIsZero(queued[0], 12));

    EXPECT_EQ(uint32_t(queued[1]->kind), 6u);
    EXPECT_EQ(uint64_t(queued[1]->online_id), 0x1122334455667788u);
    EXPECT_EQ(int32_t(queued[1]->count), 5);
    EXPECT_EQ(uint32_t(queued[1]->flag_word), 1u);
    EXPECT_EQ(uint64_t(queued[1]->wide_value), 0xA0000000Bu);
    EXPECT_TRUE(TailIsZero(queued[1], 48));

    // Kinds 5 and 7 carry only the kind.
    EXPECT_EQ(uint32_t(queued[2]->kind), 5u);
    EXPECT_TRUE(TailIsZero(queued[2], 4));
    EXPECT_EQ(uint32_t(queued[3]->kind), 7u);
    EXPECT_TRUE(TailIsZero(queued[3], 4));

    EXPECT_EQ(uint32_t(queued[4]->kind), 8u);
    EXPECT_EQ(int32_t(queued[4]->scene_index), 4);
    EXPECT_EQ(uint32_t(queued[5]->kind), 1u);
    EXPECT_EQ(uint32_t(queued[5]->value), 7u);
}

TEST_F(AppRequestQueue, MemberRequestsKeepTheirOwnCopyOfTheBlock) {
    const uint32_t block = Alloc(kAppRequestMemberSize);
    // Neighbouring bytes differ, so a copy shifted by one byte fails the comparison.
    for (uint32_t i = 0; i < kAppRequestMemberSize; ++i) Store8(block + i, uint8_t(i + 1));
    PostAppRequest2(guest(), app(), block);
    PostAppRequest3(guest(), app(), block);
    CallVirtual(guest(), kTitleApp, 5, block, 1u);
    // Overwrites the source after posting. A record that merely pointed at the block would now
    // read 0xEE.
    std::memset(GuestToHost(block), 0xEE, kAppRequestMemberSize);

    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        // Index 0, 1 and 2 hold kinds 2, 3 and 4; the last came through table slot 5 and is the
        // one that carries the flag.
        EXPECT_EQ(uint32_t(queued[k]->kind), k + 2);
        const uint32_t copy = queued[k]->member;
        ASSERT_NE(copy, 0u);
        EXPECT_NE(copy, block);
        for (uint32_t i = 0; i < kAppRequestMemberSize; ++i) ASSERT_EQ(Load8(copy + i), uint8_t(i + 1)) << i;
        EXPECT_EQ(queued[k]->flag, k == 2 ? 1 : 0);
    }
    EXPECT_NE(uint32_t(queued[0]->member), uint32_t(queued[1]->member)) << "one copy per request";
}

TEST_F(AppRequestQueue, RequestsFromTwoThreadsQueueInTheirPostersOrder) {
    constexpr uint32_t kPosts = 500;
    QuietReports quiet;
    std::vector<std::thread> posters;
    for (uint32_t t = 0; t < 2; ++t) {
        posters.emplace_back([&, t] {
            // Each thread that calls guest code sets up its own thread state and makes it current;
            // the Guest built from it shares the memory base with the others.
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            for (uint32_t i = 0; i < kPosts; ++i) PostAppRequest0(g, app(), t, i);
        });
    }
    // Must come before Queued(), which reads the list unlocked.
    for (std::thread& poster : posters) poster.join();

    uint32_t next[2] = {0, 0};
    for (GuestPtr<AppRequestRecord> r : Queued()) {
        const uint32_t t = r->first;
        ASSERT_LT(t, 2u);
        // The two threads may interleave freely, but each one's numbers must rise by one: (0,0)
        // (1,0) (0,1) passes, (0,1) (0,0) does not.
        EXPECT_EQ(uint32_t(r->second), next[t]++) << "thread " << t;
    }
    EXPECT_EQ(next[0], kPosts);
    EXPECT_EQ(next[1], kPosts);
}

TEST_F(AppRequestQueue, ARequestACallbackPostsIsHandledAndFreedInTheSamePass) {
    // Registered before the heap is measured, so whatever the handler entry takes is not counted
    // as a leak.
    AddAppHandler0(guest(), app(), GuestAddressOf<&RecordFlow>(), 0);
    const uint32_t before = heap().bytes_in_use();
    PostAppRequest0(guest(), app(), 1, 2);
    PostAppRequest8(guest(), app(), 9);  // no such scene
    ProcessAppRequests(guest(), app());

    // A single call to ProcessAppRequests yields both pairs, so the request posted by the callback
    // did not wait for a second pass.
    EXPECT_EQ(FlowCalls(), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {2, 3}}));
    EXPECT_EQ(uint32_t(app()->requests.head), 0u);
    EXPECT_EQ(uint32_t(app()->requests.tail), 0u);
    EXPECT_EQ(heap().bytes_in_use(), before) << "every request and node is freed";
}

TEST_F(AppRequestQueue, AnEmptyPassOnlyTakesAndGivesBackTheLock) {
    AddAppHandler0(guest(), app(), GuestAddressOf<&RecordFlow>(), 0);
    const uint32_t before = heap().bytes_in_use();
    ProcessAppRequests(guest(), app());
    EXPECT_TRUE(FlowCalls().empty());
    EXPECT_EQ(heap().bytes_in_use(), before);
    // Another thread gets the lock at once.
    bool taken = false;
    std::thread other([&] {
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        taken = Lock(g, app()->request_lock, 0);
        // Gives the lock back only if it was obtained. The plain bool is read after the join, so
        // it needs no atomic.
        if (taken) Unlock(g, app()->request_lock);
    });
    other.join();
    EXPECT_TRUE(taken);
}

// Posters on three threads, the pass on a render thread, and the main thread
// adding, removing and compacting handlers every frame: every request is
// handled exactly once.
TEST_F(AppRequestQueue, ThreadedPostersARenderPassAndHandlerChurnHandleEachRequestOnce) {
    // The counters are static, so a repeated run would otherwise start from the old counts.
    for (auto& row : g_handled)
        for (auto& count : row) count = 0;
    // In place before any thread starts and never removed, so no request can be handled before its
    // counter is listening.
    AddAppHandler0(guest(), app(), GuestAddressOf<&CountFlow>(), 0);
    QuietReports quiet;

    std::atomic<uint32_t> posters_done{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kPosterThreads; ++t) {
        threads.emplace_back([&, t] {
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            for (uint32_t i = 0; i < kPostsPerThread; ++i) PostAppRequest0(g, app(), t, i);
            // Raised after the thread's last post, so a count of kPosterThreads means that
            // everything is queued.
            posters_done.fetch_add(1);
        });
    }
    std::atomic<bool> render_done{false};
    std::thread render([&] {
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        // One more pass after the last poster, for what it queued last.
        bool last = false;
        while (!last) {
            // Read before the pass, not after it. Checked afterwards, a request posted between the
            // end of the pass and the check would stay in the queue.
            last = posters_done.load() == kPosterThreads;
            ProcessAppRequests(g, app());
        }
        render_done = true;
    });
    uint32_t frames = 0;
    // Runs at least 2000 frames even if the render thread finishes early, and keeps churning for
    // as long as it is still working.
    while (!render_done || frames < 2000) {
        AddAppHandler1(guest(), app(), GuestAddressOf<&IgnoreFlow>(), frames);
        // List 0 gains the handler on even frames and loses it on odd ones, so it changes between
        // frames, while list 1 gains and loses its handler within the same frame.
        if (frames % 2 == 0)
            AddAppHandler0(guest(), app(), GuestAddressOf<&IgnoreFlow>(), frames);
        else
            RemoveAppHandler0(guest(), app(), GuestAddressOf<&IgnoreFlow>());
        RemoveAppHandler1(guest(), app(), GuestAddressOf<&IgnoreFlow>());
        CompactAppHandlerLists(guest(), app());
        ++frames;
    }
    for (std::thread& thread : threads) thread.join();
    render.join();

    // Both kinds of thread are joined by now, so the counts are final. A count of 0 is a lost
    // request, 2 a repeated one.
    for (uint32_t t = 0; t < kPosterThreads; ++t)
        for (uint32_t i = 0; i < kPostsPerThread; ++i)
            ASSERT_EQ(g_handled[t][i].load(), 1u) << "thread " << t << " request " << i;
    EXPECT_EQ(uint32_t(app()->requests.head), 0u);
}

}  // namespace
