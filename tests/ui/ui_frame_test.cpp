// The UI frame step: keystroke routing between the framework and the
// front-end callbacks, the redirect bytes, the timer step and the callback
// list's life (re-activation, purge, release, a record that cannot be made).

#include "generated/default/ui/ui_frame.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_pads.h"
#include "generated/default/ui/ui_system.h"
#include "runtime/input/input_system.h"
#include "runtime/memory/guest_heap.h"
#include "tests/ui/ui_test_fixture.h"

namespace {

using namespace title;
using namespace tern::input;

// What the front-end callbacks were called with: "<callback> <value> <key> <user>".
std::vector<std::string> g_frame_callback_calls;

// All the callbacks log into one list, so a test can check the order of calls across callbacks as
// well as their arguments. Value 7 with key 65 from user 2 is noted by A as "A 7 65 2".
void NoteFrameCallback(const char* name, uint32_t keystroke, uint32_t value) {
    GuestPtr<xui::UiKeystroke> k(keystroke);
    g_frame_callback_calls.push_back(std::string(name) + " " + std::to_string(value) + " " +
                                     std::to_string(uint32_t(k->virtual_key)) + " " +
                                     std::to_string(uint32_t(k->user)));
}
void FrameCallbackA(Guest&, uint32_t keystroke, uint32_t value) { NoteFrameCallback("A", keystroke, value); }
TITLE_FUNCTION_SYNTHETIC(FrameCallbackA);
void FrameCallbackB(Guest&, uint32_t keystroke, uint32_t value) { NoteFrameCallback("B", keystroke, value); }
TITLE_FUNCTION_SYNTHETIC(FrameCallbackB);
void FrameCallbackC(Guest&, uint32_t keystroke, uint32_t value) { NoteFrameCallback("C", keystroke, value); }
TITLE_FUNCTION_SYNTHETIC(FrameCallbackC);

// A callback that removes itself during the pass: the pass goes on.
void FrameCallbackRemovingItself(Guest& g, uint32_t keystroke, uint32_t value) {
    NoteFrameCallback("R", keystroke, value);
    // This only marks the record; its node stays linked until a purge, so the pass can still step
    // from it to the next callback.
    RemoveFrontEndCallback(g, GuestAddressOf<&FrameCallbackRemovingItself>());
}
TITLE_FUNCTION_SYNTHETIC(FrameCallbackRemovingItself);

// Keystrokes the test queues, in the guest layout.
class QueuedKeystrokes : public tern::system::IInputSystem {
  public:
    std::deque<X_INPUT_KEYSTROKE> queue;
    uint32_t reads = 0;
    // The user and flags arguments are ignored and one keystroke is taken per call, even when out
    // is null. A call on an empty queue counts as a read too.
    uint32_t GetKeystroke(uint32_t, uint32_t, X_INPUT_KEYSTROKE* out) override {
        ++reads;
        if (queue.empty()) return kInputEmpty;
        if (out) *out = queue.front();
        queue.pop_front();
        return kInputSuccess;
    }
};

// One tick is a millisecond, so FrameAt(5.125) sets the clock to 5125 ticks.
constexpr uint64_t kFrameTicksPerSecond = 1000;

// Runs the UI system on a scripted keystroke queue and a hand-set clock, with one focused button
// in the scene. Tests queue keys and step frames, then look at the messages the button got and at
// the callback log to see which route each key took.
class UiFrame : public test::UiSystemFixture {
  protected:
    UiFrame() {
        // The log is a global and outlives the fixture, so calls from an earlier test would
        // otherwise show up here.
        g_frame_callback_calls.clear();
        auto driver = std::make_unique<QueuedKeystrokes>();
        // The raw pointer is taken before the move: input_ owns the driver from then on, and keys_
        // stays valid as long as input_ keeps it.
        keys_ = driver.get();
        input_.AddDriver(std::move(driver));
        // Both sources are set before InitUiSystem, so the input and time it could read through
        // them are already the test's.
        xapi::SetInputSource(&input_);
        xapi::SetPerformanceClock([this] { return ticks_; }, kFrameTicksPerSecond);
        EXPECT_EQ(InitUiSystem(guest()), 0u);

        WriteGameFile("keys.scn",
                      "TestScene keys timeline=100000\n"
                      "  TestButton target rect=0,0,100,50\n");
        scene_ = OpenScene("keys.scn");
        EXPECT_EQ(xui::UiNavigateFirst(guest(), NewLayer(), scene_, 0xFF), 0u);
        target_ = Element(scene_, "target");
        EXPECT_EQ(xui::UiSetFocus(guest(), target_, 0xFF), 0u);
        // Opening the scene and setting focus leave messages behind; dropping them lets each test
        // count from zero.
        Seen().clear();
        ClearReports();
    }
    ~UiFrame() override {
        // Callbacks a test left in the list are freed here, so the tests need no clean-up of their
        // own.
        ReleaseAppCallbacks(guest(), FrontEndCallbackList());
        // input_ and ticks_ die with the fixture, and the clock lambda captures this, so both
        // hooks are removed before they would dangle.
        xapi::SetInputSource(nullptr);
        xapi::SetPerformanceClock(nullptr, 0);
    }

