#pragma once
// The table of live overlays and the three ways the feed fills it: one spawn
// per call, the pair of side overlays, and the random-colour overlays spawned
// every frame with a chance that follows the match's level test.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Gated. Kind 1 takes the fifth free slot, so four stay for the event
// overlays; every other kind takes the first. A full table drops the overlay,
// reported for every kind but 1.
void SpawnPresentationOverlay(Guest& g, int32_t kind, int32_t index, float x, float y, float z, float w,
                              uint32_t word);
// Deletes every overlay whose controller reports that it has finished.
void ReleaseFinishedOverlays(Guest& g);
void SpawnColourOverlays(Guest& g);
// Gated: the side overlays of both sides, then the cooldown cue.
void FireCueAndSpawnOverlay(Guest& g);

}  // namespace title
