#pragma once
// The constant tables the title fills at static initialisation from values of
// its initialised data: the point lists, the slot position tables and the
// derived x fields of the play position table.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct TablePoint {
    be<uint32_t> flag;
    be<float> x;
    be<float> y;
};
static_assert(sizeof(TablePoint) == 12);

struct SlotPosition {
    be<float> x;
    be<float> y;
    be<uint32_t> flag;
};
static_assert(sizeof(SlotPosition) == 12);

namespace static_tables {
constexpr uint32_t kPointListCount = 7;
constexpr uint32_t kPointsPerList = 15;
constexpr uint32_t kStaticPointLists = 0x84673000;  // 7 lists of 15 points
constexpr uint32_t kSlotTableCount = 4;
constexpr uint32_t kSlotsPerTable = 10;
constexpr uint32_t kSlotPositionTables = 0x84673500;  // 4 tables of 10 entries
constexpr uint32_t kPlayPositionEntries = 24;
constexpr uint32_t kPlayPositionTable = 0x84673700;  // 12-byte entries, x first

// Initialised values the tables derive from (the player simulation and the
// play routines read U and T too).
constexpr uint32_t kInputU = 0x84673900;
constexpr uint32_t kInputW = 0x84673904;
constexpr uint32_t kInputT = 0x84673908;
constexpr uint32_t kInputV = 0x8467390c;
// Point-list constants A to L (no I): A B C D E F G H J K L.
constexpr uint32_t kPointConstants = 0x84673920;
// Lists 1 and 2: points 0 to 8 (x, y), then list 1's point 14 (x, y).
constexpr uint32_t kListOneTwoConstants = 0x84673960;  // 38 floats
// Slot tables: A, B, then per table 10 (x, y) pairs for the entries not derived.
constexpr uint32_t kSlotConstantA = 0x84673a00;
constexpr uint32_t kSlotConstantB = 0x84673a04;
constexpr uint32_t kSlotConstants = 0x84673a10;  // 4 × 10 × 2 floats
constexpr uint32_t kPlayConstantM = 0x84673b50;
// The audio float's factor and the initialised value it multiplies.
constexpr uint32_t kAudioFactor = 0x84673b54;
constexpr uint32_t kAudioInput = 0x84673b58;
}  // namespace static_tables

inline GuestPtr<TablePoint> StaticPoint(uint32_t list, uint32_t point) {
    return GuestPtr<TablePoint>(static_tables::kStaticPointLists + 12 * (15 * list + point));
}
inline GuestPtr<SlotPosition> SlotPositionEntry(uint32_t table, uint32_t entry) {
    return GuestPtr<SlotPosition>(static_tables::kSlotPositionTables + 12 * (10 * table + entry));
}

// The initialisers (first of all the title's, in this order), and the audio
// float's, which runs after the 64-slot table.
void InitStaticPointLists(Guest& g);
void InitSlotPositionTables(Guest& g);
void InitPlayPositionTable(Guest& g);
void InitAudioSystemFloat(Guest& g);

}  // namespace title
