// Cue starts in the two banks, the group fades and the timed variants.

#include "generated/default/presentation/sound_cues.h"

#include "generated/default/app/title_audio.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/math_data.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_streams.h"

namespace title {
namespace {

using namespace feed_data;

// The index word is read again on each call and taken as signed, so a bank absent from the table
// shows up as a negative number that StartCueInBank can test.
int32_t CueBankAt(uint32_t bank_word) { return int32_t(Load32(bank_word)); }

// Without a sound table the result is -1, the same value the start path treats as nothing to
// start, so callers pass the result on unchecked.
int32_t FindCueInBank(Guest& g, uint32_t bank_word, GuestPtr<char> name) {
    const NamedTablePtr table(GetSoundCueTable(g));
    if (!table) return -1;
    return FindEntryChildByName(g, table, CueBankAt(bank_word), name);
}

void StartCueInBank(Guest& g, uint32_t bank_word, int32_t index, uint32_t group_key) {
    // The index is asserted before the early return, so a failed name lookup is reported as well
    // as dropped. A negative bank or a null table returns without a message.
    AssertMsg(g, index >= 0 ? 1 : 0, kNegativeCueIndexMessage, index);
    const int32_t bank = CueBankAt(bank_word);
    const NamedTablePtr table(GetSoundCueTable(g));
    // A cue missing from its bank, or a bank missing from the table, leaves an
    // index of -1: there is nothing to start.
    if (index < 0 || bank < 0 || !table) return;
    AddNamedTableEntry(g, table, bank, index, group_key);
}

// The sound streams are reached through their entry, so whatever serves that
// entry (a later body, a test's recorder) serves the fades too.
void FadeCueGroup(Guest& g, uint32_t group_key, float level) {
    CallGuest(g, GuestAddressOf<&ApplyVolumeToRegisteredSounds>(), int32_t(group_key), level,
              LoadF32(data::kFloatUnit));
}

}  // namespace

void FireNamedCue(Guest& g, GuestPtr<char> name) {
    StartPrimaryCue(g, FindCueInBank(g, kPrimaryCueBankIndex, name));
}
TITLE_FUNCTION_SYNTHETIC(FireNamedCue);

void StartPrimaryCue(Guest& g, int32_t index) {
    StartCueInBank(g, kPrimaryCueBankIndex, index, kNoSoundGroup);
}
TITLE_FUNCTION_SYNTHETIC(StartPrimaryCue);

void FireSecondaryCue(Guest& g, GuestPtr<char> name) {
    // The name is printed before the lookup, so a cue that is not in the bank still leaves a trace
    // in the debug output.
    DebugPrintf(g, kSecondaryCueDebugFormat, name.address());
    StartSecondaryCue(g, FindCueInBank(g, kSecondaryCueBankIndex, name));
}
TITLE_FUNCTION_SYNTHETIC(FireSecondaryCue);

void StartSecondaryCue(Guest& g, int32_t index) {
    StartCueInBank(g, kSecondaryCueBankIndex, index, kSoundGroupOne);
}
TITLE_FUNCTION_SYNTHETIC(StartSecondaryCue);

void FirePrimaryGroupCue(Guest& g, GuestPtr<char> name) {
    StartPrimaryGroupCue(g, FindCueInBank(g, kPrimaryCueBankIndex, name));
}
TITLE_FUNCTION_SYNTHETIC(FirePrimaryGroupCue);

void StartPrimaryGroupCue(Guest& g, int32_t index) {
    StartCueInBank(g, kPrimaryCueBankIndex, index, kSoundGroupTwo);
}
TITLE_FUNCTION_SYNTHETIC(StartPrimaryGroupCue);

void FadeCueGroups(Guest& g, uint32_t fade_out) {
    // Only the low byte of fade_out counts: 0x100 reads as 0 and brings the groups back to level
    // 1, while 1 takes them to level 0.
    const float level = uint8_t(fade_out) == 0 ? LoadF32(data::kFloatUnit) : LoadF32(data::kFloatOrigin);
    FadeCueGroup(g, kSoundGroupOne, level);
    FadeCueGroup(g, kSoundGroupTwo, level);
}
TITLE_FUNCTION_SYNTHETIC(FadeCueGroups);

void RestoreCueGroups(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FadeCueGroups(g, 0);
}
TITLE_FUNCTION(0x820da3c8, RestoreCueGroups);

// The result tells that the draw passed, not that a sound started: FireNamedCue reports nothing
// back, so a name missing from the bank still gives 1.
int32_t FireChanceCue(Guest& g, int32_t percent) {
    if (FeedGuardSilences(g)) return 0;
    const int32_t draw = crt::Rand() % 100;
    // The draw is 0 to 99 and equality passes, so 30 lets through 31 of the 100 values, 0 still
    // lets through one, and 99 or more lets through all. A negative percent blocks the cue.
    if (draw > percent) return 0;
    FireNamedCue(g, GuestPtr<char>(kChanceCueName));
    return 1;
}
TITLE_FUNCTION(0x820dabf0, FireChanceCue);

void FireCooldownCue(Guest& g) {
    if (FeedGuardSilences(g)) return;
    // While the timer is above zero the call does nothing and does not extend the wait. A call
    // that gets through restarts the timer at kCueCooldown.
    if (LoadF32(kCooldownCueTimer) > 0.0f) return;
    StoreF32(kCooldownCueTimer, LoadF32(kCueCooldown));
    FireNamedCue(g, GuestPtr<char>(kMatchCue08Name));
}
TITLE_FUNCTION_SYNTHETIC(FireCooldownCue);

void FireLiveCue3(Guest& g) {
    if (FeedGuardSilences(g)) return;
    // This cue has its own timer, so it and FireCooldownCue do not hold each other back. Its wait
    // is the unit constant, not kCueCooldown.
    if (LoadF32(kSecondCooldownTimer) > 0.0f) return;
    FireNamedCue(g, GuestPtr<char>(kLiveCue3Name));
    StoreF32(kSecondCooldownTimer, LoadF32(data::kFloatUnit));
}
TITLE_FUNCTION(0x820dad48, FireLiveCue3);

void ScheduleDelayedCue(Guest& g, int32_t percent, float delay) {
    if (FeedGuardSilences(g)) return;
    // The pending check comes before the draw, so a call made during a wait uses up no random
    // number and leaves the running delay alone.
    if (LoadF32(kDelayedCueTimer) > 0.0f) return;
    const int32_t draw = crt::Rand() % 100;
    if (draw > percent) return;
    if (delay == 0.0f) {
        FireDelayedCue(g);
    } else if (delay > 0.0f) {
        StoreF32(kDelayedCueTimer, delay);
    } else {
        // A negative delay picks 0 to 29 steps. A pick of 0 stores 0, which the check above does
        // not count as pending.
        StoreF32(kDelayedCueTimer, LoadF32(kDelayStep) * float(crt::Rand() % 30));
    }
}
TITLE_FUNCTION(0x820dbb70, ScheduleDelayedCue);

void FireDelayedCue(Guest& g) {
    // The guard is applied here too, because a direct call does not pass through
    // ScheduleDelayedCue.
    if (FeedGuardSilences(g)) return;
    FireNamedCue(g, GuestPtr<char>(kDelayedCueName));
}
TITLE_FUNCTION_SYNTHETIC(FireDelayedCue);

void FireHeldEventCue(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FireNamedCue(g, GuestPtr<char>(kHeldEventCueName));
    // The timer is not tested first, so each call that passes the guard plays the cue and starts
    // the hold time afresh.
    StoreF32(kHeldEventTimer, LoadF32(kHeldEventHoldTime));
}
TITLE_FUNCTION(0x820dab88, FireHeldEventCue);

}  // namespace title
