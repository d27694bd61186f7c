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
};

// Every place in `signal` where `reference` lies with a normalised
// cross-correlation of at least `threshold`, the best of each neighbourhood
// only. Both are taken every `step` samples: the reference must stay well
// below the reduced rate's limit.
std::vector<Occurrence> FindOccurrences(const std::vector<float>& signal, const std::vector<float>& reference,
                                        double threshold, size_t step = 4);

}  // namespace test
