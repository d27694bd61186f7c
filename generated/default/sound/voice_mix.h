#pragma once
// The listeners and the per-frame mix: the four listener transforms of the
// pool, the end of play and volume fade of every voice, and the output matrix
// that carries a voice's volume, its category's level and, for a positional
// voice, the 3D speaker gains of its position seen from its listener.

#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/sound/audio_voice.h"

namespace title {

// Copies the transform into listener slot 0 to 3 (4 or more: reported, slot 0).
// The render thread sets listener 0 here while the main thread mixes: the copy
// and every read of a transform by the mix are serialised.
void SetAudioListener(Guest& g, uint32_t listener_index, MatrixPtr transform);
// Per frame, on the main thread: end of play, fade and mix of every voice of the pool.
void UpdateAudioVoices(Guest& g, float frame_time);
void UpdateAudioVoice3D(Guest& g, GuestPtr<AudioVoice> voice, float frame_time);
// Computes the voice's output matrix and hands it to the engine.
void ApplyVoice3D(Guest& g, GuestPtr<AudioVoice> voice);
// Fills the 3D audio listener record once at start-up: at the origin, facing
// (0, ListenerFrontY, 0), top (0, 0, 1), not moving, no cone.
void InitAudioListenerRecord(Guest& g);

}  // namespace title
