// The application object: its construction and destruction, the handler
// lists and their compaction, the direct-match start and the match restart.

#include "generated/default/app/title_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "generated/default/app/match_entry.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/app/title_startup.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/services_data.h"
#include "generated/default/match/match_restart.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/match_presentation_restart.h"
#include "generated/default/scenes/front_end_start.h"
#include "generated/default/users/game_pad.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/title_lock.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/app/match_entry_fakes.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;
using app_test::CallLog;
using app_test::Note;

// Tests the application object that is constructed at kTitleApp for each test. Calls into
// neighbouring systems go to fakes that append a line to one shared log, so a test can compare
// both which steps ran and in what order. The handler tests read the guest lists directly instead:
// removing a handler only marks its record inactive, and a later compaction, which has to wait for
// the request lock, unlinks it. The start tests set the object's fields first and then run its
// initialisation with a command line.
constexpr uint32_t kCallbackA = 0x82100000;
// The handler tests use the two addresses as identities, which Handlers() prints as A and B.
constexpr uint32_t kCallbackB = 0x82100010;

// A null match gets its own text, so a restart that passes 0 fails the log comparison instead of
// looking normal.
void TitleAppFakeRestartMatch(Guest&, uint32_t match) {
    Note(match != 0 ? "restart match" : "restart no match");
}
void TitleAppFakeResetLog(Guest&, uint32_t log) { Note(log != 0 ? "reset log" : "reset no log"); }

class TitleAppTest : public test::GuestFixture {
  protected:
    TitleAppTest() {
        // The log and the script are shared between tests, so both are emptied before the object
        // is constructed.
        CallLog().clear();
        app_test::EntryScript() = {};
        ConstructTitleApp(guest(), kTitleApp);
    }
    // The restart test raises this flag; clearing it here puts the byte back whatever a test left
    // in it.
    ~TitleAppTest() override { Store8(services_data::kQuitRequestFlag, 0); }

    TitleAppPtr app() { return TheTitleApp(); }
    GuestPtr<EventHandlerList> List(uint32_t i) { return AppHandlerList(app(), i); }
    // The callbacks of a list in order, with a '-' before an inactive one.
    std::string Handlers(uint32_t i) {
        std::string out;
        // Each node's value is the guest address of a handler record, and a next of 0 ends the
        // list.
        for (uint32_t node = List(i)->handlers.head; node != 0;
             node = GuestPtr<RequestListNode>(node)->next) {
            GuestPtr<EventHandlerRecord> record(uint32_t(GuestPtr<RequestListNode>(node)->value));
            if (!out.empty()) out += ' ';
            if (record->active == 0) out += '-';
            // Any callback other than A prints as B, so the tests may add only these two.
            out += uint32_t(record->callback) == kCallbackA ? 'A' : 'B';
        }
        return out;
    }

    // A direct match started from `command_line`, with every neighbour faked.
    void StartDirectMatch(const std::string& command_line) {
        // The fakes must be in place before InitAppObject runs, since the start happens inside
        // that call.
        app_test::InstallMatchEntryFakes(fakes_);
        // No online manager work in these starts.
        Store32(online_data::kOnlineManagerInstance, Alloc(sizeof(OnlineManager)));
        // This selects the direct match and must be set before the initialisation reads it.
        app()->match_from_file = 1;
        InitAppObject(guest(), app(), GuestPtr<char>(GuestText(command_line)));
    }

    app_test::EntryFakes fakes_;
};

TEST_F(TitleAppTest, ConstructionLeavesAnIdleObjectWithItsLock) {
    EXPECT_EQ(uint32_t(app()->vtable), kTitleAppVtable);
    for (uint32_t i = 0; i < kAppRequestByteCount; ++i) EXPECT_EQ(app()->request_bytes[i], 0) << i;
    EXPECT_EQ(int32_t(app()->input_mode), 99);
    EXPECT_EQ(uint32_t(app()->requests.head), 0u);
    EXPECT_EQ(uint32_t(app()->requests.tail), 0u);
    EXPECT_EQ(int32_t(app()->mode), kAppFrontEnd);
    const uint32_t lock = app()->request_lock;
    ASSERT_NE(lock, 0u);
    // Taking and releasing the lock shows that it works, which a non-zero address alone would not.
    EXPECT_TRUE(Lock(guest(), lock, 0));
    Unlock(guest(), lock);
    for (uint32_t i = 0; i < kAppSlotCount; ++i) EXPECT_EQ(uint32_t(app()->player_slots[i]), 0u);
    EXPECT_EQ(uint32_t(app()->match), 0u);
}

