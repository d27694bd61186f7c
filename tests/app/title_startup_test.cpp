// The title's start-up and shutdown against recorders in place of every
// subsystem they bring up and take down, the application's start step and
// the roster record tables.

#include "generated/default/app/title_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/app/match_entry.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/app/title_app.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/region_language.h"
#include "generated/default/core/system_services.h"
#include "generated/default/core/text_table.h"
#include "generated/default/effects/particle_system.h"
#include "generated/default/effects/random_seed.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/sound_streams.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/support/guest_fixture.h"

namespace title_startup_test {
namespace {

using namespace title;
using app_test::CallLog;
using app_test::Note;
using app_test::NoteCall;
using app_test::NoteCallText;
using app_test::NoteCallWord;
using Calls = std::vector<std::string>;

std::string Text(uint32_t address) { return address ? GuestPtr<char>(address).get() : "(null)"; }
// Samples the quiet-lookup state at the moment a fake is called, so the log shows for that step
// whether quiet lookup was on.
std::string Quiet(Guest& g) { return QuietResourceLookup(g) ? " quiet" : ""; }

uint32_t g_language = 0;
uint32_t g_text_value = 0;
uint32_t g_online = 0;
uint32_t g_ui = 0;
uint32_t g_manager = 0;
// With -2 the file counts as missing and no archive is mounted; the start-up order test sets 1 to
// get the mount.
int32_t g_file_exists = -2;

void FakeAlias(Guest&, GuestPtr<char> alias, GuestPtr<char> target) {
    Note("alias " + Text(alias.address()) + " " + Text(target.address()));
}
uint32_t FakeLanguage(Guest&) {
    Note("language");
    return g_language;
}
void FakeServices(Guest&, uint32_t) { Note("system services"); }
uint32_t FakeOnline(Guest&) {
    Note("online manager");
    return g_online;
}
void FakeTextTable(Guest&, GuestPtr<char> name, uint32_t report) {
    Note("text table " + Text(name.address()) + " " + std::to_string(report));
}
uint32_t FakeFindText(Guest&, GuestPtr<char> key) {
    Note("find " + Text(key.address()));
    return g_text_value;
}
void FakeRegistry(Guest& g, uint32_t size) {
    // Checked inside the fake because the value at the moment of the call is what counts: the word
    // must already be 0 when the registry is set up.
    EXPECT_EQ(Load32(title_startup_data::kPreRegistryWord), 0u);
    Note("registry " + std::to_string(size) + Quiet(g));
}
int32_t FakeFileExists(Guest& g, GuestPtr<char> path) {
    Note("exists " + Text(path.address()) + Quiet(g));
    return g_file_exists;
}
RenderManagerPtr FakeGetRenderManager(Guest&) { return RenderManagerPtr(g_manager); }
void FakeInitRenderManager(Guest&, RenderManagerPtr manager) {
    // Logs the word at byte 124 of the manager. The fixture puts 77 in the app's render_word, so
    // "render manager 77" shows that start-up copied it across before this call.
    Note("render manager " + std::to_string(Load32(manager.address() + 124)));
}
void FakeWorkerQueue(Guest& g, GuestPtr<char> name) {
    Note("worker queue " + Text(name.address()));
    // The later worker steps are handed the worker from this pointer; left at 0, they would log
    // their "none" and "no worker" forms. FakeDestroyWorker frees the block and clears the pointer
    // again.
    Store32(kUiWorkerPointer, AllocTracked(g, sizeof(LoadingScreenWorker)));
}
void FakeWorkerThread(Guest&, LoadingScreenWorkerPtr worker) {
    Note(worker ? "worker thread" : "worker thread (none)");
}
void FakeWorkerSequence(Guest&, LoadingScreenWorkerPtr worker, GuestPtr<char> name) {
    Note("worker sequence " + Text(name.address()) + (worker ? "" : " (no worker)"));
}
void FakeWaitWorker(Guest&, LoadingScreenWorkerPtr worker) {
    Note(worker ? "wait worker" : "wait no worker");
}
void FakeDestroyWorker(Guest& g) {
    Note("destroy worker");
    FreeTracked(g, Load32(kUiWorkerPointer));
    Store32(kUiWorkerPointer, 0);
}
void FakeParticles(Guest& g, GuestPtr<char> name) { Note("particles " + Text(name.address()) + Quiet(g)); }
void FakeTimedObjects(Guest& g, GuestPtr<char> name) {
    Note("timed objects " + Text(name.address()) + Quiet(g));
}
void FakeCreatePads(Guest& g, GuestPtr<GuestPtr<GamePad>> pads) {
    Note("create pads" + Quiet(g));
    // Four recognisable values, 0x1000 to 0x1003, let the device of each index be traced: index 2
    // must give "input device 2 4098".
    for (uint32_t i = 0; i < 4; ++i) Store32(pads.address() + 4 * i, 0x1000 + i);
}
void FakeInputDevice(Guest&, uint32_t index, uint32_t device) {
    Note("input device " + std::to_string(index) + " " + std::to_string(device));
}
void FakeStartApp(Guest&, GuestPtr<GuestPtr<GamePad>> pads, GuestPtr<char> command_line) {
    // The app must already hold the pad set when the start step is called, and the step must be
    // handed that same address.
    EXPECT_EQ(pads.address(), Load32(kTitleApp + offsetof(TitleApp, pad_set)));
    Note("start app " + Text(command_line.address()));
}
GuestPtr<UiManager> FakeGetUi(Guest&) { return GuestPtr<UiManager>(g_ui); }
void FakeModeSetup(Guest&, uint32_t ui, uint32_t mode, uint32_t user) {
    EXPECT_EQ(ui, g_ui);
    Note("mode set-up " + std::to_string(mode) + " " + std::to_string(user));
}

// Shutdown.
void FakeShutdownAppObjects(Guest&, TitleAppPtr app) {
    EXPECT_EQ(app.address(), kTitleApp);
    Note("app objects");
}
void FakeShutdownUi(Guest&, uint32_t callback) {
    Note(callback == 0x820c7d90 ? "ui system" : "ui system with another callback");
}
void FakeDestroyRenderManager(Guest&, RenderManagerPtr manager) {
    Note(manager.address() == g_manager ? "destroy render manager" : "destroy another render manager");
}
void FakeDestroyPads(Guest&, GuestPtr<GuestPtr<GamePad>> pads) {
    // Reads the first word of the pad set during the call, so the set must still be intact when
    // DestroyGamePads is reached.
    Note("destroy pads " + std::to_string(Load32(pads.address())));
}

// InitTitle and ShutdownTitle run for real, with the subsystems they call replaced by recorders.
// The globals steer what the recorders answer and are reset for each test, so the default is a
// plain start: language 0, no text entry, no online manager and no archive file.
class TitleStartupTest : public test::GuestFixture {
  protected:
    TitleStartupTest() {
        CallLog().clear();
        g_language = 0;
        g_text_value = 0;
        g_online = 0;
        g_ui = Alloc(sizeof(UiManager));
        g_manager = Alloc(sizeof(RenderManager));
        g_file_exists = -2;
        Store32(kTitleApp + offsetof(TitleApp, render_word), 77);
        fakes_.Replace<&AddPathAlias, &FakeAlias>();
        fakes_.Replace<&GetTitleLanguage, &FakeLanguage>();
        fakes_.Replace<&SeedCrtRandomFromTicks, &NoteCall<"seed">>();
        fakes_.Replace<&InitSystemServices, &FakeServices>();
        fakes_.Replace<&GetOnlineManager, &FakeOnline>();
        fakes_.Replace<&LoadTextTable, &FakeTextTable>();
        fakes_.Replace<&FindTextTableString, &FakeFindText>();
        fakes_.Replace<&InitResourceRegistry, &FakeRegistry>();
        fakes_.Replace<&FileExists, &FakeFileExists>();
        fakes_.Replace<&AddResourceKind3, &NoteCallText<"archive">>();
        fakes_.Replace<&InitTitleAudio, &NoteCall<"audio">>();
        fakes_.Replace<&GetRenderManager, &FakeGetRenderManager>();
        fakes_.Replace<&InitRenderManager, &FakeInitRenderManager>();
        fakes_.Replace<&CreateUiWorkerQueue, &FakeWorkerQueue>();
        fakes_.Replace<&StartUiWorkerThread, &FakeWorkerThread>();
        fakes_.Replace<&PreloadResourceList, &FakeWorkerSequence>();
        fakes_.Replace<&CreateRecordTables, &NoteCall<"record tables">>();
        fakes_.Replace<&BindSoundGroups, &NoteCallWord<"bind">>();
        fakes_.Replace<&InitParticleSystem, &FakeParticles>();
        fakes_.Replace<&ParseTimedObjectArray, &FakeTimedObjects>();
        fakes_.Replace<&CreateGamePads, &FakeCreatePads>();
        fakes_.Replace<&SetUiInputDevice, &FakeInputDevice>();
        fakes_.Replace<&StartApp, &FakeStartApp>();
        fakes_.Replace<&WaitUiWorker, &FakeWaitWorker>();
        fakes_.Replace<&DestroyUiWorker, &FakeDestroyWorker>();
        // ResetUiLayer is logged under the word "font", which gives the "font 1" line near the end
        // of the start-up list.
        fakes_.Replace<&ResetUiLayer, &NoteCallWord<"font">>();
        fakes_.Replace<&GetUiManager, &FakeGetUi>();
        fakes_.Replace<&SelectUiModeSetup, &FakeModeSetup>();

        fakes_.Replace<&DestroyRecordTables, &NoteCall<"destroy record tables">>();
        fakes_.Replace<&ShutdownAppObjects, &FakeShutdownAppObjects>();
        fakes_.Replace<&ShutdownUiSystem, &FakeShutdownUi>();
        fakes_.Replace<&StopAllSounds, &NoteCall<"stop sounds">>();
        fakes_.Replace<&PurgeResourceRegistry, &NoteCallWord<"purge">>();
        fakes_.Replace<&UnbindSoundGroups, &NoteCallWord<"unbind">>();
        fakes_.Replace<&ShutdownTitleAudio, &NoteCall<"shutdown audio">>();
        fakes_.Replace<&DestroyRenderManager, &FakeDestroyRenderManager>();
        fakes_.Replace<&ShutdownParticleSystem, &NoteCall<"shutdown particles">>();
        fakes_.Replace<&DestroyTimedObjectArray, &NoteCall<"destroy timed objects">>();
        fakes_.Replace<&DestroyUiManager, &NoteCall<"destroy ui manager">>();
        fakes_.Replace<&ShutdownSystemServices, &NoteCall<"shutdown services">>();
        fakes_.Replace<&DestroyGamePads, &FakeDestroyPads>();
    }
    // This switch sits in the app at a fixed guest address and changes which start-up steps run,
    // so it is put back to 0 after each test.
    ~TitleStartupTest() override { Store8(kTitleApp + offsetof(TitleApp, match_from_file), 0); }