    void Queue(uint8_t user, uint16_t key, uint16_t character = 0) {
        X_INPUT_KEYSTROKE k{};
        k.virtual_key = key;
        k.unicode = character;
        k.flags = kKeystrokeKeyDown;
        k.user_index = user;
        keys_->queue.push_back(k);
    }
    // The time is absolute, not a step, so the step a frame sees is the difference from the
    // previous call. Mode 0 is the full frame; mode 1 leaves out keystrokes, pads and the purge.
    void FrameAt(double seconds, uint32_t mode = 0) {
        ticks_ = uint64_t(seconds * kFrameTicksPerSecond);
        UpdateUiFrame(guest(), mode);
    }
    // Keys the framework handed to the focused element.
    std::vector<uint32_t> FrameworkKeys() const {
        std::vector<uint32_t> keys;
        for (const auto& m : Seen()) {
            // Messages for other elements or of other sorts are left out, so an empty result means
            // only that the button got no key-down.
            if (m.element == target_ && m.id == xui::kMsgKeyDown) keys.push_back(m.words[0]);
        }
        return keys;
    }
    // The list stores guest addresses, so tests compare with these and not with host function
    // pointers.
    uint32_t A() const { return GuestAddressOf<&FrameCallbackA>(); }
    uint32_t B() const { return GuestAddressOf<&FrameCallbackB>(); }
    uint32_t C() const { return GuestAddressOf<&FrameCallbackC>(); }
    // Walks the nodes in list order. A callback that was removed but not yet purged is still
    // included, which is how the tests see when the purge happens.
    std::vector<uint32_t> ListedFunctions() const {
        std::vector<uint32_t> functions;
        for (uint32_t n = FrontEndCallbackList()->handlers.head; n != 0;
             n = GuestPtr<RequestListNode>(n)->next) {
            functions.push_back(GuestPtr<FrontEndCallback>(GuestPtr<RequestListNode>(n)->value)->callback);
        }
        return functions;
    }

    InputSystem input_;
    QueuedKeystrokes* keys_ = nullptr;
    uint64_t ticks_ = 0;
    uint32_t scene_ = 0;
    uint32_t target_ = 0;
};

// A key goes to the callbacks if its user is redirected and to the focused button if not. Keys
// 0x25 and 0x27 without a character, and the key that carries one, reach neither on either route,
// but they are still taken off the queue.
TEST_F(UiFrame, KeystrokesGoToTheFrameworkToTheCallbacksOrNowhere) {
    enum class Route { Framework, Callbacks, Dropped };
    // Neither a user number nor the 255 that means all users, so it can stand for a case without a
    // redirect.
    constexpr uint8_t kNone = 0xFE;
    const struct {
        const char* what;
        uint8_t redirected;  // SetUserInputRedirect argument, kNone for none
        uint8_t user;
        uint16_t key;
        uint16_t character;
        Route route;
    } cases[] = {
        {"no redirect", kNone, 0, kVkPadA, 0, Route::Framework},
        {"user 0 redirected, user 0 key", 0, 0, kVkPadA, 0, Route::Callbacks},
        {"user 0 redirected, user 2 key", 0, 2, kVkPadA, 0, Route::Framework},
        {"user 3 redirected, user 3 key", 3, 3, kVkPadStart, 0, Route::Callbacks},
        {"all redirected, user 1 key", 255, 1, kVkPadA, 0, Route::Callbacks},
        {"all redirected, user 3 key", 255, 3, kVkPadDpadUp, 0, Route::Callbacks},
        {"0x25 without character, framework route", kNone, 0, 0x25, 0, Route::Dropped},
        {"0x27 without character, framework route", kNone, 1, 0x27, 0, Route::Dropped},
        {"0x25 without character, callback route", 255, 0, 0x25, 0, Route::Dropped},
        {"0x27 without character, callback route", 255, 2, 0x27, 0, Route::Dropped},
        {"a character, framework route", kNone, 0, 0x41, u'a', Route::Dropped},
        {"a character, callback route", 0, 0, 0x41, u'a', Route::Dropped},
        {"0x26 is not dropped", kNone, 0, 0x26, 0, Route::Framework},
    };
    AddFrontEndCallback(guest(), A(), 7);
    double t = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 255 clears all four users, so no case inherits the redirect of the one before it.
        ClearUserInputRedirect(guest(), 255);
        if (c.redirected != kNone) SetUserInputRedirect(guest(), c.redirected);
        Seen().clear();
        g_frame_callback_calls.clear();
        Queue(c.user, c.key, c.character);
        // Each case gets its own later frame, 10 ms after the previous one.
        FrameAt(t += 0.01);
        EXPECT_TRUE(keys_->queue.empty()) << "the keystroke was read";
        const std::vector<uint32_t> framework = FrameworkKeys();
        switch (c.route) {
            case Route::Framework:
                EXPECT_EQ(framework, std::vector<uint32_t>{c.key});
                EXPECT_TRUE(g_frame_callback_calls.empty());
                break;
            case Route::Callbacks:
                EXPECT_TRUE(framework.empty());
                // The 7 is the value given when A was added. For user 3's key the entry ends in 3,
                // which shows that the user number is passed through.
                EXPECT_EQ(g_frame_callback_calls, std::vector<std::string>{"A 7 " + std::to_string(c.key) +
                                                                           " " + std::to_string(c.user)});
                break;
            case Route::Dropped:
                EXPECT_TRUE(framework.empty());
                EXPECT_TRUE(g_frame_callback_calls.empty());
                break;
        }
    }
}