TEST_F(TitleAppTest, ARemovedHandlerStaysInactiveUntilTheCompaction) {
    AddAppHandler2(guest(), app(), kCallbackA, 7);
    AddAppHandler2(guest(), app(), kCallbackB, 8);
    RemoveAppHandler2(guest(), app(), kCallbackA);
    // The removed record keeps its place in the list, so code that is walking it can still follow
    // the links.
    EXPECT_EQ(Handlers(2), "-A B");
    EXPECT_EQ(Handlers(0), "") << "each list is its own";
    CompactAppHandlerLists(guest(), app());
    EXPECT_EQ(Handlers(2), "B");
    EXPECT_EQ(List(2)->dirty, 0);
}

TEST_F(TitleAppTest, AHandlerRemovedAndAddedAgainInOneFrameSurvivesInPlace) {
    for (uint32_t list = 0; list < kAppHandlerListCount; ++list) {
        using Add = void (*)(Guest&, TitleAppPtr, uint32_t, uint32_t);
        using Remove = void (*)(Guest&, TitleAppPtr, uint32_t);
        // Both tables are indexed by list number, so entry i must be the function for list i.
        const Add add[] = {AddAppHandler0, AddAppHandler1, AddAppHandler2, AddAppHandler3};
        const Remove remove[] = {RemoveAppHandler0, RemoveAppHandler1, RemoveAppHandler2, RemoveAppHandler3};
        add[list](guest(), app(), kCallbackA, 1);
        add[list](guest(), app(), kCallbackB, 2);
        remove[list](guest(), app(), kCallbackA);
        // Adding A again revives its inactive record. A newly appended record would give "B A"
        // after the compaction, and a kept context would still be 1.
        add[list](guest(), app(), kCallbackA, 3);
        CompactAppHandlerLists(guest(), app());
        EXPECT_EQ(Handlers(list), "A B") << "list " << list;
        GuestPtr<EventHandlerRecord> first(
            uint32_t(GuestPtr<RequestListNode>(uint32_t(List(list)->handlers.head))->value));
        EXPECT_EQ(uint32_t(first->context), 3u) << "the new context";
    }
}

TEST_F(TitleAppTest, CompactionWaitsWhileAnotherThreadHoldsTheRequestLock) {
    AddAppHandler1(guest(), app(), kCallbackA, 0);
    RemoveAppHandler1(guest(), app(), kCallbackA);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        // Each host thread sets up its own guest thread state and Guest before it calls guest
        // functions, instead of sharing the fixture's.
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        Lock(g, app()->request_lock, 1);
        // Set only once the lock is held, so the compactor cannot start before there is something
        // to wait for.
        held = true;
        // The limit lets a failed run go on to the unlock instead of hanging both threads.
        EXPECT_TRUE(test::WaitUntil([&] { return release.load(); }, std::chrono::seconds(60)));
        // The record the walker holds is still there while it holds the lock.
        EXPECT_EQ(Handlers(1), "-A");
        Unlock(g, app()->request_lock);
    });
    // A fatal assertion here would return with a joinable thread, and destroying one of those
    // terminates the program.
    EXPECT_TRUE(test::WaitUntil([&] { return held.load(); }, std::chrono::seconds(20)));
    std::atomic<bool> compacted{false};
    test::BlockingPoint compacting;
    std::thread compactor([&] {
        tern::kernel::GuestThreadState state(memory());
        state.MakeCurrent();
        Guest g{state.context(), base()};
        // Reached directly before the compaction, so the wait below concerns a block inside that
        // call and not thread start-up.
        compacting.Reach();
        CompactAppHandlerLists(g, app());
        compacted = true;
    });
    EXPECT_TRUE(compacting.WaitBlocked());
    // The flag is set only after the compaction returns, so false means it is still waiting for
    // the lock.
    EXPECT_FALSE(compacted);
    release = true;
    // Both threads are joined before the list is read, so nothing can change it during the last
    // check.
    holder.join();
    compactor.join();
    EXPECT_TRUE(compacted);
    EXPECT_EQ(Handlers(1), "");
}

TEST_F(TitleAppTest, DestructionFreesQueuedRequestsAndHandlersAndEndsOnTheBaseTable) {
    // Taken after construction but before anything is added, so an equal count at the end means
    // the handlers and requests were all freed.
    const uint32_t before = heap().bytes_in_use();
    AddAppHandler0(guest(), app(), kCallbackA, 0);
    AddAppHandler3(guest(), app(), kCallbackB, 0);
    // The destructor owns the queued requests; the test keeps no addresses and frees none of them.
    for (int i = 0; i < 3; ++i)
        ListPushBack(guest(), app().At(&TitleApp::requests), AllocTracked(guest(), 56));
    DestroyTitleApp(guest(), kTitleApp);
    EXPECT_EQ(uint32_t(app()->vtable), kTitleAppBaseVtable);
    EXPECT_EQ(uint32_t(app()->requests.head), 0u);
    EXPECT_EQ(Handlers(0), "");
    EXPECT_EQ(Handlers(3), "");
    EXPECT_EQ(heap().bytes_in_use(), before);
}