    TitleAppPtr app() { return TitleAppPtr(kTitleApp); }
    void Init() { InitTitle(guest(), GuestPtr<char>(GuestText("cmd "))); }
    // Keeps the alias lines in call order. With position 0, rfind can match only at the start of
    // the line, which makes it a prefix test.
    static Calls Aliases() {
        Calls aliases;
        for (const std::string& call : CallLog())
            if (call.rfind("alias ", 0) == 0) aliases.push_back(call);
        return aliases;
    }

    app_test::EntryFakes fakes_;
};

TEST_F(TitleStartupTest, StartUpBringsEverythingUpInOrderWithMissesQuietWhileItLoads) {
    g_file_exists = 1;
    Init();
    // Quiet lookup must be off when the registry is set up, on at the archive check and at both
    // effects loads, and off again when the pads are created. The registry size 141557760 is 135 *
    // 1024 * 1024. The second "online manager" ends the list because g_online is 0, so there is no
    // invitation to act on.
    const Calls expected = {
        "alias d:\\ game:\\",
        "alias dvd:\\ game:\\",
        "language",
        "seed",
        "system services",
        "online manager",
        "language",
        "text table title.xml 1",
        "find matchfromfile",
        "registry 141557760",
        "exists data.zip quiet",
        "archive data.zip",
        "audio",
        "render manager 77",
        "worker queue startscreen",
        "worker thread",
        "worker sequence loadstart",
        "worker sequence loadfront",
        "record tables",
        "bind 0",
        "particles fx\\particles.xml quiet",
        "timed objects fx\\timedobjects.xml quiet",
        "create pads",
        "input device 0 4096",
        "input device 1 4097",
        "input device 2 4098",
        "input device 3 4099",
        "start app cmd ",
        "wait worker",
        "destroy worker",
        "font 1",
        "online manager",
    };
    EXPECT_EQ(CallLog(), expected);
    EXPECT_EQ(app()->match_from_file, 0);
    EXPECT_NE(uint32_t(app()->pad_set), 0u);
}

TEST_F(TitleStartupTest, EachLanguageAddsItsOwnAliasesBesideTheTwoOfEveryLanguage) {
    const Calls base = {"alias d:\\ game:\\", "alias dvd:\\ game:\\"};
    // Alias text is compared exactly, so the forward slash in fonts/label.fnt counts. The four
    // names share two targets: label and main go to wide.fnt, small and title to wide_s.fnt.
    const Calls wide_fonts = {
        "alias fonts/label.fnt fonts\\wide.fnt", "alias fonts\\main.fnt fonts\\wide.fnt",
        "alias fonts\\small.fnt fonts\\wide_s.fnt", "alias fonts\\title.fnt fonts\\wide_s.fnt"};
    auto localised = [](const std::string& n) {
        return Calls{"alias sound\\speech\\ sound\\speech_" + n + "\\",
                     "alias ui\\text\\ ui\\text_" + n + "\\", "alias ui\\images\\ ui\\images_" + n + "\\",
                     "alias movies\\ movies_" + n + "\\",
                     "alias sound\\announcer\\ sound\\announcer_" + n + "\\"};
    };
    struct Case {
        uint32_t language;
        Calls added;
    };
    // Language 1 adds fonts only, and 2, 3 and 5 add folders only. For 0, 4, 6 and 11 nothing may
    // be added to the two base aliases.
    const Case cases[] = {
        {0, {}}, {1, wide_fonts}, {2, localised("2")}, {3, localised("3")}, {4, {}}, {5, localised("5")},
        {6, {}}, {11, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        CallLog().clear();
        g_language = c.language;
        Init();
        Calls expected = base;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Aliases(), expected);
        // Each Init leaves a new pad set in the app and this loop does not run ShutdownTitle, so
        // the set is freed here before the next Init overwrites its address.
        FreeTracked(guest(), app()->pad_set);
    }
}

TEST_F(TitleStartupTest, TheTextTablesSwitchStartsADirectMatchWithoutRecordTablesOrFrontEndSounds) {
    g_text_value = GuestText("1");
    Init();
    EXPECT_EQ(app()->match_from_file, 1);
    // Log entries are compared whole, so "bind 0" counts just that exact entry. The loadstart
    // sequence, checked next, must still run once in a direct match.
    for (const char* skipped : {"record tables", "bind 0", "worker sequence loadfront"})
        EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), skipped), 0) << skipped;
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "worker sequence loadstart"), 1);

    CallLog().clear();
    // Cleared by hand, so the second half shows that the text "0" does not turn the switch on; it
    // does not show that start-up clears an old value.
    app()->match_from_file = 0;
    g_text_value = GuestText("0");
    Init();
    EXPECT_EQ(app()->match_from_file, 0);
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "record tables"), 1);
}

