// The application's moves between the front end and the match, against
// recorders in place of every neighbour.

#include "generated/default/app/match_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/services_data.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/presentation/match_presentation_restart.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/app/match_entry_fakes.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using app_test::CallLog;
using Calls = std::vector<std::string>;

// The expected log of a match entry with side choices 1 and 0, which the fixture sets. In "side
// model 0 1 0" the numbers are the side, its choice, and a last one that turns to 1 for the second
// side only when both sides chose alike. The first nine entries, up to "sequence loadmatch", are
// also the whole log of an entry cut short by a quit, so a call added among them shifts that
// test's cut.
const Calls kMatchEntryCalls = {"write options",
                                "font 1",
                                "loading display matchscreen",
                                "unbind 0",
                                "purge 0",
                                "sync entries",
                                "unregister 1",
                                "start worker thread",
                                "sequence loadmatch",
                                "bind 1",
                                "render sets",
                                "figure clips",
                                "clip figure clips",
                                "clip table",
                                "side figure clips",
                                "render resources",
                                "shared records",
                                "match options",
                                "event sink",
                                "text block",
                                "overlay 0 0 0001",
                                "player slots",
                                "state",
                                "figure group",
                                "render only",
                                "side figure 0",
                                "side figure 1",
                                "match session",
                                "match",
                                "side model 0 1 0",
                                "side model 1 0 0",
                                "score",
                                "clip figure",
                                "input log",
                                "wait worker",
                                "destroy worker"};

// The order in which a match is taken down. The first two entries appear only while there is a
// match and an input log to release; the rest are logged even by a second release, and one test
// relies on that split by skipping two entries.
const Calls kReleaseCalls = {"release match",          "destroy input log",      "destroy event sink",
                             "destroy shared records", "release entries",        "release overlays",
                             "free clip table",        "free clip figure clips", "free figure clips",
                             "free side figure clips"};

// What follows the release when the front end is loaded again. The loading work sits between the
// start and the destruction of the worker thread, as it does on the way into a match.
const Calls kFrontEndReloadCalls = {"unregister 0",
                                    "font 1",
                                    "acquire device",
                                    "flush",
                                    "release device",
                                    "loading display frontscreen",
                                    "unbind 1",
                                    "stop sounds",
                                    "purge 0",
                                    "start worker thread",
                                    "sequence loadfront",
                                    "bind 0",
                                    "wait worker",
                                    "unregister 0",
                                    "scenes 1",
                                    "destroy worker",
                                    "font 1"};

// Strings the lists together in argument order, so an expectation can be written as release calls
// followed by reload calls.
Calls Joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Both online notes begin with "online", which lets a test pick them out of the full log by
// prefix.
void MatchEntryFakeOnline(Guest&, uint32_t) { app_test::Note("online report"); }
void MatchEntryFakeLobby(Guest&, uint32_t) { app_test::Note("online lobby"); }

// Runs the real application object against recorders that write to one shared log. A test clears
// the log just before the step it examines, so the expected lists hold that step alone.
class MatchEntryTest : public test::GuestFixture {
  protected:
    MatchEntryTest() {
        // The log and the script are shared by the tests of the program, so they are emptied
        // before anything here can write to them.
        CallLog().clear();
        app_test::EntryScript() = {};
        ConstructTitleApp(guest(), kTitleApp);
        app_test::InstallMatchEntryFakes(fakes_);
        // These two replacements come on top of the common match entry fakes and make the online
        // manager's notices visible in the log.
        fakes_.Replace<&ReportMatchFinished, &MatchEntryFakeOnline>();
        fakes_.Replace<&AnnounceLobbyReady, &MatchEntryFakeLobby>();
        // A bare block with only its vtable set stands as the online manager. Storing its address
        // in the instance global means the application finds this one.
        online_ = GuestPtr<OnlineManager>(Alloc(sizeof(OnlineManager)));
        online_->vtable = online_data::kOnlineManagerVtable;
        Store32(online_data::kOnlineManagerInstance, online_.address());
        ui_ = GetUiManager(guest());
        SetSides(1, 0);
        // Taken last, so the fixture's own allocations are inside the baseline and only what a
        // test allocates afterwards counts against it.
        baseline_ = heap().bytes_in_use();
    }
    // Puts the quit flag back to 0, because two tests set it and a set flag cuts a match entry
    // short.
    ~MatchEntryTest() override { Store8(services_data::kQuitRequestFlag, 0); }