// The second key stays queued during the first frame, so a burst of keys is spread over as many
// frames and keeps its order.
TEST_F(UiFrame, OneKeystrokeIsReadPerFrame) {
    Queue(0, kVkPadA);
    Queue(0, kVkPadB);
    FrameAt(1.0);
    EXPECT_EQ(FrameworkKeys(), std::vector<uint32_t>{kVkPadA});
    FrameAt(1.1);
    EXPECT_EQ(FrameworkKeys(), (std::vector<uint32_t>{kVkPadA, kVkPadB}));
}

// Asking about 255 means asking whether any user is redirected, so with only user 2 set both 2 and
// 255 answer 1. Setting or clearing 255 touches all four users, while the other numbers tried
// above 3 change nothing.
TEST_F(UiFrame, RedirectBytesPerUserAndForAnyUser) {
    const uint8_t users[] = {0, 1, 2, 3, 4, 254, 255};
    auto redirected = [&] {
        std::vector<uint8_t> r;
        for (uint8_t u : users) r.push_back(IsUserInputRedirected(guest(), u));
        return r;
    };
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0}));
    SetUserInputRedirect(guest(), 2);
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 1}));
    SetUserInputRedirect(guest(), 4);  // no such user: nothing changes
    SetUserInputRedirect(guest(), 254);
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 1}));
    SetUserInputRedirect(guest(), 255);
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 1})) << "4 stays 0 with all four set";
    // One cleared user does not turn the answer for 255 to 0 while others are still set.
    ClearUserInputRedirect(guest(), 1);
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 1}));
    ClearUserInputRedirect(guest(), 9);
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 1}));
    ClearUserInputRedirect(guest(), 255);
    EXPECT_EQ(redirected(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0}));
}

// The step is capped before it is scaled. From 5.125 to 9.0 is 3.875 s, capped to 0.25 and doubled
// to 0.5 s, which is 30 frames and moves the timeline from 15 to 45. Capping after the scale would
// give only 15 frames there.
TEST_F(UiFrame, TimersRunByZeroFirstThenByTheCappedStep) {
    StoreF32(ui_data::kUiMaxFrameStep, 0.25f);
    StoreF32(ui_data::kUiTimerScale, 2.0f);
    ASSERT_EQ(xui::UiPlayTimeline(scene_, 0, 0, 100000, 0, 0), 0u);
    auto frame = [&] { return xui::GetElementState(scene_).timeline_frame; };

    FrameAt(5.0);
    EXPECT_EQ(frame(), 0) << "the first update runs the timers by 0";
    // The time is stored even though the timers did not move, and the next step is measured from
    // it. The times used are exact in binary, so floats can be compared for equality.
    EXPECT_EQ(LoadF32(ui_data::kUiLastUpdateTime), 5.0f);
    FrameAt(5.125);
    EXPECT_EQ(frame(), 15) << "0.125 s times the scale 2, 60 frames a second";
    FrameAt(9.0);
    EXPECT_EQ(frame(), 45) << "a long frame runs by the maximum step only";
    FrameAt(9.125, 1);
    EXPECT_EQ(frame(), 60) << "mode 1 runs the timers too";
    EXPECT_EQ(LoadF32(ui_data::kUiLastUpdateTime), 9.125f);
}

