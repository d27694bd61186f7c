/*
 * Turns raw device bytes into float samples and slides a reference over them, scoring each
 * position by dot product over the root of both energies, so loudness does not matter. The search
 * works on thinned copies and reports places in full-rate samples. The variant for gaps removes
 * the zeros first, searches what is left, and maps the results back to the original signal.
 */
#include "tests/support/audio_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace test {

std::vector<float> RawMonoSamples(const std::string& bytes) {
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t s;
        // Copied because the bytes may not be aligned for int16_t; the host's own byte order is
        // used, so it must be little-endian. An odd last byte is dropped.
        std::memcpy(&s, bytes.data() + 2 * i, 2);
        samples[i] = float(s);
    }
    return samples;
}

std::vector<float> RawStereoAsMono(const std::string& bytes) {
    std::vector<float> mono(bytes.size() / 4);
    for (size_t f = 0; f < mono.size(); ++f) {
        int16_t l, r;
        std::memcpy(&l, bytes.data() + 4 * f, 2);
        std::memcpy(&r, bytes.data() + 4 * f + 2, 2);
        mono[f] = float(l) + float(r);
    }
    return mono;
}

std::vector<Occurrence> FindOccurrences(const std::vector<float>& signal, const std::vector<float>& reference,
                                        double threshold, size_t step, size_t neighbourhood) {
    if (neighbourhood == 0) neighbourhood = reference.size();
    std::vector<float> ref, sig;
    for (size_t i = 0; i < reference.size(); i += step) ref.push_back(reference[i]);
    for (size_t i = 0; i < signal.size(); i += step) sig.push_back(signal[i]);
    double ref_energy = 0;
    for (float r : ref) ref_energy += double(r) * r;
    std::vector<Occurrence> found;
    // A silent or empty reference would make the score divide by zero, and a shorter signal has no
    // full window to sum below.
    if (sig.size() < ref.size() || ref_energy == 0) return found;
    double window_energy = 0;
    for (size_t i = 0; i < ref.size(); ++i) window_energy += double(sig[i]) * sig[i];
    for (size_t lag = 0; lag + ref.size() <= sig.size(); ++lag) {
        if (lag > 0) {
            const double out = sig[lag - 1], in = sig[lag + ref.size() - 1];
            // The window's energy is updated by one sample out and one in rather than summed
            // again; the clamp stops rounding from making it negative before the square root.
            window_energy = std::max(0.0, window_energy - out * out + in * in);
        }
        if (window_energy <= 0) continue;
        double dot = 0;
        for (size_t i = 0; i < ref.size(); ++i) dot += double(sig[lag + i]) * ref[i];
        const double score = dot / std::sqrt(ref_energy * window_energy);
        if (score < threshold) continue;
        const size_t at = lag * step;
        // Distance is measured from the best hit so far, which can move: with a neighbourhood of
        // 100, hits at 0, 80 and 150 with rising scores merge into the one at 150.
        if (!found.empty() && at - found.back().at < neighbourhood) {
            if (score > found.back().score) found.back() = {at, score, at + reference.size()};
        } else {
            found.push_back({at, score, at + reference.size()});
        }
    }
    return found;
}

std::vector<size_t> SoundingSamples(const std::vector<float>& signal) {
    std::vector<size_t> places;
    for (size_t i = 0; i < signal.size(); ++i)
        if (signal[i] != 0) places.push_back(i);
    return places;
}

std::vector<float> Pick(const std::vector<float>& signal, const std::vector<size_t>& places) {
    std::vector<float> picked;
    picked.reserve(places.size());
    for (size_t i : places) picked.push_back(signal[i]);
    return picked;
}

std::vector<Occurrence> FindOccurrencesThroughGaps(const std::vector<float>& signal,
                                                   const std::vector<float>& reference, double threshold) {
    const std::vector<size_t> places = SoundingSamples(signal);
    // Without its silences a loop plays its occurrences back to back: half a
    // reference apart they are still two.
    std::vector<Occurrence> found =
        FindOccurrences(Pick(signal, places), reference, threshold, 4, reference.size() / 2);
    for (Occurrence& o : found) {
        // The end is exclusive, so the last sample is mapped and one added: with places 5, 6, 9,
        // 10 an end of 3 becomes 9 + 1 = 10. Thinning can put the end slightly past the signal,
        // hence the limit.
        o.end = places[std::min(o.end, places.size()) - 1] + 1;
        o.at = places[o.at];
    }
    return found;
}

}  // namespace test