    TitleAppPtr app() { return TheTitleApp(); }
    // Sets the choice of both sides; the value 2 stands for a side without a selection.
    void SetSides(uint32_t s0, uint32_t s1) {
        Store32(ui_->side_choice[0], s0);
        Store32(ui_->side_choice[1], s1);
    }
    // A session of the online manager; flag A is the host byte, flag B the stats-only byte.
    void GiveSession(uint8_t host, uint8_t stats_only) {
        // A fresh block is allocated at each call and the former one is not freed here, so a test
        // that gives sessions cannot compare the heap with the baseline.
        GuestPtr<OnlineSessionBase> session(Alloc(sizeof(OnlineSessionBase)));
        session->host = host;
        session->stats_only = stats_only;
        online_->session = session.address();
    }
    // Collects the match's object words by walking the application from player_slots through match
    // in steps of 4, leaving out the two words that live outside a match, and adds input_log. The
    // walk depends on the field order of TitleApp: a field that moves out of that range is no
    // longer checked.
    std::vector<uint32_t> MatchFields() {
        std::vector<uint32_t> fields;
        for (uint32_t at = offsetof(TitleApp, player_slots); at <= offsetof(TitleApp, match); at += 4)
            if (at != offsetof(TitleApp, app_object) && at != offsetof(TitleApp, front_end))
                fields.push_back(Load32(kTitleApp + at));
        fields.push_back(app()->input_log);
        return fields;
    }

    app_test::EntryFakes fakes_;
    GuestPtr<OnlineManager> online_;
    GuestPtr<UiManager> ui_;
    uint32_t baseline_ = 0;
};

TEST_F(MatchEntryTest, FrontEndToMatchAndBackCreatesEverythingAndReleasesIt) {
    // 9 differs from what the entry should write, so finding i in slot i afterwards proves that
    // the entry wrote the index.
    for (uint32_t i = 0; i < kAppSideSlots; ++i) app()->slot_index0[i] = 9;
    app()->busy1 = 1;
    UpdateAppState(guest(), app());
    EXPECT_EQ(CallLog(), kMatchEntryCalls);
    // The quiet state is sampled by the recorder in the middle of the load, since by the time the
    // update returns it is already off again.
    EXPECT_EQ(app_test::EntryScript().quiet_at_options, 1) << "lookups are quiet while the match loads";
    EXPECT_EQ(QuietResourceLookup(guest()), 0);
    for (uint32_t i = 0; i < kAppSideSlots; ++i) {
        EXPECT_EQ(int32_t(app()->slot_index0[i]), int32_t(i));
        EXPECT_EQ(int32_t(app()->slot_index1[i]), int32_t(i));
    }
    EXPECT_EQ(app()->busy0, 0);
    EXPECT_EQ(app()->busy1, 0);
    for (uint32_t field : MatchFields()) EXPECT_NE(field, 0u);
    EXPECT_EQ(int32_t(app()->mode), kAppFrontEnd) << "entering prepares; the match starts on its own request";

    CallLog().clear();
    // Beginning is a separate step: it restarts the objects the entry made and creates none, so
    // its log is short.
    BeginAppMatch(guest(), app());
    EXPECT_EQ(CallLog(),
              (Calls{"scenes 0", "font 1", "restart presentation", "restart match", "reset input log"}));
    EXPECT_EQ(int32_t(app()->mode), kAppMatchRunning);

    CallLog().clear();
    OverlaySceneByte(ui_).store(1);  // play had begun: the pause could open
    ReturnToFrontEnd(guest(), app());
    EXPECT_EQ(CallLog(), Joined({kReleaseCalls, kFrontEndReloadCalls}));
    EXPECT_EQ(int32_t(app()->mode), kAppFrontEnd);
    EXPECT_EQ(OverlaySceneByte(ui_).load(), 0) << "the front end has no match to pause";
    for (uint32_t field : MatchFields()) EXPECT_EQ(field, 0u);
    // Compared after both transitions, so an object created on entry and missed by the release
    // shows up as bytes above the baseline.
    EXPECT_EQ(heap().bytes_in_use(), baseline_) << "every match object was freed";
}