TEST_F(TitleStartupTest, AnInvitationAtStartUpSetsUpTheUiModeForTheInvitedUser) {
    // The same manager, with user 2 in it, serves both runs. Setting invitation_pending before the
    // second is what has to bring the mode set-up.
    OnlineManagerPtr online(Alloc(sizeof(OnlineManager)));
    online->user_index = 2;
    g_online = online.address();
    app()->mode = kAppFrontEnd;
    Init();
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "mode set-up 0 2"), 0);

    CallLog().clear();
    online->invitation_pending = 1;
    Init();
    // Mode 0 for user 2 must be the very last start-up call, and the UI's first controller entry
    // then holds the invited user too.
    EXPECT_EQ(CallLog().back(), "mode set-up 0 2");
    EXPECT_EQ(int32_t(GuestPtr<UiManager>(g_ui)->controller[0]), 2);
}

TEST_F(TitleStartupTest, WithoutAnArchiveFileNoArchiveIsMounted) {
    // g_file_exists is still the fixture's -2, so the mount has to be skipped.
    Init();
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "archive data.zip"), 0);
}

TEST_F(TitleStartupTest, ShutdownStopsTheSoundsBeforeThePurgeAndFreesThePads) {
    // A tracked block, because shutdown frees the pad set. Its first word, 0x1234, comes back as
    // 4660 in the last line of the log.
    const uint32_t pads = AllocTracked(guest(), 16);
    Store32(pads, 0x1234);
    app()->pad_set = pads;
    app()->pads = pads;
    ShutdownTitle(guest());
    // The sounds must stop before the purge, since a sound that is still playing may use data the
    // registry holds. Audio itself goes down only after both unbind calls.
    const Calls expected = {"destroy record tables",
                            "app objects",
                            "ui system",
                            "stop sounds",
                            "purge 1",
                            "unbind 1",
                            "unbind 0",
                            "shutdown audio",
                            "destroy render manager",
                            "shutdown particles",
                            "destroy timed objects",
                            "destroy ui manager",
                            "shutdown services",
                            "destroy pads 4660"};
    EXPECT_EQ(CallLog(), expected);
    // The words keep their values.
    EXPECT_EQ(uint32_t(app()->pad_set), pads);
    EXPECT_EQ(uint32_t(app()->pads), pads);
}

