// The values of the computer player's animation tables, play rates and cue
// phases. Every value here is ours: the title's own come with its image.

#include "generated/default/sim/controller_output_data.h"

#include <array>

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace controller_output_data;
using data_origin::C;

constexpr TitleDatum kOutputConstants[] = {
    DatumF32("controller: marking wait limit, holder cue phase", kConstB588, 0.4f, C),
    // The mirror of the axis value ahead (the shared float of 100), so the
    // heading quantised from the two axes stays symmetric.
    DatumF32("controller: heading axis behind", kHeadingAxisNeg, -100.0f, C),
    DatumF32("controller: target countdown rate while away", kTargetTimerRate, 0.5f, C),
    DatumF32("controller: boosted play rate", kFlaggedSpeedFactor, 1.3f, C),
    DatumF32("controller: animation 138 cue phase A", kAnim138CueTimeA, 0.3f, C),
    DatumF32("controller: animation 138 cue phase B", kAnim138CueTimeB, 0.7f, C),
    DatumF32("controller: animation 151 cue phase A", kAnim151CueTimeA, 0.25f, C),
    DatumF32("controller: animation 151 cue phase B", kAnim151CueTimeB, 0.75f, C),
    DatumF32("controller: play rate class 0", kSpeedFactorTable + 0, 0.8f, C),
    DatumF32("controller: play rate class 1", kSpeedFactorTable + 4, 0.9f, C),
    DatumF32("controller: play rate class 2", kSpeedFactorTable + 8, 1.0f, C),
    DatumF32("controller: play rate class 3", kSpeedFactorTable + 12, 1.1f, C),
    DatumF32("controller: play rate class 4", kSpeedFactorTable + 16, 1.2f, C),
    DatumText("controller: position not a number", kPositionNotANumberMessage, "bad pos", C),
    DatumText("controller: slot without a player slot", kNoPlayerSlotMessage, "no player slot", C),
    DatumText("controller: animation table name", kAnimTableName, "animation table", C),
    DatumText("controller: play rate table name", kSpeedTableName, "play rate table", C),
};

// Movement codes by sector change: plain 60..67, with the ball 68..75; the
// holder's turned-away codes 104..111, in state 3 156..163; state 3 24..31.
constexpr int32_t kSectorTableFirst[] = {60, 68, 80, 104, 156, 24};
constexpr uint32_t kSectorTables[] = {
    kAnimMoveBySectorTable,   kAnimMoveBallBySectorTable,     kAnimOpponentTable,
    kAnimHolderBySectorTable, kAnimHolderState3BySectorTable, kAnimState3BySectorTable};

// The rating table's last three words lie on the first three sectors of the
// plain movement table: they share the bytes 60, 70, 80.
constexpr int32_t SectorTableCode(size_t table, int32_t sector) {
    constexpr int32_t kSharedWithRatings[] = {60, 70, 80};
    if (table == 0 && sector < 3) return kSharedWithRatings[sector];
    return kSectorTableFirst[table] + sector;
}
constexpr std::array<TitleDatum, 6 * kAnimSectorCount> SectorTableData() {
    std::array<TitleDatum, 6 * kAnimSectorCount> data{};
    size_t n = 0;
    for (size_t t = 0; t < std::size(kSectorTables); ++t)
        for (int32_t s = 0; s < kAnimSectorCount; ++s)
            data[n++] = DatumU32("animation: code by sector", kSectorTables[t] + 4 * uint32_t(s),
                                 uint32_t(SectorTableCode(t, s)), C);
    return data;
}

// The grid repeats 90..97 by opponent sector; 95 is the code a ball-holding
// opponent turns into 155.
constexpr std::array<TitleDatum, kAnimOpponentGridCount> GridData() {
    std::array<TitleDatum, kAnimOpponentGridCount> data{};
    for (int32_t i = 0; i < kAnimOpponentGridCount; ++i)
        data[size_t(i)] = DatumU32("animation: opponent grid", kAnimOpponentGridTable + 4 * uint32_t(i),
                                   uint32_t(90 + i % 8), C);
    return data;
}

constexpr int32_t BallVariant(int32_t code) {
    switch (code) {
        case 8:
            return 9;
        case 22:
            return 23;
        case 52:
            return 51;
        case 145:
            return 148;
        case 146:
            return 149;
        case 147:
            return 150;
        default:
            return code;
    }
}
constexpr std::array<TitleDatum, kAnimationCodeCount> BallVariantData() {
    std::array<TitleDatum, kAnimationCodeCount> data{};
    for (int32_t i = 0; i < kAnimationCodeCount; ++i)
        data[size_t(i)] = DatumU32("animation: ball variant", kAnimBallVariantTable + 4 * uint32_t(i),
                                   uint32_t(BallVariant(i)), C);
    return data;
}

// Running codes play at the player's own rate.
constexpr bool IsSlow(int32_t code) { return code == 8 || code == 9 || (code >= 60 && code <= 75); }
constexpr std::array<TitleDatum, kAnimationCodeCount / 4> SlowFlagData() {
    std::array<TitleDatum, kAnimationCodeCount / 4> data{};
    for (int32_t w = 0; w < kAnimationCodeCount / 4; ++w) {
        uint32_t word = 0;
        for (int32_t b = 0; b < 4; ++b) word |= uint32_t(IsSlow(4 * w + b) ? 1 : 0) << (24 - 8 * b);
        data[size_t(w)] = DatumU32("animation: slow flags", kAnimSlowFlags + 4 * uint32_t(w), word, C);
    }
    return data;
}
static_assert(kAnimationCodeCount % 4 == 0);

constexpr auto kSectorTableData = SectorTableData();
constexpr auto kGridData = GridData();
constexpr auto kBallVariantData = BallVariantData();
constexpr auto kSlowFlagData = SlowFlagData();

TITLE_DATA_TABLE(kOutputConstants);
TITLE_DATA_TABLE(kSectorTableData);
TITLE_DATA_TABLE(kGridData);
TITLE_DATA_TABLE(kBallVariantData);
TITLE_DATA_TABLE(kSlowFlagData);

}  // namespace
}  // namespace title