// Walks through the combinations of chosen and missing sides. A side with 2 must get neither a
// model call nor an element word, while the other side keeps its own.
TEST_F(MatchEntryTest, ASideWithoutASelectionGetsNoSideModel) {
    struct Case {
        uint32_t s0, s1;
        Calls models;
    };
    const Case cases[] = {
        {2, 2, {}},
        {0, 2, {"side model 0 0 0"}},
        {2, 1, {"side model 1 1 0"}},
        {1, 1, {"side model 0 1 0", "side model 1 1 1"}},
    };
    for (const Case& c : cases) {
        SetSides(c.s0, c.s1);
        CallLog().clear();
        UpdateAppState(guest(), app());
        Calls models;
        // A match at position 0 is a prefix test. It keeps the "side model" calls and drops the
        // similar "side figure" ones.
        for (const std::string& call : CallLog())
            if (call.rfind("side model", 0) == 0) models.push_back(call);
        EXPECT_EQ(models, c.models) << c.s0 << " " << c.s1;
        EXPECT_EQ(uint32_t(app()->side_model_element[0]) != 0, c.s0 != 2);
        EXPECT_EQ(uint32_t(app()->side_model_element[1]) != 0, c.s1 != 2);
        // The release ends the case, so the next one starts with empty words and its heap check
        // covers its own objects alone.
        ReleaseAppObjects(guest(), app());
        EXPECT_EQ(heap().bytes_in_use(), baseline_);
    }
}

// The second release finds zeroed words. It no longer logs the match and the input log, but the
// other eight calls are made again and must cope with nothing to free.
TEST_F(MatchEntryTest, ASecondReleaseFreesNothingTwice) {
    UpdateAppState(guest(), app());
    ReleaseAppObjects(guest(), app());
    CallLog().clear();
    ReleaseAppObjects(guest(), app());
    EXPECT_EQ(CallLog(), Calls(kReleaseCalls.begin() + 2, kReleaseCalls.end()));
    EXPECT_EQ(heap().bytes_in_use(), baseline_);
}

// With match_from_file set there is no front end to go back to: the return logs the release calls
// and no reload, and the mode stays at running.
TEST_F(MatchEntryTest, ADirectMatchStopsAfterTheReleaseAndKeepsItsMode) {
    app()->match_from_file = 1;
    UpdateAppState(guest(), app());
    BeginAppMatch(guest(), app());
    CallLog().clear();
    ReturnToFrontEnd(guest(), app());
    EXPECT_EQ(CallLog(), kReleaseCalls);
    EXPECT_EQ(int32_t(app()->mode), kAppMatchRunning);
    EXPECT_EQ(heap().bytes_in_use(), baseline_);
}

TEST_F(MatchEntryTest, ADirectMatchReadsItsOptionsFileAsText) {
    app()->match_from_file = 1;
    // A file of 5 bytes must reach the reader as a string of length 5, which holds only if a
    // terminator follows the last byte.
    app_test::EntryScript().options_size = 5;
    UpdateAppState(guest(), app());
    EXPECT_EQ(app_test::EntryScript().options_length, 5) << "the text ends with the file";
    // The options are read in place of the "write options" call that opens an ordinary entry.
    EXPECT_EQ(CallLog().front(), "load options");
    ReleaseAppObjects(guest(), app());
    EXPECT_EQ(heap().bytes_in_use(), baseline_);
}