TEST_F(TitleStartupTest, ShutdownWithoutPadsDestroysNone) {
    // With 0 in pad_set the pad step is skipped, so the call before it becomes the last one
    // logged.
    app()->pad_set = 0;
    ShutdownTitle(guest());
    EXPECT_EQ(CallLog().back(), "shutdown services");
}

// The start step and the record tables run for real.
class TitleStartStepTest : public test::GuestFixture {
  protected:
    app_test::EntryFakes fakes_;
};

void FakeInitAppObject(Guest&, TitleAppPtr, GuestPtr<char> command_line) {
    Note("app object " + Text(command_line.address()));
}
void FakeInitClock(Guest&, double start) { Note("clock " + std::to_string(start)); }

TEST_F(TitleStartStepTest, StartAppKeepsThePadsAndStartsTheFrameTimingTwentyFramesEarly) {
    CallLog().clear();
    fakes_.Replace<&InitAppObject, &FakeInitAppObject>();
    fakes_.Replace<&InitTitleClock, &FakeInitClock>();
    TitleAppPtr app(kTitleApp);
    // Non-zero values go in first, so the zeros found afterwards must have been written by
    // StartApp; the two functions replaced above do not touch these fields.
    app->last_frame_start = 5.0f;
    app->frame_time_sum = 6.0f;
    app->last_measured = 7.0f;
    const uint32_t pads = Alloc(16);
    StartApp(guest(), GuestPtr<GuestPtr<GamePad>>(pads), GuestPtr<char>(GuestText("x ")));
    EXPECT_EQ(CallLog(), (Calls{"app object x ", "clock 0.000000"}));
    EXPECT_EQ(uint32_t(app->pads), pads);
    EXPECT_EQ(float(app->last_frame_start), 0.0f);
    EXPECT_EQ(float(app->frame_time_sum), 0.0f);
    EXPECT_EQ(float(app->last_measured), 0.0f);
    EXPECT_EQ(int32_t(app->hold_counter), 2);
    EXPECT_EQ(int32_t(Load32(run_frame_data::kFrameCounter)), -20);
}

