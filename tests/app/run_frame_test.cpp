// The per-frame function against recorders in every callee's entry and a
// scripted clock: request service, the display-rate settling and the step.

#include "generated/default/app/run_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "generated/default/app/match_entry.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/network_session.h"
#include "generated/default/app/title_app.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/services_data.h"
#include "generated/default/effects/particle_update.h"
#include "generated/default/effects/timed_object.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/presentation/match_presentation_update.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/game_pad.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace title::run_frame_data;
using app_test::Note;

// The readings still to be handed out, oldest first. The queue is static because FakeClock is a
// plain function and cannot reach the fixture.
std::deque<double>& Clock() {
    static std::deque<double> clock;
    return clock;
}
double g_clock_now = 0.0;
// Hands out the scripted readings in turn. When they run out it repeats the last one, so a further
// reading sees no time pass.
double FakeClock(Guest&) {
    if (!Clock().empty()) {
        g_clock_now = Clock().front();
        Clock().pop_front();
    }
    return g_clock_now;
}
uint32_t g_session_host = 0;
uint32_t FakeSessionIsHost(Guest&, SessionBasePtr) { return g_session_host; }
uint32_t FakeInputRunning(Guest&, uint32_t) { return 1; }
uint32_t FakeByte353(Guest&, GuestPtr<Match>) { return 0; }
void FakeStep(Guest&, GuestPtr<Match>, float step) { Note("step " + std::to_string(step)); }
void FakePresentation(Guest&, float step) { Note("present " + std::to_string(step)); }
void FakeInputMode(Guest&, uint32_t, int32_t index) { Note("input mode " + std::to_string(index)); }
void FakeBegin(Guest&, TitleAppPtr) { Note("begin"); }
void FakeFrontEnd(Guest&, TitleAppPtr) { Note("front end"); }
// Raises a quit from inside a request being served, to test what the frame still does after it.
void FakeQuittingFrontEnd(Guest& g, TitleAppPtr) {
    Note("front end");
    RequestQuit(g);
}
void FakeAppState(Guest&, TitleAppPtr) { Note("app state"); }
void FakeUiMode(Guest&, uint32_t, uint8_t flag, int32_t value, uint8_t) {
    Note("ui mode " + std::to_string(flag) + " " + std::to_string(value));
}
void IgnoreClock(Guest&, float) {}
void IgnoreTwo(Guest&, float, float) {}
void IgnorePads(Guest&, GuestPtr<GuestPtr<GamePad>>) {}
void IgnoreApp(Guest&, TitleAppPtr) {}
void IgnoreSession(Guest&, uint32_t, float, uint32_t) {}
// Stands in for IgnoreSession where a test has to see whether the session is updated at all, and
// with which log address.
void NoteSession(Guest&, uint32_t log, float, uint32_t) { Note("session " + std::to_string(log)); }
void Quit212(Guest&, uint32_t) { Note("quit session"); }
uint32_t g_ui_up = 0;
uint32_t FakeUiUp(Guest&) { return g_ui_up; }
void FakeUiFrame(Guest&, uint32_t mode) { Note("ui frame " + std::to_string(mode)); }

// A typed pointer fixes the signature, so that the function can be passed to Replace as a template
// argument.
constexpr double (*kReadTimer)(Guest&) = &ReadTimerSeconds;
constexpr float kP60 = 1.0f / 60.0f, kP50 = 1.0f / 50.0f;