TEST_F(MatchEntryTest, AtTheTitlesEndTheReturnCreatesNothingAgain) {
    UpdateAppState(guest(), app());
    BeginAppMatch(guest(), app());
    // The online manager is gone by then.
    Store32(online_data::kOnlineManagerInstance, 0);
    // Set only after the match has begun, because a quit flag during the entry would stop the load
    // before there was a match to release.
    Store8(services_data::kQuitRequestFlag, 1);
    CallLog().clear();
    ReturnToFrontEnd(guest(), app());
    EXPECT_EQ(CallLog(), kReleaseCalls);
    // Asking for the manager could create one on demand, so the global must still be zero after
    // the return.
    EXPECT_EQ(Load32(online_data::kOnlineManagerInstance), 0u) << "no online manager was made";
}

TEST_F(MatchEntryTest, AQuitDuringTheLoadingDisplayLoadsNothing) {
    Store8(services_data::kQuitRequestFlag, 1);
    UpdateAppState(guest(), app());
    // Nine calls run up to "sequence loadmatch"; the tenth, "bind 1", and the object creation
    // after it must not happen.
    EXPECT_EQ(CallLog(), Calls(kMatchEntryCalls.begin(), kMatchEntryCalls.begin() + 9));
    for (uint32_t field : MatchFields()) EXPECT_EQ(field, 0u);
}

TEST_F(MatchEntryTest, TheOnlineManagerHearsOfTheMatchAndOfTheReturn) {
    struct Case {
        uint8_t host, stats_only;
        uint32_t state;
        Calls online;
    };
    // The report is withheld by stats_only alone, whatever the state. The lobby notice needs a
    // host in the playing state and comes after the report, as the third case shows; the last case
    // has the notice without the report.
    const Case cases[] = {
        {0, 0, kOnlineLobby, {"online report"}},
        {0, 1, kOnlineLobby, {}},
        {1, 0, kOnlinePlaying, {"online report", "online lobby"}},
        {0, 0, kOnlinePlaying, {"online report"}},
        {1, 1, kOnlinePlaying, {"online lobby"}},
    };
    for (const Case& c : cases) {
        GiveSession(c.host, c.stats_only);
        online_->state = c.state;
        CallLog().clear();
        UpdateAppState(guest(), app());
        // The return is made without beginning the match, which is enough for both online notices.
        ReturnToFrontEnd(guest(), app());
        Calls online;
        for (const std::string& call : CallLog())
            if (call.rfind("online", 0) == 0) online.push_back(call);
        EXPECT_EQ(online, c.online) << int(c.host) << int(c.stats_only) << " " << c.state;
    }
}

TEST_F(MatchEntryTest, ShutdownInTheFrontEndReleasesOnlyTheApplicationsOwnObjects) {
    // Twelve tracked bytes with the base vtable are enough for the shutdown to destroy the object
    // through its virtual call and give the block back to the heap.
    app()->front_end = AllocTracked(guest(), 12);
    Store32(app()->front_end, presentation_objects::kBaseVtable);
    app()->app_object = AllocTracked(guest(), 12);
    Store32(app()->app_object, presentation_objects::kBaseVtable);
    ShutdownAppObjects(guest(), app());
    // In front end mode no release call may appear in the log, even though two objects are
    // destroyed.
    EXPECT_EQ(CallLog(), (Calls{"release controller list"}));
    EXPECT_EQ(uint32_t(app()->front_end), 0u);
    EXPECT_EQ(uint32_t(app()->app_object), 0u);
    EXPECT_EQ(heap().bytes_in_use(), baseline_);
}

TEST_F(MatchEntryTest, ShutdownInAMatchLeavesItFirst) {
    UpdateAppState(guest(), app());
    BeginAppMatch(guest(), app());
    CallLog().clear();
    ShutdownAppObjects(guest(), app());
    // Shutdown in a running match takes the whole way back, reload included, before it releases
    // the controller list.
    EXPECT_EQ(CallLog(), Joined({kReleaseCalls, kFrontEndReloadCalls, {"release controller list"}}));
    EXPECT_EQ(heap().bytes_in_use(), baseline_);
}

}  // namespace
