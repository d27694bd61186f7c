// Overlay slots: spawning, the sweep of finished overlays, colour overlays.

#include "generated/default/presentation/presentation_overlays.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/match/match_record.h"
#include "generated/default/match/momentum.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/sound_cues.h"
#include "runtime/logging/logging.h"

namespace title {
namespace {

using feed_data::kColourBaseChance;
using feed_data::kColourChanceStep;
using feed_data::kColourOverlayAttempts;
using feed_data::kColourOverlayChance;
using feed_data::kColourOverlayRanges;
using feed_data::kColourRangeCount;
using feed_data::kColourTierThresholds;
using feed_data::kLevelWasHigh;
using feed_data::kOverlaySlotCount;
using feed_data::kOverlaySlots;
using feed_data::kOverlaySlotsFullMessage;

constexpr int32_t kColourOverlayKind = 1;
constexpr int32_t kSideOverlayKind = 9;
// A colour overlay keeps this many free slots for the event overlays, less one.
constexpr int32_t kColourOverlaySlotsNeeded = 5;

uint32_t OverlaySlot(uint32_t i) { return kOverlaySlots + 4 * i; }

// Drawn through its entry, so whatever serves the entry draws.
float UnitDraw(Guest& g) { return CallGuest<float>(g, GuestAddressOf<&RandomUnitFloat>()); }

bool ColourLevelTestHolds(Guest& g) {
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    return match && IsSideFloatAbove(g, match) != 0;
}

// The chance for this frame: certain on the first frame the level test holds,
// then stepping down to at most the base chance; the base chance otherwise.
void UpdateColourChance(Guest& g) {
    const float base = LoadF32(kColourBaseChance);
    if (!ColourLevelTestHolds(g)) {
        StoreF32(kColourOverlayChance, base);
        Store8(kLevelWasHigh, 0);
    } else if (Load8(kLevelWasHigh) == 0) {
        StoreF32(kColourOverlayChance, 1.0f);
        Store8(kLevelWasHigh, 1);
    } else {
        const float c = LoadF32(kColourOverlayChance) - LoadF32(kColourChanceStep);
        StoreF32(kColourOverlayChance, c < base ? c : base);
    }
    const float chance = LoadF32(kColourOverlayChance);
    int32_t attempts = 1;
    if (chance >= LoadF32(kColourTierThresholds + 0)) {
        attempts = 4;
    } else if (chance >= LoadF32(kColourTierThresholds + 4)) {
        attempts = 3;
    } else if (chance >= LoadF32(kColourTierThresholds + 8)) {
        attempts = 2;
    }
    Store32(kColourOverlayAttempts, uint32_t(attempts));
}

void TryColourOverlay(Guest& g) {
    if (UnitDraw(g) > LoadF32(kColourOverlayChance)) return;
    const int32_t count = int32_t(Load32(kColourRangeCount));
    if (count <= 0) return;
    // A draw of exactly 1.0 would index one past the last range.
    const int32_t entry = std::clamp(int32_t(std::floor(UnitDraw(g) * float(count))), 0, count - 1);
    const uint32_t range = kColourOverlayRanges + 24 * uint32_t(entry);
    float colour[3];
    for (uint32_t j = 0; j < 3; ++j) {
        const float t = UnitDraw(g);
        colour[j] = (1.0f - t) * LoadF32(range + 4 * j) + t * LoadF32(range + 12 + 4 * j);
    }
    SpawnPresentationOverlay(g, kColourOverlayKind, 0, colour[0], colour[1], colour[2], 1.0f, 1);
}

// Overlays end only when their clips run out: the count alive, logged once a
// minute of play, shows whether they do.
void LogLiveOverlaysEachMinute(uint32_t live) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point next{};
    const Clock::time_point now = Clock::now();
    if (now < next) return;
    next = now + std::chrono::minutes(1);
    TERN_LOG_DEBUG("presentation", "{} of {} overlay slots in use", live, kOverlaySlotCount);
}

}  // namespace

void SpawnPresentationOverlay(Guest& g, int32_t kind, int32_t index, float x, float y, float z, float w,
                              uint32_t word) {
    if (FeedGuardSilences(g)) return;
    const int32_t needed = kind == kColourOverlayKind ? kColourOverlaySlotsNeeded : 1;
    int32_t free = 0;
    for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
        if (Load32(OverlaySlot(i)) != 0) continue;
        if (++free < needed) continue;
        uint32_t o = AllocTracked(g, sizeof(PresentationObject));
        // Built through its entry, so whatever serves the entry builds it.
        if (o != 0)
            o = CallGuest<uint32_t>(g, GuestAddressOf<&ConstructOverlayObject>(), o, kind, index, x, y, z, w,
                                    uint32_t(uint8_t(word)));
        Store32(OverlaySlot(i), o);
        return;
    }
    if (kind != kColourOverlayKind) AssertMsgValue(g, 0, kOverlaySlotsFullMessage, kind);
}
TITLE_FUNCTION(0x820d9f20, SpawnPresentationOverlay);

void ReleaseFinishedOverlays(Guest& g) {
    uint32_t live = 0;
    for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
        const uint32_t overlay = Load32(OverlaySlot(i));
        if (overlay == 0) continue;
        if (uint8_t(CallGuest<uint32_t>(g, GuestAddressOf<&IsOverlayFinished>(), overlay)) == 0) {
            ++live;
            continue;
        }
        CallVirtual(g, overlay, 0, 1u);
        Store32(OverlaySlot(i), 0);
    }
    LogLiveOverlaysEachMinute(live);
}
TITLE_FUNCTION_SYNTHETIC(ReleaseFinishedOverlays);

void SpawnColourOverlays(Guest& g) {
    UpdateColourChance(g);
    // The count is read again after every attempt.
    for (int32_t attempt = 0;;) {
        TryColourOverlay(g);
        if (++attempt >= int32_t(Load32(kColourOverlayAttempts))) break;
    }
}
TITLE_FUNCTION_SYNTHETIC(SpawnColourOverlays);

void FireCueAndSpawnOverlay(Guest& g) {
    if (FeedGuardSilences(g)) return;
    SpawnPresentationOverlay(g, kSideOverlayKind, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0);
    SpawnPresentationOverlay(g, kSideOverlayKind, 1, 0.0f, 0.0f, 0.0f, 1.0f, 0);
    FireCooldownCue(g);
}
TITLE_FUNCTION_SYNTHETIC(FireCueAndSpawnOverlay);

}  // namespace title