TEST_F(TitleStartStepTest, WithoutRosterFilesTheRecordTablesHoldEmptyRecordsAndAreFreedWhole) {
    CreateRecordTables(guest());
    for (uint32_t i = 0; i < kRosterTeamCount; ++i) {
        // An entry is a 4-byte guest pointer, so entry i lies at 4 * i. A null must stop the test
        // here because the lines below read through the pointer.
        GuestPtr<RosterTeam> team(Load32(kGroupRecordTable + 4 * i));
        ASSERT_TRUE(team) << i;
        EXPECT_EQ(int32_t(team->id), 0);
        for (uint32_t k = 0; k < kTeamPlayerCount; ++k) {
            const uint32_t player = team->players[k];
            ASSERT_NE(player, 0u);
            for (uint32_t b = 0; b < sizeof(RosterPlayer); ++b)
                ASSERT_EQ(Load8(player + b), 0) << i << " " << k;
        }
    }
    for (uint32_t i = 0; i < kRosterPlayerCount; ++i) {
        // This table points straight at player records, whereas the loop above reaches its players
        // through a team.
        const uint32_t player = Load32(kMemberRecordTable + 4 * i);
        ASSERT_NE(player, 0u);
        for (uint32_t b = 0; b < sizeof(RosterPlayer); ++b) ASSERT_EQ(Load8(player + b), 0) << i;
    }
    DestroyRecordTables(guest());
    // Destroying must also clear the table entries: the second destroy below finds these zeros and
    // so has nothing to free twice.
    for (uint32_t i = 0; i < kRosterTeamCount; ++i) EXPECT_EQ(Load32(kGroupRecordTable + 4 * i), 0u);
    for (uint32_t i = 0; i < kRosterPlayerCount; ++i) EXPECT_EQ(Load32(kMemberRecordTable + 4 * i), 0u);
    // Tables that were never made free nothing.
    DestroyRecordTables(guest());
}

}  // namespace
}  // namespace title_startup_test
