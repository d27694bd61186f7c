/*
 * Rates a shot from a court point and fills a ShotRecord with the result. ComputeShotBaseChance
 * turns distance and angle to the basket into a base, EvaluatePlayerRecord adds rating, bonus and
 * score terms, and ComputeScaledFloatDelta scales the stored chance by release timing, so the
 * record must have been evaluated first. The match's attack direction decides at which end the
 * basket lies.
 */
#include "generated/default/snapshots/shot_evaluation.h"

#include <cmath>

#include "generated/default/match/court_geometry.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/shot_evaluation_data.h"
#include "generated/default/title_data.h"
#include "runtime/logging/logging.h"

namespace title {
namespace {

using namespace shot_data;
using data_origin::C;

constexpr TitleDatum kShotEvaluationData[] = {
    DatumF32("shot: minimum distance", kMinDistance, 1.5f, C),
    DatumF32("shot: maximum distance", kMaxDistance, 9.0f, C),
    DatumF32("shot: base loss", kBaseLoss, 0.35f, C),
    DatumF32("shot: loss factor 1", kLossFactor1, 0.05f, C),
    DatumF32("shot: loss factor 2", kLossFactor2, 0.9f, C),
    DatumF32("shot: steep ratio", kSteepRatio, 4.0f, C),
    DatumF32("shot: side factor", kSideFactor, 0.8f, C),
    DatumF32("shot: far distance squared", kFarDistance2, 100.0f, C),
    DatumF32("shot: far chance", kFarChance, 0.02f, C),
    DatumF32("shot: lead penalty", kLeadPenalty, 0.01f, C),
    DatumF32("shot: flag bonus", kFlagBonus, 0.1f, C),
    DatumF32("shot: option bonus factor", kOptionBonusFactor, 0.05f, C),
    DatumF32("shot: basket distance", kBasketDistance, 12.425f, C),
    DatumF32("shot: one", kOne, 1.0f, C),
    DatumF32("shot: inside bonus 0", kInsideBonus + 0, 0.0f, C),
    DatumF32("shot: inside bonus 1", kInsideBonus + 4, 0.03f, C),
    DatumF32("shot: inside bonus 2", kInsideBonus + 8, 0.06f, C),
    DatumF32("shot: inside bonus 3", kInsideBonus + 12, 0.09f, C),
    DatumF32("shot: inside bonus 4", kInsideBonus + 16, 0.12f, C),
    DatumF32("shot: beyond bonus 0", kBeyondBonus + 0, -0.05f, C),
    DatumF32("shot: beyond bonus 1", kBeyondBonus + 4, -0.02f, C),
    DatumF32("shot: beyond bonus 2", kBeyondBonus + 8, 0.0f, C),
    DatumF32("shot: beyond bonus 3", kBeyondBonus + 12, 0.02f, C),
    DatumF32("shot: beyond bonus 4", kBeyondBonus + 16, 0.05f, C),
};
TITLE_DATA_TABLE(kShotEvaluationData);

// Matches the five entries each of kInsideBonus and kBeyondBonus; the clamp to it keeps the 4-byte
// indexing within them.
constexpr int32_t kShotLevelCount = 5;

GuestPtr<Match> ShotRunningMatch() { return GuestPtr<Match>(Load32(kTitleAppMatch)); }

// Roster data comes from the player's folder: a level outside the tables is
// reported and clamped rather than read past them.
int32_t ClampShotLevel(int32_t level) {
    if (level >= 0 && level < kShotLevelCount) return level;
    TERN_LOG_WARN("title", "shot level {} outside 0..4 in a rating record; clamped", level);
    return level < 0 ? 0 : kShotLevelCount - 1;
}

}  // namespace

// Loses 0.35 at once and 0.045 for each unit beyond 1.5: at distance 5 straight in front the loss
// is 0.5075 and the result 0.4925.
float ComputeShotBaseChance(Guest&, CourtPointPtr point) {
    const float x = point[0];
    const float y = point[1];
    const float bx = float(ShotRunningMatch()->attack_direction) * LoadF32(kBasketDistance);
    const float dx = bx - x;
    // A NaN ratio (the basket point itself) compares as not greater.
    const bool steep = std::fabs(-y / dx) > LoadF32(kSteepRatio);
    const float y2 = y * y;
    float dist = std::sqrt(std::fma(dx, dx, y2));
    const float dmin = LoadF32(kMinDistance);
    const float dmax = LoadF32(kMaxDistance);
    // The clamp bounds the base between 0.65 at 1.5 or nearer and 0.3125 at 9 or farther, before
    // the side factor.
    if (dist < dmin) {
        dist = dmin;
    } else if (dist > dmax) {
        dist = dmax;
    }
    const float scaled = LoadF32(kLossFactor1) * (dist - dmin);
    const float loss = std::fma(scaled, LoadF32(kLossFactor2), LoadF32(kBaseLoss));
    float base = LoadF32(kOne) - loss;
    if (steep) base = base * LoadF32(kSideFactor);
    return base;
}

uint32_t EvaluatePlayerRecord(Guest& g, GuestPtr<ShotRecord> out, CourtPointPtr point,
                              SharedRecord64Ptr rating, uint32_t boost, uint32_t bonus_flag) {
    // The bonus step below reads this stored byte back, so only the low eight bits of the argument
    // count.
    out->bonus_flag = uint8_t(bonus_flag);
    out->base_chance = ComputeShotBaseChance(g, point);
    const GuestPtr<Match> match = ShotRunningMatch();
    const GuestPtr<PlayState> play_state(match->play_state);
    const bool phase7 = int32_t(play_state->phase) == kRestartSequencePhase;
    const bool inside = ClassifyCourtPoint(g, point) != 0;
    int32_t level;
    // Phase 7 picks the rating word ahead of the court area; the bonus table further down still
    // goes by area alone.
    if (phase7) {
        level = GetMatchSettingWord56(g, rating, boost);
    } else if (inside) {
        level = GetMatchSettingWord40(g, rating, boost);
    } else {
        level = GetMatchSettingWord44(g, rating, boost);
    }
    level = ClampShotLevel(level);

    const float x = point[0];
    const float y = point[1];
    // Measured again because the base works with a distance capped at 9. Past 10 units the chance
    // is a flat 0.02 and the terms below are skipped, though base_chance stays as computed.
    const float dx = float(match->attack_direction) * LoadF32(kBasketDistance) - x;
    const float y2 = y * y;
    const float dist2 = std::fma(dx, dx, y2);
    if (dist2 > LoadF32(kFarDistance2)) {
        out->chance = LoadF32(kFarChance);
        return out.address();
    }
    float chance;
    // Inside, level 3 with base 0.4925, no flag and option 1 gives 0.09 + 0.4925 + 0.05 = 0.6325.
    // Beyond the area there is no extra term.
    if (ClassifyCourtPoint(g, point) != 0) {
        const float extra =
            out->bonus_flag != 0 ? LoadF32(kFlagBonus) : LoadF32(kOptionBonusFactor) * GetOptionFloat(g);
        chance = (LoadF32(kInsideBonus + 4 * uint32_t(level)) + float(out->base_chance)) + extra;
    } else {
        chance = LoadF32(kBeyondBonus + 4 * uint32_t(level)) + float(out->base_chance);
    }
    const GuestPtr<Team> team0(GetMatchTeam(g, match, 0));
    // When team 0 lacks possession, side 1 counts as attacking, even if neither team has the ball.
    const int32_t attacking = team0->has_possession != 0 ? 0 : 1;
    const int32_t sa = GetSideRecord(g, play_state, attacking);
    const int32_t sd = GetSideRecord(g, play_state, 1 - attacking);
    // Only a lead costs: 12 ahead takes off 0.12, while level or behind leaves the chance alone.
    if (sa > sd) {
        const float lead = float(int32_t(uint32_t(sa) - uint32_t(sd)));
        chance = std::fma(-lead, LoadF32(kLeadPenalty), chance);
    }
    out->chance = chance;
    return out.address();
}
TITLE_FUNCTION(0x820a08e0, EvaluatePlayerRecord);

// Full chance comes at 0.8 of ideal: with ideal 1, release 0.8 keeps all of it and release 1 keeps
// 0.8. The expected value is a divisor, so ideal must not be zero. The factor has no floor and
// turns negative once a release passes 2.25 times the expected value.
float ComputeScaledFloatDelta(Guest&, GuestPtr<ShotRecord> record, float release, float ideal) {
    // The same constant weakens steep shots in ComputeShotBaseChance, so changing it alters both.
    const float scale = LoadF32(kSideFactor);
    const float expected = scale * ideal;
    const float relative = std::fabs(release - expected) / expected;
    const float factor = LoadF32(kOne) - relative * scale;
    return factor * float(record->chance);
}
TITLE_FUNCTION(0x820a07c0, ComputeScaledFloatDelta);

}  // namespace title
