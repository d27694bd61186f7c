#pragma once
// The setters through which gameplay writes into the registered presentation
// controllers and the feed's state values, and the match's two lifecycle
// steps: the reset on a restart and the clearing at teardown. The setters are
// gated by the feed guard; a controller not registered yet is skipped.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

void SetPresentationTeamValue(Guest& g, int32_t side, int32_t value);
void SetPresentationTeamStat(Guest& g, float value);
// The state stores n + 1 as its count.
void SetPresentationCounter(Guest& g, int32_t n);
void SetSideFiguresState(Guest& g, float value, uint8_t flag);
// Kind 0 leaves the timer; any other kind runs for one second.
void SetFollowEffect(Guest& g, int32_t kind);
void SetFollowEffectWithCue(Guest& g, int32_t kind);
void RaisePresentationMood(Guest& g, float seconds);
int32_t GetPresentationMood(Guest& g);

void ResetPresentationOnRestart(Guest& g);
// Releases the follow effect object and every overlay, clears the status and
// silences every sound.
void ClearMatchPresentation(Guest& g);

}  // namespace title