struct CommandLineCase {
    const char* name;
    std::string line;
    int32_t mode;
};

TEST_F(TitleAppTest, DirectMatchTakesTheInputModeOfTheLastModeNameOnTheCommandLine) {
    // The names map to 2 for versus, 5 for swapped and 0 for nethost, with 1 when none is found.
    // Only 199 characters count: 192 + 7 = 199 keeps " versus" whole, while after 194 characters
    // only " vers" remains.
    const CommandLineCase cases[] = {
        {"names 2 then 5", "-x versus swapped", 5},
        {"names 5 then 2", "swapped versus", 2},
        {"no name", "game.exe -fast", 1},
        {"empty", "", 1},
        {"a name inside a word is no name", "versusx xversus", 1},
        {"name 0", "nethost", 0},
        {"a name ending at the 199th character counts", std::string(192, 'x') + " versus", 2},
        {"a name cut at the 199th character does not",
         std::string(194, 'x') + " versus" + std::string(99, 'y'), 1},
    };
    for (const CommandLineCase& c : cases) {
        // Each case needs a fresh object, because the previous start left its mode and objects in
        // it; the release at the end of the loop frees those objects.
        ConstructTitleApp(guest(), kTitleApp);
        CallLog().clear();
        StartDirectMatch(c.line);
        // The input mode is the last step logged, so the steps before it need not be listed.
        EXPECT_EQ(CallLog().back(), "input mode " + std::to_string(c.mode)) << c.name;
        EXPECT_EQ(int32_t(app()->mode), kAppMatchRunning) << c.name;
        ReleaseAppObjects(guest(), app());
    }
}

// Returns the object it was given, as a result of 0 would not fit the later check for a non-null
// front end.
uint32_t NoteFrontEndStart(Guest&, uint32_t object) {
    Note("start front end");
    return object;
}

TEST_F(TitleAppTest, ADirectMatchWithoutItsOptionsFileStartsTheFrontEndInstead) {
    fakes_.Replace<&StartFrontEnd, &NoteFrontEndStart>();
    fakes_.Replace<&CreateRecordTables, &app_test::NoteCall<"record tables">>();
    // The negative result makes the options load fail, and it must be scripted before the start.
    app_test::EntryScript().load_result = -2;
    StartDirectMatch("versus");
    // Nothing of a match is begun or restarted; the front end gets what
    // start-up left out for the direct match.
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"start online worker", "controller list", "cue banks", "load options",
                                        "sequence loadfront", "record tables", "bind 0", "start front end"}));
    EXPECT_EQ(uint32_t(app()->match), 0u);
    EXPECT_EQ(uint32_t(app()->input_log), 0u);
    EXPECT_EQ(QuietResourceLookup(guest()), 0) << "the quiet-lookup byte is cleared";
    EXPECT_EQ(int32_t(app()->mode), kAppFrontEnd);
    EXPECT_EQ(app()->match_from_file, 0) << "later returns reload the front end";
    EXPECT_NE(uint32_t(app()->front_end), 0u);
}

TEST_F(TitleAppTest, RestartAppMatchRestartsWhatExistsUnlessAQuitIsRequested) {
    app_test::EntryFakes fakes;
    fakes.Replace<&RestartMatchPresentation, &app_test::NoteCall<"restart presentation">>();
    fakes.Replace<&RestartMatch, &TitleAppFakeRestartMatch>();
    fakes.Replace<&ResetMatchInputLog, &TitleAppFakeResetLog>();
    // The fakes only test these pointers for null, so small plain blocks are enough.
    app()->match = Alloc(16);
    app()->input_log = Alloc(16);
    // The match and the log both exist here, so an empty call log can only come from the quit
    // request.
    Store8(services_data::kQuitRequestFlag, 1);
    RestartAppMatch(guest());
    EXPECT_TRUE(CallLog().empty());
    Store8(services_data::kQuitRequestFlag, 0);
    RestartAppMatch(guest());
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"restart presentation", "restart match", "reset log"}));
    CallLog().clear();
    // Without a log the reset must be skipped; calling it with 0 would add "reset no log".
    app()->input_log = 0;
    RestartAppMatch(guest());
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"restart presentation", "restart match"}));
}

}  // namespace
