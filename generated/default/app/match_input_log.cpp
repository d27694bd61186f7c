/*
 * Keeps a window of input frames in guest memory in which slot k stands for frame base + k. Local
 * and remote inputs go through RecordPadInput, which fills one pad of a slot and marks it present;
 * IsMatchInputFrameComplete tests those marks. TakeMatchInputFrame hands out the frame at the
 * base, shifts the rest down one slot and advances the base, so frames have to be taken in order.
 * PeekMatchInputFrame reads ahead and changes nothing in the log. SetMatchInputMode chooses the
 * pads in use and, for a networked mode, the exchange that outgoing inputs are queued on.
 */
#include "generated/default/app/match_input_log.h"

#include <algorithm>
#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/app/input_exchange.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

using namespace match_input_log;

int32_t LogWord(uint32_t log, uint32_t offset) { return int32_t(Load32(log + offset)); }
void SetLogWord(uint32_t log, uint32_t offset, int32_t v) { Store32(log + offset, uint32_t(v)); }
uint32_t SlotAddress(uint32_t log, int32_t k) { return Load32(log + kFrames) + kFrameSize * uint32_t(k); }

// Frame -1 is the same mark as the 0xFFFFFFFF word of an empty slot.
constexpr MatchInputFrame kNeutralFrame{-1, {0, 0}, {{0, 0, 0}, {0, 0, 0}}};

// The count comes from the mode copy and is capped at 2 because a slot has two present bytes and
// two pad inputs. Zero or a negative count makes the loops over pads run no times.
int32_t PadCountOf(uint32_t log) {
    const int32_t count = LogWord(log, kPadCount);
    return count > 2 ? 2 : count;
}

}  // namespace

PadInput LoadPadInput(uint32_t a) { return {Load8(a), Load8(a + 1), Load16(a + 2)}; }

void StorePadInput(uint32_t a, const PadInput& input) {
    Store8(a, input.axis0);
    Store8(a + 1, input.axis1);
    Store16(a + 2, input.buttons);
}

MatchInputFrame LoadMatchInputFrame(uint32_t a) {
    return {int32_t(Load32(a)), {Load8(a + 4), Load8(a + 5)}, {LoadPadInput(a + 6), LoadPadInput(a + 10)}};
}

// Writes 14 of the 16 bytes; the two reserved bytes at +14 keep what they held.
void StoreMatchInputFrame(uint32_t a, const MatchInputFrame& f) {
    Store32(a, uint32_t(f.frame));
    Store8(a + 4, f.present[0]);
    Store8(a + 5, f.present[1]);
    StorePadInput(a + 6, f.pad[0]);
    StorePadInput(a + 10, f.pad[1]);
}

int32_t InputWindowSize() { return int32_t(Load32(app_data::kInputWindowSize)); }

void ConstructMatchInputLog(Guest& g, uint32_t log) {
    Store8(log + kBound, 0);
    const int32_t n = InputWindowSize();
    // A count of 0x10000000 times 16 would wrap to 0 in 32 bits, so such counts ask for 0xFFFFFFFF
    // bytes instead. A negative count lands there too, since it is compared unsigned.
    const uint32_t bytes = uint32_t(n) > 0x0FFFFFFFu ? 0xFFFFFFFFu : uint32_t(n) * kFrameSize;
    const uint32_t frames = AllocTracked(g, bytes);
    Store32(log + kFrames, frames);
    // Marks each slot empty through its frame word and present bytes only; the pad bytes stay as
    // allocated, so they mean nothing until a present byte is set.
    for (int32_t k = 0; frames != 0 && k < n; ++k) {
        Store32(frames + kFrameSize * uint32_t(k), 0xFFFFFFFFu);
        Store8(frames + kFrameSize * uint32_t(k) + 4, 0);
        Store8(frames + kFrameSize * uint32_t(k) + 5, 0);
    }
    const uint32_t mode = app_data::kInputModeTable + 24 * uint32_t(kDefaultMode);
    for (uint32_t i = 0; i < 24; i += 4) Store32(log + kMode + i, Load32(mode + i));
    SetLogWord(log, kNextLocalFrame, 0);
    SetLogWord(log, kBase, 0);
    SetLogWord(log, kHighest, 0);
    Store32(log + kExchange, 0);
    StoreF32(log + kHandshakeTimer, LoadF32(app_data::kInputFloatOne));
}
TITLE_FUNCTION_SYNTHETIC(ConstructMatchInputLog);

