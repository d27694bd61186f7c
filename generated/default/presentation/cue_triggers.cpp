// The gated cue triggers.

#include "generated/default/presentation/cue_triggers.h"

#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/sound_cues.h"

namespace title {
namespace {

// Shared body of the triggers that fire one cue through FireNamedCue. The name is the guest
// address of a text listed in feed_data.h, not a host pointer.
void FireTriggerCue(Guest& g, uint32_t name) {
    if (FeedGuardSilences(g)) return;
    FireNamedCue(g, GuestPtr<char>(name));
}

}  // namespace

// The numbers in these names do not tell the sound. Look the constant up in feed_data.cpp, where
// kMatchCue02Name holds "bounce" and kMatchCue05Name "crowd_oh".
void FireMatchCue01(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue01Name); }
TITLE_FUNCTION(0x820da6c0, FireMatchCue01);

void FireMatchCueRanged(Guest& g, int32_t, float) { FireTriggerCue(g, feed_data::kRangedCueName); }
TITLE_FUNCTION(0x820da718, FireMatchCueRanged);

void FireMatchCue02(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue02Name); }
TITLE_FUNCTION(0x820da798, FireMatchCue02);

void FireLiveCue1(Guest& g) { FireTriggerCue(g, feed_data::kLiveCue1Name); }
TITLE_FUNCTION(0x820da8c0, FireLiveCue1);

void FireMatchCue03(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue03Name); }
TITLE_FUNCTION(0x820da918, FireMatchCue03);

void FireMatchCue04(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue04Name); }
TITLE_FUNCTION(0x820da970, FireMatchCue04);

void FireMatchCuePair(Guest& g) {
    // One guard test covers both cues, so a step yields the whole pair or nothing.
    if (FeedGuardSilences(g)) return;
    FireNamedCue(g, GuestPtr<char>(feed_data::kPairFirstCueName));
    FireNamedCue(g, GuestPtr<char>(feed_data::kPairSecondCueName));
}
TITLE_FUNCTION(0x820da9c8, FireMatchCuePair);

void FireLiveCue2(Guest& g) { FireTriggerCue(g, feed_data::kLiveCue2Name); }
TITLE_FUNCTION(0x820daa28, FireLiveCue2);

void FireMatchCue05(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue05Name); }
TITLE_FUNCTION(0x820daa80, FireMatchCue05);

void FireMatchCue11(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue11Name); }
TITLE_FUNCTION(0x820daad8, FireMatchCue11);

void FireMatchCue10(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue10Name); }
TITLE_FUNCTION(0x820dab30, FireMatchCue10);

void FireMatchCue06(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue06Name); }
TITLE_FUNCTION(0x820dadc8, FireMatchCue06);

void FireMatchCue07(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue07Name); }
TITLE_FUNCTION(0x820daf98, FireMatchCue07);

// The per-step rules fire it on re-run steps too: it has no guard.
void FireFixedMatchCue(Guest& g) { FireNamedCue(g, GuestPtr<char>(feed_data::kFixedMatchCueName)); }
TITLE_FUNCTION_SYNTHETIC(FireFixedMatchCue);

void FireLiveCue4(Guest& g) { FireTriggerCue(g, feed_data::kLiveCue4Name); }
TITLE_FUNCTION(0x820db0c0, FireLiveCue4);

void FireMatchCue08(Guest& g) { FireTriggerCue(g, feed_data::kMatchCue08Name); }
TITLE_FUNCTION(0x820db118, FireMatchCue08);

// Applies the guard itself because FireTriggerCue ends in FireNamedCue, while this cue has to go
// out through FireSecondaryCue.
void FireMatchCue09(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FireSecondaryCue(g, GuestPtr<char>(feed_data::kMatchCue09Name));
}
TITLE_FUNCTION_SYNTHETIC(FireMatchCue09);

void FireMatchCueWithGroup(Guest& g) {
    if (FeedGuardSilences(g)) return;
    // Argument 1 starts the fade out; FireMoodCue passes 0 to bring the groups back.
    FadeCueGroups(g, 1);
    FireNamedCue(g, GuestPtr<char>(feed_data::kGroupFadeCueName));
}
TITLE_FUNCTION(0x820db218, FireMatchCueWithGroup);

void FireMoodCue(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FireCooldownCue(g);
    // Mood 2 is the held mood. RaisePresentationMood changes the word only when it is 0, so a
    // later timed raise does not replace this one. The store is unconditional, so it does replace
    // a timed mood 1.
    Store32(feed_data::kPresentationMood, 2);
    FadeCueGroups(g, 0);
}
TITLE_FUNCTION(0x820db278, FireMoodCue);

void FireMatchCueDelegated(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FireChanceCue(g, 100);
}
TITLE_FUNCTION(0x820db2d8, FireMatchCueDelegated);

// Same order as FireMatchCueWithGroup, but with the caller's cue: the fade starts first, then the
// cue is fired. The name must be a guest text address, and it is passed on without a test for 0.
// When the guard silences the step, the fade is skipped along with the cue.
void FireNamedCueWithFade(Guest& g, GuestPtr<char> name) {
    if (FeedGuardSilences(g)) return;
    FadeCueGroups(g, 1);
    FireNamedCue(g, name);
}
TITLE_FUNCTION(0x820db328, FireNamedCueWithFade);

}  // namespace title
