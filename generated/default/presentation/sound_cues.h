#pragma once
// Every match sound goes through these: a cue is looked up by name in one of
// the two cue banks of the sound table and one play instance of it starts in a
// sound group; or the sound groups' level changes. The variants wrap the same
// start in a chance, a cooldown, a delay or a held timer. Gated ones apply the
// feed guard first.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Starting by name (not gated): primary bank with no group, secondary bank with
// group one, primary bank with group two.
void FireNamedCue(Guest& g, GuestPtr<char> name);
void StartPrimaryCue(Guest& g, int32_t index);
void FireSecondaryCue(Guest& g, GuestPtr<char> name);
void StartSecondaryCue(Guest& g, int32_t index);
void FirePrimaryGroupCue(Guest& g, GuestPtr<char> name);
void StartPrimaryGroupCue(Guest& g, int32_t index);

// fade_out 0: both groups back to level 1 over a second, group one first;
// otherwise both to level 0. Not gated.
void FadeCueGroups(Guest& g, uint32_t fade_out);
void RestoreCueGroups(Guest& g);

// Fires the chance cue when rand() % 100 is at most `percent`: 1 when it fired.
int32_t FireChanceCue(Guest& g, int32_t percent);
void FireCooldownCue(Guest& g);
void FireLiveCue3(Guest& g);
// With the chance: delay 0 fires the delayed cue now, a positive delay waits
// that long, any other a random multiple of the delay step. A pending delay is
// never replaced.
void ScheduleDelayedCue(Guest& g, int32_t percent, float delay);
void FireDelayedCue(Guest& g);
void FireHeldEventCue(Guest& g);

}  // namespace title
