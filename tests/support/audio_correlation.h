#pragma once
// Finding a known sound in what an audio device played: 16-bit little-endian
// samples as the device file holds them, and the places where a reference
// lies in a signal by normalised cross-correlation.

#include <cstddef>
#include <string>
#include <vector>

namespace test {

// Every sample of 16-bit little-endian mono.
std::vector<float> RawMonoSamples(const std::string& bytes);
// Left plus right of every frame of 16-bit little-endian interleaved stereo.
std::vector<float> RawStereoAsMono(const std::string& bytes);

// One occurrence of the reference in a signal: where it starts (in samples of
// the signal) and how alike the two are there (1 for a scaled copy).
struct Occurrence {
    size_t at = 0;
    double score = 0;
    size_t end = 0;  // one past its last sample in the signal
};

// Every place in `signal` where `reference` lies with a normalised
// cross-correlation of at least `threshold`, the best of each neighbourhood
// (`neighbourhood` samples, 0 for the reference's length) only. Both are
// taken every `step` samples: the reference must stay well
// below the reduced rate's limit.
std::vector<Occurrence> FindOccurrences(const std::vector<float>& signal, const std::vector<float>& reference,
                                        double threshold, size_t step = 4, size_t neighbourhood = 0);

// The places of the signal's non-zero samples, in order. A device that asks for
// sound before the mixer has queued it (a busy machine) plays zeros in between:
// what was queued is what the device played without them.
std::vector<size_t> SoundingSamples(const std::vector<float>& signal);
// The signal's samples at those places.
std::vector<float> Pick(const std::vector<float>& signal, const std::vector<size_t>& places);
// FindOccurrences over the sounding samples only, so that an occurrence the
// device played with gaps is still found whole; `at` and `end` are places in
// `signal`, the gaps included.
std::vector<Occurrence> FindOccurrencesThroughGaps(const std::vector<float>& signal,
                                                   const std::vector<float>& reference, double threshold);

}  // namespace test
