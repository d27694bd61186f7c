/*
 * Computes the point lists, slot position tables, play position x fields and one audio float from
 * constants held in guest memory. The constants and the table slots that call the initialisers are
 * supplied as data at the end, so that data must be loaded before the table runs. The initialisers
 * do not depend on each other's results. Several fields are deliberately not written and keep
 * their image values. Lists and tables are indexed from 0 in the code, while some comments count
 * from 1.
 */
#include "generated/default/core/static_tables.h"

#include <cstring>
#include <vector>

#include "generated/default/core/math_data.h"
#include "generated/default/core/static_init.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/title_data.h"

namespace title {

using namespace static_tables;

namespace {

// Each enumerator is an index into the floats at kPointConstants, so the order must match kPoint
// in BuildConstants. J follows H directly: it is index 8, at offset 32, with value 9.0.
enum PointConstant {
    kPointA,
    kPointB,
    kPointC,
    kPointD,
    kPointE,
    kPointF,
    kPointG,
    kPointH,
    kPointJ,
    kPointK,
    kPointL
};
float P(PointConstant c) { return LoadF32(kPointConstants + 4 * uint32_t(c)); }

void SetPoint(uint32_t list, uint32_t point, float x, float y) {
    GuestPtr<TablePoint> p = StaticPoint(list, point);
    p->flag = 0;
    p->x = x;
    p->y = y;
}

}  // namespace

void InitStaticPointLists(Guest&) {
    const float u = LoadF32(kInputU), w = LoadF32(kInputW);
    // The 60 bytes cover x and y of point 9 (8), points 10 to 13 (48) and the flag of point 14
    // (4). Point 14's x and y are not cleared.
    for (uint32_t list = 0; list < kPointListCount; ++list) {
        // From point 9's x to point 14's flag.
        std::memset(GuestToHost(StaticPoint(list, 9).address() + 4), 0, 60);
        // This flag lies just before the cleared range, so it is reset by itself.
        StaticPoint(list, 9)->flag = 0;
    }
    for (uint32_t list = 0; list < 2; ++list) {
        for (uint32_t point = 0; point < 9; ++point) {
            // List 0 uses floats 0 to 17, and 18 and 19 are its point 14, so list 1 starts at 20.
            // Point 3 of list 1 reads floats 26 and 27, which are 13.5 and 14.0.
            const uint32_t c = kListOneTwoConstants + 4 * (2 * point + (list == 0 ? 0 : 20));
            SetPoint(list, point, LoadF32(c), LoadF32(c + 4));
        }
    }
    SetPoint(0, 14, LoadF32(kListOneTwoConstants + 4 * 18), LoadF32(kListOneTwoConstants + 4 * 19));
    SetPoint(1, 14, u, 0.0f);
    // Lists 3 to 7: list 3 starts with (W − A, B); in lists 4 to 7 the point
    // (U, 0) takes places 0 to 3 in turn among the three shared points.
    const float shared[3][2] = {
        {w - P(kPointC), P(kPointD)}, {P(kPointE), P(kPointF)}, {P(kPointG), P(kPointH)}};
    // Indices 2 to 6 here are lists 3 to 7 of the comment above.
    for (uint32_t list = 2; list < 7; ++list) {
        if (list == 2) {
            SetPoint(list, 0, w - P(kPointA), P(kPointB));
            for (uint32_t k = 0; k < 3; ++k) SetPoint(list, k + 1, shared[k][0], shared[k][1]);
        } else {
            // For list 4 the place is 1, so with the given constants points 0 to 3 are (11, 4),
            // (4.25, 0), (5, 6) and (7, 8). next moves on only when a shared point is used, which
            // keeps their order.
            const uint32_t u_place = list - 3;
            uint32_t next = 0;
            for (uint32_t point = 0; point < 4; ++point) {
                if (point == u_place) {
                    SetPoint(list, point, u, 0.0f);
                } else {
                    SetPoint(list, point, shared[next][0], shared[next][1]);
                    ++next;
                }
            }
        }
        SetPoint(list, 4, w - P(kPointG), P(kPointB));
        SetPoint(list, 5, w, P(kPointB));
        SetPoint(list, 6, w - P(kPointJ), P(kPointD));
        SetPoint(list, 7, P(kPointG), P(kPointK));
        SetPoint(list, 8, P(kPointE), P(kPointL));
        // List 6 keeps the image's x and y for point 14; in the other four lists it becomes (13,
        // 2).
        if (list != 6) SetPoint(list, 14, w - P(kPointA), P(kPointB));
    }
}
TITLE_FUNCTION_SYNTHETIC(InitStaticPointLists);

namespace {

// Constants are (x, y) pairs, ten per table; field 0 is x and 1 is y. Table 2, entry 3, x is float
// 46, which is 11.75.
float SlotConstant(uint32_t table, uint32_t entry, uint32_t field) {
    return LoadF32(kSlotConstants + 4 * (2 * (10 * table + entry) + field));
}

// Where is_derived is false, x comes from the constants and the matching derived_x is ignored, so
// the zeros passed there are fillers.
void FillSlotTable(uint32_t table, const float (&derived_x)[10], const bool (&is_derived)[10]) {
    for (uint32_t e = 0; e < kSlotsPerTable; ++e) {
        GuestPtr<SlotPosition> s = SlotPositionEntry(table, e);
        s->x = is_derived[e] ? derived_x[e] : SlotConstant(table, e, 0);
        if (e != 0) s->y = SlotConstant(table, e, 1);  // entry 0's y keeps its image value
        s->flag = 0;
    }
}

}  // namespace

void InitSlotPositionTables(Guest&) {
    const float t = LoadF32(kInputT), a = LoadF32(kSlotConstantA), b = LoadF32(kSlotConstantB);
    const float one = LoadF32(data::kFloatUnit);
    const float t_a = t - a, t_a_b = t - a - b, t_1 = t - one, t_1_b = t - one - b, t_b = t - b;
    const float t_1_plus_b = t - one + b, b_t = b + t;
    // Fourth, second, first, third.
    FillSlotTable(3, {t_a, t_1, 0, t_1, t_1, t_a, t_a, t, t, t}, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1});
    // Has to follow the fill, which has just put the constant 18.0 in this y. The other single y
    // stores below depend on the same order.
    SlotPositionEntry(3, 5)->y = 0.0f;
    FillSlotTable(1, {t_1, 0, 0, 0, 0, t, t, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0, 0, 0});
    SlotPositionEntry(1, 6)->y = 0.0f;
    // Uses the same mask as table 3, with each derived x smaller by B. Entry 0 is 9.5 there and
    // 8.0 here; entry 7 is 12.5 there and 11.0 here.
    FillSlotTable(0, {t_a_b, t_1_b, 0, t_1_b, t_1_b, t_a_b, t_a_b, t_b, t_b, t_b},
                  {1, 1, 0, 1, 1, 1, 1, 1, 1, 1});
    // Table 1's derived entries moved up by B: entry 5 is 14.0 against 12.5.
    FillSlotTable(2, {t_1_plus_b, 0, 0, 0, 0, b_t, b_t, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0, 0, 0});
    SlotPositionEntry(2, 5)->y = b;
}
TITLE_FUNCTION_SYNTHETIC(InitSlotPositionTables);

