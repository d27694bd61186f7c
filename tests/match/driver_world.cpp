/*
 * Sets up the world the step driver is tested in: patched guest entries answer its input calls
 * from one process-wide log, and the constructor empties that log so no fixture inherits frames
 * from another. StartMatch has to run before Frame, Fingerprint, SaveStart or RewindToStart, since
 * they all work on `match`, and RewindToStart needs the copies an earlier SaveStart made.
 */
#include "tests/match/driver_world.h"

#include <cstring>

#include "generated/default/match/driver_calls.h"
#include "generated/default/match/driver_data.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"

namespace test {

using namespace title;

namespace {

uint32_t ScriptIsReady(Guest&, uint32_t, int32_t step) { return InputScript().arrived.count(step) ? 1 : 0; }

// The step is logged even if no frame was scripted for it; such a step yields sixteen zero bytes,
// so no pad is present.
uint32_t ScriptTake(Guest&, uint32_t out, uint32_t, int32_t step) {
    ScriptedInputLog& s = InputScript();
    s.taken.push_back(step);
    const auto it = s.frames.find(step);
    InputBytes bytes{};
    if (it != s.frames.end()) bytes = it->second;
    std::memcpy(GuestToHost(out), bytes.data(), bytes.size());
    return out;
}

// A guess: the step's number and no pad present.
uint32_t ScriptPeek(Guest&, uint32_t out, uint32_t, int32_t step) {
    InputScript().peeked.push_back(step);
    // Clear first, then store: the step fills bytes 0 to 3, and the zeros left in bytes 4 and 5
    // mark both pads absent.
    std::memset(GuestToHost(out), 0, 16);
    Store32(out, uint32_t(step));
    return out;
}

void QuietPass(Guest&, uint32_t) {}
uint32_t QuietNo(Guest&, uint32_t) { return 0; }

}  // namespace

ScriptedInputLog& InputScript() {
    static ScriptedInputLog log;
    return log;
}

DriverWorld::DriverWorld() {
    InputScript() = ScriptedInputLog{};
    Patch(driver_calls::kIsInputFrameReady, &TranslatedEntry<&ScriptIsReady>);
    Patch(driver_calls::kTakeInputFrame, &TranslatedEntry<&ScriptTake>);
    Patch(driver_calls::kPeekInputFrame, &TranslatedEntry<&ScriptPeek>);
    for (uint32_t entry : {driver_calls::kHandleTeamStop, driver_calls::kUpdateTeamControllers,
                           driver_calls::kInitPlayStateRecord, driver_calls::kFlushPendingHudUpdate,
                           driver_calls::kUpdateHudFromMatchStep})
        Patch(entry, &TranslatedEntry<&QuietPass>);
    Patch(driver_calls::kIsFloat48BelowDefault, &TranslatedEntry<&QuietNo>);
    // The member initializer has already run, so the guest's step length equals the time a plain
    // Frame() passes.
    StoreF32(match_data::kStepLength, step_length);
    StoreF32(match_data::kTimerRest, 0.0f);
    StoreF32(match_data::kFloatOne, 1.0f);
    StoreF32(driver_data::kClockOffset, 0.0f);
    StoreF32(driver_data::kAllowanceRaiseWindow, 0.5f);
    StoreF32(driver_data::kAllowanceLowerDelay, 0.25f);
    Store32(driver_data::kTitleAppInputLog, Alloc(76));
    Store32(driver_data::kTitleAppMatchMode, 1);
}

GuestPtr<Match> DriverWorld::StartMatch(int32_t snapshot_mode) {
    SetPadSides(0, 1);
    match = SetUpMatch(snapshot_mode);
    // Guest-side code finds the running match through this word, not through the fixture's member.
    Store32(kTitleAppMatch, match.address());
    return match;
}

InputBytes DriverWorld::MakeFrame(int32_t step, uint32_t seed) {
    InputBytes b{};
    // Unsigned arithmetic wraps, so a step and seed give the same bytes on every call. Seed 0 and
    // step 0 start x at 1, and the first draw is 1103527590 >> 16 = 16838, kept as byte 198.
    uint32_t x = seed * 2654435761u + uint32_t(step) * 40503u + 1u;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return uint8_t(x >> 16);
    };
    b[0] = uint8_t(step >> 24);
    b[1] = uint8_t(step >> 16);
    b[2] = uint8_t(step >> 8);
    b[3] = uint8_t(step);
    b[4] = 1;
    b[5] = 1;
    for (int i = 6; i < 14; ++i) b[i] = next();
    return b;
}

void DriverWorld::Frame(float seconds) { StepMatchSimulation(guest(), match, seconds); }

uint64_t DriverWorld::Fingerprint() {
    GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    const uint32_t size = SaveMatchSnapshot(guest(), store, 0);
    // Kept between calls, so a run that hashes every step does not allocate a guest block each
    // time.
    static uint32_t buffer = 0;
    static uint32_t buffer_size = 0;
    static uint8_t* owner = nullptr;
    if (owner != base() || buffer_size < size) {
        buffer = Alloc(size);
        buffer_size = size;
        owner = base();
    }
    SaveMatchSnapshot(guest(), store, buffer);
    uint64_t h = 1469598103934665603ull;
    const uint8_t* p = GuestToHost(buffer);
    for (uint32_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void DriverWorld::SaveStart() {
    GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    // A save to buffer 0 only returns the size needed; the second call writes the blocks.
    start_blocks_ = Alloc(SaveMatchSnapshot(guest(), store, 0));
    SaveMatchSnapshot(guest(), store, start_blocks_);
    start_match_.assign(GuestToHost(match.address()), GuestToHost(match.address()) + sizeof(Match));
    std::memcpy(start_random_.data(), GuestToHost(kMatchRandomState), start_random_.size());
}

void DriverWorld::RewindToStart() {
    RestoreMatchSnapshot(guest(), GuestPtr<MatchSnapshotStore>(match->snapshot_store), start_blocks_);
    std::memcpy(GuestToHost(match.address()), start_match_.data(), start_match_.size());
    std::memcpy(GuestToHost(kMatchRandomState), start_random_.data(), start_random_.size());
    RestoreRandomAndActions(guest(), match, start_blocks_);
    ScriptedInputLog& s = InputScript();
    // `frames` stays, so the second run plays the same input while the test chooses new arrival
    // times.
    s.arrived.clear();
    s.taken.clear();
    s.peeked.clear();
}

}  // namespace test