class RunFrameTest : public test::GuestFixture {
  protected:
    RunFrameTest() {
        // The call log, the clock and the g_ variables outlive a fixture, so each test has to
        // start by resetting them.
        app_test::CallLog().clear();
        Clock().clear();
        g_clock_now = 0.0;
        g_session_host = 0;
        fakes_.Replace<kReadTimer, &FakeClock>();
        fakes_.Replace<&SessionIsHost, &FakeSessionIsHost>();
        fakes_.Replace<&IsMatchInputRunning, &FakeInputRunning>();
        fakes_.Replace<&GetByte353, &FakeByte353>();
        fakes_.Replace<&StepMatchSimulation, &FakeStep>();
        fakes_.Replace<&UpdateMatchPresentation, &FakePresentation>();
        fakes_.Replace<&SetMatchInputMode, &FakeInputMode>();
        fakes_.Replace<&BeginAppMatch, &FakeBegin>();
        fakes_.Replace<&ReturnToFrontEnd, &FakeFrontEnd>();
        fakes_.Replace<&UpdateAppState, &FakeAppState>();
        fakes_.Replace<&InitUiManagerMode, &FakeUiMode>();
        fakes_.Replace<&UpdateTimedObjectList, &IgnoreClock>();
        fakes_.Replace<&UpdateParticles, &IgnoreTwo>();
        fakes_.Replace<&UpdateGamePads, &IgnorePads>();
        fakes_.Replace<&CompactAppHandlerLists, &IgnoreApp>();
        fakes_.Replace<&UpdateNetworkSession, &IgnoreSession>();
        fakes_.Replace<&UpdateTitleAudio, &IgnoreClock>();
        fakes_.Replace<&IsUiSystemInitialised, &FakeUiUp>();
        fakes_.Replace<&UpdateUiFrame, &FakeUiFrame>();
        g_ui_up = 0;
        // As start-up leaves the timing fields.
        app_ = TheTitleApp();
        app_->last_frame_start = 0.0f;
        app_->frame_time_sum = 0.0f;
        app_->last_measured = 0.0f;
        app_->hold_counter = 2;
        // The counter starts below zero; tests of frames that must not measure check that it is
        // still -20.
        Store32(kFrameCounter, uint32_t(-20));
        Store32(gfx_data::kFrameRate, 60);
        app_->match = Alloc(512);
        app_->input_log = Alloc(64);
        // The online manager's slot 12 is a recorder.
        OnlineManagerPtr om(GetOnlineManager(guest()));
        const uint32_t table = Alloc(4 * 32);
        // The table is copied and only the copy changed, so the manager's other slots keep their
        // functions and the original table stays as it was.
        std::memcpy(GuestToHost(table), GuestToHost(om->vtable), 4 * 32);
        // The slot gets an address in the test code area, and the patch below ties that address to
        // Quit212. A virtual call through the slot then lands in the log.
        Store32(table + 4 * kQuitSessionSlot, kQuitSessionRecorder);
        om->vtable = table;
        test::PatchFunction(base(), kQuitSessionRecorder, &TranslatedEntry<&Quit212>);
    }
    // One frame whose two clock readings are `t`.
    std::vector<std::string> Frame(double t) {
        app_test::CallLog().clear();
        // With both readings equal no time passes inside a frame; it passes only between one call
        // and the next.
        Clock().assign({t, t});
        RunFrame(guest());
        return app_test::CallLog();
    }
    static constexpr uint32_t kQuitSessionRecorder = tern::memory::kTestCodeBase + 0x7a0;
    app_test::EntryFakes fakes_;
    TitleAppPtr app_;
};

// Steps are compared as text with six decimals: 1/60 reads 0.016667 and 1/50 reads 0.020000, so
// rounding beyond that does not matter.
std::string Step(float s) { return "step " + std::to_string(s); }
std::string Present(float s) { return "present " + std::to_string(s); }

TEST_F(RunFrameTest, FiftyHertzFramesSettleTheRateOnTheHundredAndTwentiethMeasuredFrame) {
    app_->mode = kAppMatchRunning;
    // The frames come 0.02 s apart while the rate still says 60. Frame 119 must not change it yet,
    // and frame 120, at 2.4 s, must.
    for (int frame = 1; frame <= 119; ++frame) Frame(frame / 50.0);
    EXPECT_EQ(Load32(gfx_data::kFrameRate), 60u);
    Frame(120 / 50.0);
    EXPECT_EQ(Load32(gfx_data::kFrameRate), 50u);
    // From then on the step is the 50 Hz period.
    EXPECT_EQ(Frame(121 / 50.0), (std::vector<std::string>{Step(kP50), Present(kP50)}));
}

TEST_F(RunFrameTest, TheFrontEndNeverMeasures) {
    app_->mode = kAppFrontEnd;
    for (int frame = 1; frame <= 200; ++frame) Frame(frame / 50.0);
    // The same 50 Hz spacing as above, for more frames than settling takes, so only the mode can
    // be what holds the rate at 60.
    EXPECT_EQ(Load32(gfx_data::kFrameRate), 60u);
    EXPECT_EQ(int32_t(Load32(kFrameCounter)), -20);
}

TEST_F(RunFrameTest, StepsFollowTheFirstFrameTheHoldAndTheFreeze) {
    app_->mode = kAppMatchRunning;
    // The rate is set to 50 so that a held step of 1/60 can be told from a normal one of 1/50.
    Store32(gfx_data::kFrameRate, 50);
    // The first frame steps zero, and does not reach the simulation before
    // the start threshold.
    EXPECT_EQ(Frame(1.0), (std::vector<std::string>{}));
    app_->hold_counter = 0;
    app_->request_bytes[0] = 1;  // request 208: the hold starts again
    // Serving the request starts the match before this frame's step. The hold then covers this
    // frame and the next at 1/60, and the third returns to 1/50.
    EXPECT_EQ(Frame(1.02), (std::vector<std::string>{"input mode 0", "begin", Step(kP60), Present(kP60)}));
    EXPECT_EQ(Frame(1.04), (std::vector<std::string>{Step(kP60), Present(kP60)}));
    EXPECT_EQ(Frame(1.06), (std::vector<std::string>{Step(kP50), Present(kP50)}));
    app_->step_freeze = 1;
    // The freeze makes the step zero but does not skip the calls: simulation and presentation
    // still run.
    EXPECT_EQ(Frame(1.08), (std::vector<std::string>{Step(0.0f), Present(0.0f)}));
}