void SetMatchInputMode(Guest& g, uint32_t log, int32_t index) {
    TERN_LOG_DEBUG("app", "match input mode {}", index);
    if (index < 0 || index >= kModeCount) {
        AssertMsg(g, 0, app_data::kInputModeRangeMessage, index);
        return;
    }
    const uint32_t mode = app_data::kInputModeTable + 24 * uint32_t(index);
    for (uint32_t i = 0; i < 24; i += 4) Store32(log + kMode + i, Load32(mode + i));
    // Reads the word just copied, so the new mode decides here, not the one before it.
    if (LogWord(log, kNetworked) > 0) {
        const uint32_t old = Load32(log + kExchange);
        if (old != 0) {
            ReleaseInputExchange(g, old);
            FreeTracked(g, old);
        }
        uint32_t x = AllocTracked(g, input_exchange::kSize);
        if (x != 0) ConstructInputExchange(g, x, log);
        Store32(log + kExchange, x);
        // With an exchange in place IsMatchInputRunning gives this byte, so a fresh exchange
        // starts out as not running.
        Store8(log + kRunning, 0);
        Store8(log + kHandshakeSeen, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SetMatchInputMode);

// Makes slot 0 stand for frame 1. The slots, the mode and the exchange are left as they are.
void ResetMatchInputLog(Guest&, uint32_t log) {
    SetLogWord(log, kNextLocalFrame, 1);
    SetLogWord(log, kBase, 1);
    SetLogWord(log, kHighest, 1);
    StoreF32(log + kSampleClock, 0.0f);
}
TITLE_FUNCTION_SYNTHETIC(ResetMatchInputLog);

void MoveMatchInputLogBase(uint32_t log, int32_t base) {
    const uint32_t frames = Load32(log + kFrames);
    const int64_t n = InputWindowSize();
    // Taken in 64 bits so that the difference of two 32-bit frame numbers cannot overflow. With 8
    // slots, going from base 10 to 13 gives shift 3: slots 3 to 7 move to 0 to 4, and 5 to 7
    // become empty. Going from 13 back to 10 moves slots 0 to 4 up to 3 to 7 and empties 0 to 2. A
    // shift of 8 or more keeps nothing.
    const int64_t shift = int64_t(base) - LogWord(log, kBase);
    SetLogWord(log, kBase, base);
    if (frames == 0 || n <= 0 || shift == 0) return;
    // Slot k holds frame base + k: a new base moves the slots by the same amount.
    const int64_t kept = shift > 0 ? std::max<int64_t>(n - shift, 0) : std::max<int64_t>(n + shift, 0);
    if (kept > 0) {
        const uint32_t from = shift > 0 ? uint32_t(shift) : 0u;
        const uint32_t to = shift > 0 ? 0u : uint32_t(-shift);
        memmove(GuestToHost(frames + kFrameSize * to), GuestToHost(frames + kFrameSize * from),
                size_t(kept) * kFrameSize);
    }
    const int64_t first_empty = shift > 0 ? kept : 0;
    const int64_t last_empty = shift > 0 ? n : n - kept;
    for (int64_t k = first_empty; k < last_empty; ++k) {
        const uint32_t slot = frames + kFrameSize * uint32_t(k);
        Store32(slot, 0xFFFFFFFFu);
        Store8(slot + 4, 0);
        Store8(slot + 5, 0);
    }
}

// Frames below the base are dropped without a report, as their slots have left the window. With
// base 10 and 8 slots, frames 10 to 17 can be recorded and 18 is reported.
void RecordPadInput(Guest& g, uint32_t log, int32_t pad, int32_t frame, const PadInput& input) {
    const int64_t k = int64_t(frame) - LogWord(log, kBase);
    if (k < 0) return;
    if (k >= InputWindowSize()) {
        AssertMsg(g, 0, app_data::kInputWindowFullMessage, frame);
        return;
    }
    if (pad < 0 || pad > 1) return;  // a descriptor naming no pad records nothing
    // Raised only after the checks above, so a rejected input never makes a frame look recorded to
    // Take or Peek.
    if (frame > LogWord(log, kHighest)) SetLogWord(log, kHighest, frame);
    const uint32_t slot = SlotAddress(log, int32_t(k));
    Store32(slot, uint32_t(frame));
    // Marks this pad alone, so the two pads of a frame can arrive in either order.
    Store8(slot + 4 + uint32_t(pad), 1);
    StorePadInput(slot + 6 + 4 * uint32_t(pad), input);
}

void RecordLocalPadInput(Guest& g, uint32_t log, int32_t pad, int32_t frame, const PadInput& input) {
    const uint32_t x = Load32(log + kExchange);
    if (x != 0) QueueOutgoingInput(g, x, frame, input);
    RecordPadInput(g, log, pad, frame, input);
}

void RecordRemotePadInput(Guest& g, uint32_t log, int32_t frame, const PadInput& input) {
    RecordPadInput(g, log, LogWord(log, kRemotePad), frame, input);
}

// Frames below the base count as complete, and so does any frame when the mode has no pads; that
// test comes before the window check.
uint32_t IsMatchInputFrameComplete(Guest&, uint32_t log, int32_t frame) {
    const int64_t k = int64_t(frame) - LogWord(log, kBase);
    if (k < 0) return 1;
    const int32_t pads = PadCountOf(log);
    if (pads <= 0) return 1;
    if (k >= InputWindowSize()) return 0;  // names no slot: nothing was recorded there
    const uint32_t slot = SlotAddress(log, int32_t(k));
    for (int32_t p = 0; p < pads; ++p)
        if (Load8(slot + 4 + uint32_t(p)) == 0) return 0;
    return 1;
}
TITLE_FUNCTION(0x820c5f08, IsMatchInputFrameComplete);

uint32_t TakeMatchInputFrame(Guest& g, uint32_t out, uint32_t log, int32_t frame) {
    const int32_t base = LogWord(log, kBase);
    const int32_t highest = LogWord(log, kHighest);
    const int64_t k = int64_t(frame) - base;
    // Only the base frame can be taken, and only once something was recorded at or above it. Other
    // requests get the neutral frame and leave the log unchanged; those below the base are not
    // reported.
    if (k < 0 || frame > highest || k > 0) {
        if (k >= 0)
            AssertMsg(g, 0, k > 0 ? app_data::kInputTakeNotHeadMessage : app_data::kInputNotRecordedMessage,
                      frame);
        StoreMatchInputFrame(out, kNeutralFrame);
        return out;
    }
    const uint32_t frames = Load32(log + kFrames);
    StoreMatchInputFrame(out, LoadMatchInputFrame(frames));
    // A restore can move base back while highest stays: never move more than
    // the window holds.
    int64_t moved = int64_t(highest) - frame;
    const int32_t n = InputWindowSize();
    if (moved > n - 1) moved = n - 1;
    if (moved > 0) memmove(GuestToHost(frames), GuestToHost(frames + kFrameSize), size_t(moved) * kFrameSize);
    SetLogWord(log, kBase, base + 1);
    // With base 10 and highest 13, three slots move down and slot 3 is left holding a copy of
    // frame 13. Clearing its present bytes keeps frame 14 from looking complete before its inputs
    // arrive.
    const uint32_t freed = frames + kFrameSize * uint32_t(moved);
    for (int32_t p = 0; p < PadCountOf(log); ++p) Store8(freed + 4 + uint32_t(p), 0);
    return out;
}
TITLE_FUNCTION(0x820c5f60, TakeMatchInputFrame);

uint32_t PeekMatchInputFrame(Guest& g, uint32_t out, uint32_t log, int32_t frame) {
    const int64_t k = int64_t(frame) - LogWord(log, kBase);
    MatchInputFrame f = kNeutralFrame;
    if (k >= 0 && frame > LogWord(log, kHighest)) {
        AssertMsg(g, 0, app_data::kInputNotRecordedMessage, frame);
    } else if (k >= 0 && k < InputWindowSize()) {
        f = LoadMatchInputFrame(SlotAddress(log, int32_t(k)));
        // An absent pad can still hold bytes from an earlier frame, so it is given as zero input.
        for (int32_t p = 0; p < PadCountOf(log); ++p)
            if (f.present[p] == 0) f.pad[p] = {0, 0, 0};
    }
    // Applied last, so it replaces the buttons of a neutral frame as well.
    const uint32_t match = Load32(kTitleApp + app_data::kTitleAppMatch);
    for (uint32_t s = 0; match != 0 && s < 2; ++s)
        if (Load8(match + 412 + s) != 0) f.pad[s].buttons = 0x0080;
    StoreMatchInputFrame(out, f);
    return out;
}
TITLE_FUNCTION(0x820c60d8, PeekMatchInputFrame);

uint32_t IsMatchInputRunning(Guest&, uint32_t log) {
    if (Load32(log + kExchange) == 0) return 1;
    return Load8(log + kRunning);
}
TITLE_FUNCTION(0x820c63d8, IsMatchInputRunning);

// Frees what the log points to, not the log record itself.
void DestroyMatchInputLog(Guest& g, uint32_t log) {
    FreeTracked(g, Load32(log + kFrames));
    const uint32_t x = Load32(log + kExchange);
    if (x != 0) {
        ReleaseInputExchange(g, x);
        FreeTracked(g, x);
    }
}
TITLE_FUNCTION_SYNTHETIC(DestroyMatchInputLog);

}  // namespace title