TEST_F(UiFrame, ModeOneReadsNeitherKeystrokeNorPads) {
    AddFrontEndCallback(guest(), A(), 1);
    // Leaves a removed record in the list, so there is something to purge if a frame does purge.
    RemoveFrontEndCallback(guest(), A());
    Queue(0, kVkPadA);
    FrameAt(1.0, 1);
    EXPECT_EQ(keys_->reads, 0u);
    EXPECT_EQ(keys_->queue.size(), 1u);
    EXPECT_EQ(Load32(ui_data::kUiPadStateReady), 0u) << "the pad states were never touched";
    EXPECT_EQ(ListedFunctions(), std::vector<uint32_t>{A()}) << "no purge in mode 1";

    // The full frame does all that mode 1 left out. The key is still waiting in the queue, and it
    // reaches the button because no user is redirected.
    FrameAt(1.1, 0);
    EXPECT_EQ(keys_->reads, 1u);
    EXPECT_EQ(Load32(ui_data::kUiPadStateReady), 1u);
    EXPECT_TRUE(ListedFunctions().empty());
    EXPECT_EQ(FrameworkKeys(), std::vector<uint32_t>{kVkPadA});
}

TEST_F(UiFrame, WithoutTheFrontEndLockNothingRuns) {
    // After the shutdown a frame must return without reading a key or storing its time, so the
    // last update time stays 0.
    ShutdownUiSystem(guest(), 0);
    Queue(0, kVkPadA);
    FrameAt(1.0);
    EXPECT_EQ(keys_->reads, 0u);
    EXPECT_EQ(LoadF32(ui_data::kUiLastUpdateTime), 0.0f);
}

TEST_F(UiFrame, ACallbackRemovedAndAddedAgainIsCalledOnceWithItsNewValue) {
    AddFrontEndCallback(guest(), A(), 1);
    AddFrontEndCallback(guest(), B(), 2);
    RemoveFrontEndCallback(guest(), A());
    // The removed record is still linked, so adding A again revives it in place with the value 3.
    // The order stays A, B instead of B, A, and this does not count as a double add.
    AddFrontEndCallback(guest(), A(), 3);
    EXPECT_EQ(ListedFunctions(), (std::vector<uint32_t>{A(), B()})) << "A keeps its place";
    EXPECT_EQ(ReportCount(), 0u);

    SetUserInputRedirect(guest(), 0);
    Queue(0, kVkPadA);
    FrameAt(1.0);
    const std::string key = std::to_string(kVkPadA);
    EXPECT_EQ(g_frame_callback_calls, (std::vector<std::string>{"A 3 " + key + " 0", "B 2 " + key + " 0"}));
    // The revived record no longer counts as removed, so the full frame has not purged it.
    EXPECT_EQ(ListedFunctions(), (std::vector<uint32_t>{A(), B()})) << "nothing to purge";
}

TEST_F(UiFrame, RemovedCallbacksAreCalledUntilTheNextFullFramePurgesThem) {
    const uint32_t r = GuestAddressOf<&FrameCallbackRemovingItself>();
    AddFrontEndCallback(guest(), A(), 1);
    AddFrontEndCallback(guest(), r, 2);
    AddFrontEndCallback(guest(), B(), 3);
    AddFrontEndCallback(guest(), C(), 4);
    SetUserInputRedirect(guest(), 255);
    // The common tail of each log entry: the key, then user 1.
    const std::string key = " " + std::to_string(kVkPadA) + " 1";

    // R removes itself during the pass, which goes on to B and C.
    Queue(1, kVkPadA);
    FrameAt(1.0);
    EXPECT_EQ(g_frame_callback_calls,
              (std::vector<std::string>{"A 1" + key, "R 2" + key, "B 3" + key, "C 4" + key}));
    // The flag tells the next full frame that the list holds records to purge.
    EXPECT_EQ(FrontEndCallbackList()->dirty, 1u);

    // A removed record is still called until a full frame purges it.
    RemoveFrontEndCallback(guest(), B());
    g_frame_callback_calls.clear();
    // Mode 1 does not purge, so R and B are both still listed although both are removed.
    FrameAt(1.05, 1);
    EXPECT_EQ(ListedFunctions(), (std::vector<uint32_t>{A(), r, B(), C()}));

    // The next full frame frees R and B with their nodes before it reads the
    // keystroke; the others keep their order.
    const uint32_t r_node = GuestPtr<RequestListNode>(FrontEndCallbackList()->handlers.head)->next;
    // R was added second, so its node follows the head. Both addresses are read now because the
    // coming frame frees the node and the record.
    const uint32_t r_record = GuestPtr<RequestListNode>(r_node)->value;
    const uint32_t bytes_before = heap().bytes_in_use();
    Queue(1, kVkPadA);
    FrameAt(1.1);
    EXPECT_EQ(FrontEndCallbackList()->dirty, 0u);
    EXPECT_EQ(ListedFunctions(), (std::vector<uint32_t>{A(), C()}));
    // B is not called although it was linked when the frame began, so the purge has to come before
    // the keystroke is handed out.
    EXPECT_EQ(g_frame_callback_calls, (std::vector<std::string>{"A 1" + key, "C 4" + key}));
    EXPECT_EQ(heap().BlockSize(r_node), 0u);
    EXPECT_EQ(heap().BlockSize(r_record), 0u);
    EXPECT_EQ(heap().bytes_in_use(), bytes_before - 4 * 16) << "two records and two nodes";
}