TEST_F(RunFrameTest, AMatchWithoutAnInputLogIsNeverStepped) {
    app_->mode = kAppMatchRunning;
    app_->input_log = 0;
    // With the recorder in place, a session update with log 0 would show in the list. The list
    // stays empty, so neither the session, the step nor the presentation runs.
    fakes_.Replace<&UpdateNetworkSession, &NoteSession>();
    Frame(1.0);
    EXPECT_EQ(Frame(1.02), (std::vector<std::string>{}));
}

// A match mode left behind in the front end (the match released) asks
// nothing of a match: no step, no gate read, only the presentation.
TEST_F(RunFrameTest, AMatchModeWithoutAMatchOnlyPresents) {
    app_->match = 0;
    app_->hold_counter = 0;
    fakes_.Replace<&UpdateNetworkSession, &NoteSession>();
    // Uses up the first frame, whose step is zero, so that the frames below have a normal one.
    Frame(1.0);
    for (int32_t mode : {kAppMatchRunning, kAppMatchGated}) {
        app_->mode = mode;
        // Both passes use the same time, yet the step is 1/60 in each: it comes from the frame
        // rate and not from the time that passed.
        EXPECT_EQ(Frame(1.02), (std::vector<std::string>{Present(kP60)})) << mode;
    }
}

TEST_F(RunFrameTest, RequestsAreServedOnceAndTwoHundredTwelveWaitsForTwoHundredTen) {
    app_->mode = kAppFrontEnd;
    // A start time other than 0 keeps the next frame from counting as the first one, so it steps
    // 1/60 at once.
    app_->last_frame_start = 5.0f;
    app_->request_bytes[4] = 1;
    // Byte 4 is raised alone here, and no quit is logged: the request stays pending.
    EXPECT_EQ(Frame(6.0), (std::vector<std::string>{Present(kP60)}));
    // The bytes are raised in the order 2, 1, 3, but the log shows the frame's own order. Byte 2
    // brings the front end, and the waiting quit follows right after it in the same frame.
    app_->request_bytes[2] = 1;
    app_->request_bytes[1] = 1;
    app_->request_bytes[3] = 1;
    EXPECT_EQ(Frame(6.1), (std::vector<std::string>{"ui mode 0 99", "front end", "quit session", "app state",
                                                    Present(kP60)}));
    EXPECT_EQ(app_->request_bytes[4], 0);
    // Another frame serves nothing more, so the bytes were cleared when their requests were
    // served.
    EXPECT_EQ(Frame(6.2), (std::vector<std::string>{Present(kP60)}));
}

TEST_F(RunFrameTest, AQuitRaisedWhileRequestsAreServedStopsTheFrameBeforeTheMatchStart) {
    fakes_.Replace<&ReturnToFrontEnd, &FakeQuittingFrontEnd>();
    app_->mode = kAppMatchRunning;
    app_->request_bytes[2] = 1;
    app_->request_bytes[0] = 1;
    EXPECT_EQ(Frame(1.0), (std::vector<std::string>{"front end"}));
    // The match start was requested too but never reached: its byte is still raised, and the frame
    // ended with no step, no presentation and no frame counted.
    EXPECT_EQ(app_->request_bytes[0], 1);
    EXPECT_EQ(int32_t(Load32(kFrameCounter)), -20);
    // Lowers the quit flag in guest memory again, so that it does not outlast this test.
    Store8(services_data::kQuitRequestFlag, 0);
}

TEST_F(RunFrameTest, AnOnlineSessionPicksTheInputModeByHost) {
    OnlineManagerPtr om(GetOnlineManager(guest()));
    // State 3 together with a session is what makes the frame ask who the host is.
    om->state = 3;
    om->session = Alloc(256);
    struct Case {
        uint32_t host;
        std::string mode;
    };
    for (const Case& c : {Case{1, "input mode 0"}, Case{0, "input mode 6"}}) {
        g_session_host = c.host;
        app_->request_bytes[0] = 1;
        // The input mode is set before the match begins, so it is the first entry of the log.
        EXPECT_EQ(Frame(1.0).front(), c.mode);
    }
    // The session address stays set, so it is the state alone that sends the frame back to the
    // app's own input mode, 4.
    om->state = 0;
    app_->input_mode = 4;
    app_->request_bytes[0] = 1;
    EXPECT_EQ(Frame(1.0).front(), "input mode 4");
}

TEST_F(RunFrameTest, TheUiFrameStepRunsOncePerFrameInEveryModeOnceTheUiIsUp) {
    // The first frame's step is zero, but the presentation is still called with it.
    EXPECT_EQ(Frame(1.0), (std::vector<std::string>{Present(0.0f)})) << "no UI yet: no UI step";
    g_ui_up = 1;
    EXPECT_EQ(Frame(1.1), (std::vector<std::string>{"ui frame 0", Present(kP60)}));
    app_->mode = kAppMatchRunning;
    // The UI step comes before the simulation and the presentation, and appears once although both
    // of them run.
    EXPECT_EQ(Frame(1.2), (std::vector<std::string>{"ui frame 0", Step(kP60), Present(kP60)}));
}

}  // namespace
