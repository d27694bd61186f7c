#include "generated/default/app/run_frame.h"

#include <cmath>

#include "generated/default/app/entry_call.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/network_session.h"
#include "generated/default/app/title_app.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/particle_update.h"
#include "generated/default/effects/timed_object.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/presentation/match_presentation_update.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/game_pad.h"

namespace title {

namespace {

using namespace run_frame_data;
using data_origin::C;

constexpr TitleDatum kRunFrameData[] = {
    DatumF32("app: 50 Hz frame period", kFramePeriod50, 1.0f / 50.0f, C),
    DatumF32("app: 60 Hz frame period", kFramePeriod60, 1.0f / 60.0f, C),
};
TITLE_DATA_TABLE(kRunFrameData);

constexpr double (*kReadTimer)(Guest&) = &ReadTimerSeconds;

bool QuitNow(Guest& g) { return CallEntryOf<&IsQuitRequested>(g) != 0; }

// Requests 211, 210 (with 212) and 209: each byte is cleared before its
// handler runs, so a handler that posts it again is served next frame.
void ServeFrontEndRequests(Guest& g, TitleAppPtr app) {
    if (app->request_bytes[3]) {
        app->request_bytes[3] = 0;
        GuestPtr<UiManager> ui = GetUiManager(g);
        if (ui->mode_flag == 0)
            CallEntryOf<&InitUiManagerMode>(g, ui.address(), 0u, int32_t(kNoInputMode), 0u);
        else
            CallEntryOf<&InitUiManagerMode>(g, ui.address(), ui->mode_flag, int32_t(ui->mode_value), 0u);
    }
    if (app->request_bytes[2]) {
        app->request_bytes[2] = 0;
        CallEntryOf<&ReturnToFrontEnd>(g, app.address());
        if (app->request_bytes[4]) {
            CallVirtual(g, GetOnlineManager(g), kQuitSessionSlot);
            app->request_bytes[4] = 0;
        }
    }
    if (app->request_bytes[1]) {
        app->request_bytes[1] = 0;
        CallEntryOf<&UpdateAppState>(g, app.address());
    }
}

// Request 208: the input mode of the match, then the match begins.
void ServeMatchStart(Guest& g, TitleAppPtr app) {
    if (!app->request_bytes[0]) return;
    app->request_bytes[0] = 0;
    const uint32_t log = app->input_log;
    if (log) {
        OnlineManagerPtr om(GetOnlineManager(g));
        if (om->state != 0) {
            const uint32_t host = CallEntryOf<&SessionIsHost>(g, uint32_t(om->session));
            CallEntryOf<&SetMatchInputMode>(g, log, host != 0 ? 0 : 6);
        } else {
            CallEntryOf<&SetMatchInputMode>(g, log, int32_t(app->input_mode));
        }
    }
    CallEntryOf<&BeginAppMatch>(g, app.address());
    app->hold_counter = 2;
}

// Counts the frame and sums its time; the rate is settled once, on the
// settling frame, to whichever period the average lies nearer (60 on a tie).
void MeasureFrame(TitleAppPtr app, float now) {
    const int32_t counter = int32_t(Load32(kFrameCounter)) + 1;
    Store32(kFrameCounter, uint32_t(counter));
    const float dt = now - app->last_measured;
    app->last_measured = now;
    if (counter >= 0) app->frame_time_sum = app->frame_time_sum + dt;
    if (counter == kSettleFrame) {
        const float average = LoadF32(kAverageFactor) * app->frame_time_sum;
        const bool nearer50 =
            std::fabs(average - LoadF32(kFramePeriod60)) > std::fabs(average - LoadF32(kFramePeriod50));
        Store32(gfx_data::kFrameRate, nearer50 ? 50u : 60u);
    }
}

void RunMatchWork(Guest& g, TitleAppPtr app, float step) {
    const int32_t mode = app->mode;
    if (mode != kAppMatchRunning && mode != kAppMatchGated && mode != kAppFrontEnd) return;
    // A match mode can outlive the match (a scene of it torn down in the
    // front end hands the pads back to it): with no match there is nothing
    // to step or gate, only the presentation.
    const GuestPtr<Match> match(app->match);
    const bool simulate =
        match && (mode == kAppMatchRunning ||
                  (mode == kAppMatchGated && CallEntryOf<&GetByte353>(g, match.address()) != 0));
    if (!simulate) {
        CallEntryOf<&UpdateMatchPresentation>(g, step);
        return;
    }
    const uint32_t log = app->input_log;
    // Without an input log there is no match to step, only its presentation.
    if (float(app->last_frame_start) > LoadF32(kStartThreshold) && log != 0) {
        CallEntryOf<&UpdateNetworkSession>(g, log, step, uint32_t(app->pads));
        if (CallEntryOf<&IsMatchInputRunning>(g, log) != 0)
            CallEntryOf<&StepMatchSimulation>(g, match.address(), step);
        if (CallEntryOf<&IsMatchInputRunning>(g, log) != 0) CallEntryOf<&UpdateMatchPresentation>(g, step);
    } else if (mode == kAppMatchGated) {
        CallEntryOf<&UpdateMatchPresentation>(g, step);
    }
}

}  // namespace

void RunFrame(Guest& g) {
    TitleAppPtr app = TheTitleApp();
    if (QuitNow(g)) return;
    ServeFrontEndRequests(g, app);
    if (QuitNow(g)) return;
    ServeMatchStart(g, app);

    const float now = float(CallEntryOf<kReadTimer>(g));
    if (app->mode != kAppFrontEnd) MeasureFrame(app, now);
    float step = LoadF32(int32_t(Load32(gfx_data::kFrameRate)) == 50 ? kFramePeriod50 : kFramePeriod60);

    const float now2 = float(CallEntryOf<kReadTimer>(g));
    const float dt2 = now2 - app->last_timed;
    app->last_timed = now2;
    CallEntryOf<&UpdateTimedObjectList>(g, now2);
    CallEntryOf<&UpdateParticles>(g, now2, dt2);

    if (app->mode == kAppMatchRunning && app->hold_counter > 0) {
        app->hold_counter = app->hold_counter - 1;
        step = LoadF32(kFramePeriod60);
    }
    if (app->step_freeze) step = LoadF32(kZero);
    step = std::fmin(step, LoadF32(kStepCap));
    if (float(app->last_frame_start) == LoadF32(kZero)) step = LoadF32(kZero);

    CallEntryOf<&UpdateGamePads>(g, uint32_t(app->pads));
    // The front end's frame step on the main thread, once per pass: the UI's
    // pad states, one keystroke routed to the scenes, and the UI timers.
    if (CallGuest<uint32_t>(g, GuestAddressOf<&IsUiSystemInitialised>()) != 0)
        CallGuest(g, GuestAddressOf<&UpdateUiFrame>(), 0u);
    CallEntryOf<&CompactAppHandlerLists>(g, app.address());
    RunMatchWork(g, app, step);

    float elapsed = now - app->last_frame_start;
    if (elapsed < LoadF32(kZero)) elapsed = LoadF32(kZero);
    if (Load8(kUiLoadRequest) != 0) {
        CallEntryOf<&StartProgressSaveThread>(g, GetUiManager(g).address(), 1u);
        Store8(kUiLoadRequest, 0);
    }
    CallEntryOf<&UpdateTitleAudio>(g, elapsed);
    app->last_frame_start = now;
}
TITLE_FUNCTION(0x820d08c0, RunFrame);

}  // namespace title