// The release does not depend on removal or on a purge: A is still active and B only marked, yet
// both must go, and the heap returns to its starting total.
TEST_F(UiFrame, ReleaseFreesEveryRecordAndNode) {
    const uint32_t before = heap().bytes_in_use();
    AddFrontEndCallback(guest(), A(), 1);
    AddFrontEndCallback(guest(), B(), 2);
    RemoveFrontEndCallback(guest(), B());
    ReleaseAppCallbacks(guest(), FrontEndCallbackList());
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_TRUE(ListedFunctions().empty());
}

TEST_F(UiFrame, MisuseOfTheCallbackListIsReported) {
    RemoveFrontEndCallback(guest(), A());
    EXPECT_EQ(ReportCount(), 1u) << "removing a callback that was never added";
    AddFrontEndCallback(guest(), A(), 1);
    // The second add is reported and adds no second record, so A is still listed once. The report
    // count runs on from the first misuse, hence 2.
    AddFrontEndCallback(guest(), A(), 2);
    EXPECT_EQ(ReportCount(), 2u) << "adding a callback that is still active";
    EXPECT_EQ(ListedFunctions(), std::vector<uint32_t>{A()});
}

// A record that cannot be allocated is reported and nothing is linked: the
// next redirected keystroke calls nothing.
TEST_F(UiFrame, ACallbackThatCannotBeAllocatedIsReportedAndNotAppended) {
    // With no heap installed the allocation must fail. The test heap is put back straight
    // afterwards, before anything else needs it.
    crt::InstallHeap(nullptr);
    AddFrontEndCallback(guest(), A(), 1);
    crt::InstallHeap(&heap());
    EXPECT_GE(ReportCount(), 1u);
    EXPECT_TRUE(ListedFunctions().empty());

    // The record fits but its node does not: the record goes back.
    tern::memory::GuestHeap one_block(memory(), 0x50000000, 16);
    // This heap has room for one 16-byte block. The record takes it, the node then finds no space,
    // and zero bytes in use at the end shows that the record was given back.
    crt::InstallHeap(&one_block);
    AddFrontEndCallback(guest(), B(), 2);
    // one_block is a local, so the test heap has to be installed again before it goes out of
    // scope.
    crt::InstallHeap(&heap());
    EXPECT_TRUE(ListedFunctions().empty());
    EXPECT_EQ(one_block.bytes_in_use(), 0u);

    // User 0 is redirected, so the key takes the callback route. With nothing listed it is simply
    // lost; it does not fall back to the button.
    SetUserInputRedirect(guest(), 0);
    Queue(0, kVkPadA);
    FrameAt(1.0);
    EXPECT_TRUE(g_frame_callback_calls.empty());
    EXPECT_TRUE(FrameworkKeys().empty());
}

TEST_F(UiFrame, InputDevicesAreStoredPerUser) {
    for (uint32_t i = 0; i < 4; ++i) SetUiInputDevice(guest(), i, 0x1000 + i);
    SetUiInputDevice(guest(), 4, 0x2000);  // no such entry: the word after the table stays
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Load32(ui_data::kUiInputDeviceTable + 4 * i), 0x1000 + i);
    // Entry i lies at 4 * i, so user 3 is at offset 12 and an entry for 4 would land at 16, which
    // must still read 0.
    EXPECT_EQ(Load32(ui_data::kUiInputDeviceTable + 16), 0u);
}

}  // namespace
