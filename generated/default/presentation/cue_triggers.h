#pragma once
// One small gated trigger per gameplay moment: each applies the feed guard and
// fires its own cue, so the sound of every moment is chosen in one place.
// FireFixedMatchCue alone fires on re-run steps too.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

void FireMatchCue01(Guest& g);
void FireMatchCue02(Guest& g);
void FireLiveCue1(Guest& g);
void FireMatchCue03(Guest& g);
void FireMatchCue04(Guest& g);
void FireMatchCuePair(Guest& g);  // its two cues, in order
void FireLiveCue2(Guest& g);
void FireMatchCue05(Guest& g);
void FireMatchCue10(Guest& g);
void FireMatchCue11(Guest& g);
void FireMatchCue06(Guest& g);
void FireMatchCue07(Guest& g);
void FireFixedMatchCue(Guest& g);
void FireLiveCue4(Guest& g);
void FireMatchCue08(Guest& g);  // the cooldown cue, without the cooldown
void FireMatchCue09(Guest& g);  // secondary bank
// The sound groups start fading out before the cue, which has no group itself.
void FireMatchCueWithGroup(Guest& g);
// The cooldown cue, then mood 2 and the groups faded back in.
void FireMoodCue(Guest& g);
void FireMatchCueDelegated(Guest& g);  // the chance cue, always
void FireNamedCueWithFade(Guest& g, GuestPtr<char> name);
// The passes' cue; `kind` and `value` are not read.
void FireMatchCueRanged(Guest& g, int32_t kind, float value);

}  // namespace title
