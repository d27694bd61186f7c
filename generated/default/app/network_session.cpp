/*
 * Each update carries dt through a one-time pad binding, a networked section and a sampling loop,
 * all of which keep their state in words of the log. The networked section runs only when the log
 * holds an exchange object, and it returns before sampling until the running byte is set. A
 * requested match restore ends the update early as well. Otherwise elapsed time is cut into whole
 * periods, and each one turns the pads into input frames through SamplePad and
 * RecordLocalPadInput.
 */
#include "generated/default/app/network_session.h"

#include <cmath>

#include "generated/default/app/app_data.h"
#include "generated/default/app/input_exchange.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/game_pad.h"

namespace title {

namespace {

using namespace match_input_log;

struct SessionButtonRow {
    int32_t channel;
    uint16_t bit;
};
// Rows are ORed together independently, so a channel may set several bits: channel 8 is listed
// twice and gives 0x0004 | 0x0008 = 0x000C when down.
constexpr SessionButtonRow kSessionButtonRows[] = {
    {1, 0x0001},  {0, 0x0002}, {2, 0x0040},  {3, 0x1000},  {8, 0x0004},  {8, 0x0008},
    {15, 0x0020}, {4, 0x0080}, {10, 0x0100}, {11, 0x0200}, {12, 0x0400}, {13, 0x0800},
};

// Controller indexes the pad table has room for.
constexpr int32_t kSessionControllerCount = 4;

// A pad address of 0 yields neutral input, which is how an unbound player is sampled.
PadInput SamplePad(Guest& g, uint32_t pad) {
    PadInput input{0, 0, 0};
    if (pad == 0) return input;
    const float angle = LoadF32(app_data::kStickAngle);
    const float scale = LoadF32(app_data::kStickScale);
    const GuestPtr<GamePad> p(pad);
    // The narrowing keeps the low eight bits of the truncated value: -2.7 becomes -2 and is stored
    // as 0xFE. A NaN reading saturates to INT32_MIN, whose low byte is 0.
    input.axis0 = uint8_t(SaturatingStickValue(float(PadLeftStickX(g, p, angle) * scale)));
    input.axis1 = uint8_t(SaturatingStickValue(float(PadLeftStickY(g, p, angle) * scale)));
    for (const SessionButtonRow& row : kSessionButtonRows)
        if (IsPadChannelDown(g, p, row.channel)) input.buttons |= row.bit;
    return input;
}

void BindSessionPads(Guest& g, uint32_t log, uint32_t pad_table) {
    const int32_t count = int32_t(Load32(log + kLocalPlayers));
    AssertMsg(g, count != 0, app_data::kNoLocalPlayersMessage);
    const uint32_t ui = GetUiManager(g).address();
    // The log has pad words for two players, so a larger count binds just the first two.
    for (int32_t i = 0; i < count && i < 2; ++i) {
        const int32_t controller =
            ui != 0 ? int32_t(Load32(ui + offsetof(UiManager, controller) + 4 * uint32_t(i))) : -1;
        // A controller outside the table (99: none) binds no pad.
        const uint32_t pad = controller >= 0 && controller < kSessionControllerCount && pad_table != 0
                                 ? Load32(pad_table + 4 * uint32_t(controller))
                                 : 0;
        Store32(log + kPadObject0 + 4 * uint32_t(i), pad);
        if (pad != 0) SetObjectByte64(g, GuestPtr<GamePad>(pad), 0);
    }
    // Stops later updates from binding again.
    Store8(log + kBound, 1);
    // Both clocks start at a full period, so the first update with a positive dt already exceeds
    // it and does one step.
    const float period = LoadF32(app_data::kInputPeriod);
    StoreF32(log + kSampleClock, period);
    StoreF32(log + kExchangeClock, period);
}

}  // namespace

// Casting a float outside the int32 range is undefined in C++, so those cases are settled first.
// The literal 2147483647.0f rounds to 2^31, which makes >= the right test; the next float below
// it, 2147483520, still converts.
int32_t SaturatingStickValue(float scaled) {
    if (std::isnan(scaled)) return INT32_MIN;
    if (scaled >= 2147483647.0f) return INT32_MAX;
    if (scaled <= -2147483648.0f) return INT32_MIN;
    return int32_t(scaled);
}

void UpdateNetworkSession(Guest& g, uint32_t log, float dt, uint32_t pad_table) {
    const float period = LoadF32(app_data::kInputPeriod);
    if (Load8(log + kBound) == 0) BindSessionPads(g, log, pad_table);

    const uint32_t x = Load32(log + kExchange);
    if (x != 0) {
        const float timer = LoadF32(log + kHandshakeTimer);
        // The handshake goes out once the timer has dropped below 0 with no peer input received;
        // in every other case the timer keeps falling by dt.
        if (timer < 0.0f && HasReceivedPeerInput(g, x) == 0) {
            SendSessionHandshake(g);
        } else {
            StoreF32(log + kHandshakeTimer, timer - dt);
        }
        if (Load8(log + kHandshakeSeen) != 0) {
            const float delay = LoadF32(log + kStartDelay);
            // Running is set by the update that finds the delay used up, not by the one that uses
            // it up: with a delay of 0.05 and dt 0.03 the word goes to 0.02, then -0.01, and the
            // third update sets the byte.
            if (delay > 0.0f) {
                StoreF32(log + kStartDelay, delay - dt);
            } else {
                Store8(log + kRunning, 1);
            }
        }
        float clock = LoadF32(log + kExchangeClock) + dt;
        // Catches up after a long frame: a clock of 2.5 periods gives two exchanges and keeps half
        // a period. It runs before the running check below, so messages also flow while the start
        // is pending.
        while (clock > period) {
            ExchangeSessionMessages(g, x, Load8(log + kRunning));
            clock -= period;
        }
        StoreF32(log + kExchangeClock, clock);
        if (Load8(log + kRunning) == 0) return;
    }

    const uint32_t match = Load32(kTitleApp + app_data::kTitleAppMatch);
    const GuestPtr<Match> match_ptr(match);
    if (match != 0 && IsRestoreRequested(g, match_ptr) != 0) {
        StoreF32(log + kSampleClock, period);
        // The replay rewinds the step index, but the frames the log already
        // handed out or sent cannot come again (the peer has acknowledged
        // them and sends them no more), so neither counter ever moves back:
        // the live run after the replay finds the frames it needs where they
        // were. A base that moves on takes its slots with it.
        const int32_t next = int32_t(match_ptr->step_index) + 1;
        if (next > int32_t(Load32(log + kNextLocalFrame))) Store32(log + kNextLocalFrame, uint32_t(next));
        if (next > int32_t(Load32(log + kBase))) MoveMatchInputLogBase(log, next);
        return;
    }

    float clock = LoadF32(log + kSampleClock) + dt;
    StoreF32(log + kSampleClock, clock);
    // Written as a negated comparison so that a NaN clock returns too.
    if (!(clock > period)) return;
    const uint32_t in_match_scene = Load32(app_data::kInMatchSceneHandle);
    for (;;) {
        // While paused the loop still uses up its periods but records nothing and leaves the frame
        // number alone, so no backlog of samples builds up.
        const bool paused = match != 0 && GetByte381(g, match_ptr) != 0;
        const int32_t frame = int32_t(Load32(log + kNextLocalFrame));
        int32_t pad_index = -1;
        for (int32_t i = 0; i < int32_t(Load32(log + kLocalPlayers)); ++i) {
            // Outside the match scene this neutral input is what gets recorded, so frame numbers
            // go on without a gap.
            PadInput input{0, 0, 0};
            if (i < 2 && GetCurrentSceneHandle(g) == in_match_scene)
                input = SamplePad(g, Load32(log + kPadObject0 + 4 * uint32_t(i)));
            if (i < 2) pad_index = int32_t(Load32(log + (i == 0 ? kLocalPad0 : kLocalPad1)));
            if (!paused && pad_index != -1) RecordLocalPadInput(g, log, pad_index, frame, input);
        }
        // Advanced after the player loop, so the local players' inputs share one frame number.
        if (!paused) Store32(log + kNextLocalFrame, uint32_t(frame + 1));
        clock -= period;
        StoreF32(log + kSampleClock, clock);
        if (!(clock > period)) break;
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateNetworkSession);

}  // namespace title
