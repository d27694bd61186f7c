/*
 * Splits integers into decimal digits, turns a digit index into a strip offset, compares two
 * four-float vectors and overwrites a shared one. The functions do not call one another. What
 * links them to stored state is title data: the offset reads its factor there and the setter
 * writes four floats there, with starting values coming from the table at the end.
 */
#include "generated/default/render/render_utils.h"

#include "generated/default/core/node_tree_table.h"
#include "generated/default/render/render_data.h"
#include "generated/default/title_data.h"

namespace title {

using namespace render_data;

// The manager's bounded element accessor is the core's, reached at a second entry.
KEL_ENTRY_INIT static const EntryRegistrar kPtrArrayAtEntry{0x820de800, &TranslatedEntry<&PtrArrayGet>, "PtrArrayAt",
                                             nullptr};

void SplitDecimalDigits(Guest&, int32_t v, GuestPtr<be<int32_t>> ones, GuestPtr<be<int32_t>> tens,
                        GuestPtr<be<int32_t>> hundreds) {
    // Hundreds has no upper limit: 1234 gives 12, 3, 4. Negative input gives negative digits: -257
    // gives -2, -5, -7.
    const int32_t h = v / 100;
    const int32_t t = (v - 100 * h) / 10;
    *hundreds = h;
    *tens = t;
    *ones = v - 100 * h - 10 * t;
}
TITLE_FUNCTION(0x820dc7e8, SplitDecimalDigits);

// With the factor at 1/512, cell 3 starts at 96/512 = 0.1875.
float DigitCellOffset(Guest&, int32_t n) { return float(32 * n) * LoadF32(kDigitCellFactor); }
TITLE_FUNCTION(0x820dc820, DigitCellOffset);

int32_t Float4Differs(Guest&, GuestPtr<be<float>> a, GuestPtr<be<float>> b) {
    for (uint32_t i = 0; i < 4; ++i)
        if (!(float(a[i]) == float(b[i]))) return 1;
    return 0;
}
TITLE_FUNCTION(0x820e4420, Float4Differs);
// A second entry address leads to the same comparison, so a change to it reaches callers of both.
KEL_ENTRY_INIT static const EntryRegistrar kFloat4NotEqualEntry{0x820dca38, &TranslatedEntry<&Float4Differs>,
                                                 "Float4NotEqual", nullptr};

void SetSharedTransformRow0(Guest&, GuestPtr<be<float>> v) {
    for (uint32_t i = 0; i < 4; ++i) StoreF32(kSharedTransform + 4 * i, v[i]);
}
TITLE_FUNCTION(0x820dc1f0, SetSharedTransformRow0);

namespace {
using data_origin::C;
using data_origin::G;
constexpr TitleDatum kRenderUtilityData[] = {
    // One 32-unit cell of a 512-unit digit strip.
    DatumF32("render: digit cell factor", kDigitCellFactor, 1.0f / 512.0f, C),
    // The static initialiser's value: preset 5 (1, 0, 0, 1).
    DatumF32("render: shared transform x", kSharedTransform + 0, 1.0f, G),
    DatumF32("render: shared transform y", kSharedTransform + 4, 0.0f, G),
    DatumF32("render: shared transform z", kSharedTransform + 8, 0.0f, G),
    DatumF32("render: shared transform w", kSharedTransform + 12, 1.0f, G),
};
TITLE_DATA_TABLE(kRenderUtilityData);
}  // namespace

}  // namespace title