// Writes x in 14 of the 24 entries; the rest keep their image values. With the given constants the
// first group gets 8.0, and every fifth entry from 0 to 20 gets 5.5.
void InitPlayPositionTable(Guest&) {
    const float v = LoadF32(kInputV);
    const float v_m = v - LoadF32(kPlayConstantM);
    for (uint32_t e : {1u, 4u, 6u, 9u, 16u, 18u, 19u, 22u, 23u}) StoreF32(kPlayPositionTable + 12 * e, v);
    for (uint32_t e : {0u, 5u, 10u, 15u, 20u}) StoreF32(kPlayPositionTable + 12 * e, v_m);
}
TITLE_FUNCTION_SYNTHETIC(InitPlayPositionTable);

// Gives 0.5 × 3.0 = 1.5 with the constants below.
void InitAudioSystemFloat(Guest&) {
    StoreF32(kAudioSystemFloat, LoadF32(kAudioFactor) * LoadF32(kAudioInput));
}
TITLE_FUNCTION_SYNTHETIC(InitAudioSystemFloat);

namespace {

std::vector<TitleDatum> BuildConstants() {
    constexpr auto Ch = DataOrigin::Chosen;
    std::vector<TitleDatum> d = {
        DatumF32("core: point lists U", kInputU, 4.25f, Ch),
        DatumF32("core: point lists W", kInputW, 14.0f, Ch),
        DatumF32("core: slot tables T", kInputT, 12.5f, Ch),
        DatumF32("core: play positions V", kInputV, 8.0f, Ch),
        DatumF32("core: slot tables A", kSlotConstantA, 3.0f, Ch),
        DatumF32("core: slot tables B", kSlotConstantB, 1.5f, Ch),
        DatumF32("core: play positions M", kPlayConstantM, 2.5f, Ch),
        DatumF32("core: audio factor", kAudioFactor, 0.5f, Ch),
        DatumF32("core: audio input", kAudioInput, 3.0f, Ch),
    };
    static const float kPoint[11] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
    for (uint32_t i = 0; i < 11; ++i)
        d.push_back(DatumF32("core: point constant", kPointConstants + 4 * i, kPoint[i], Ch));
    // 38 floats: 18 for list 0, 2 for its point 14 and 18 for list 1.
    for (uint32_t i = 0; i < 38; ++i) {
        d.push_back(
            DatumF32("core: point lists 1 and 2", kListOneTwoConstants + 4 * i, 0.5f * float(i + 1), Ch));
    }
    // The 80 floats end exactly where kPlayConstantM begins, so the block cannot grow in place.
    for (uint32_t i = 0; i < 80; ++i) {
        d.push_back(DatumF32("core: slot constants", kSlotConstants + 4 * i, 0.25f * float(i + 1), Ch));
    }
    return d;
}
const std::vector<TitleDatum> kStaticTableConstants = BuildConstants();
TITLE_DATA_TABLE(kStaticTableConstants);

// Fills the slots that the main initialiser table leaves out, so the two sets of data never write
// the same word.
const TitleDatum kStaticTableInitializers[] = {
    DatumU32("core: initialiser table: point lists", static_data::kStaticTableInitializerSlots,
             GuestAddressOf<&InitStaticPointLists>(), DataOrigin::Chosen),
    DatumU32("core: initialiser table: slot positions", static_data::kStaticTableInitializerSlots + 4,
             GuestAddressOf<&InitSlotPositionTables>(), DataOrigin::Chosen),
    DatumU32("core: initialiser table: play positions", static_data::kStaticTableInitializerSlots + 8,
             GuestAddressOf<&InitPlayPositionTable>(), DataOrigin::Chosen),
    DatumU32("core: initialiser table: audio float", static_data::kAudioFloatInitializerSlot,
             GuestAddressOf<&InitAudioSystemFloat>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kStaticTableInitializers);

}  // namespace

}  // namespace title
