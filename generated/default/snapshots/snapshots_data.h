#pragma once
// Where the snapshot store's and the random generator's constants live. The
// frames-full warning has its place in the image; the other texts live in the
// snapshots' part of the title-data region (0x846C0000 to 0x846CFFFF).
// snapshots_data.cpp lists their values.

#include <cstdint>

namespace title::snapshots_data {

inline constexpr uint32_t kFramesFullMessage = 0x82003240;

inline constexpr uint32_t kTextBase = 0x846C0000;
constexpr uint32_t Text(uint32_t i) { return kTextBase + 0x80 * i; }

// Joins a record label and a field name into a block label (%s twice).
inline constexpr uint32_t kBlockLabelFormat = Text(0);
inline constexpr uint32_t kTableFullMessage = Text(1);
inline constexpr uint32_t kFieldGapMessage = Text(2);    // record label, field name
inline constexpr uint32_t kRecordTailMessage = Text(3);  // record label
// A differing 12-byte block: label, recorded x y z, live x y z.
inline constexpr uint32_t kVectorDifferenceMessage = Text(4);
// A differing byte: label, offset in the block, recorded and live byte as signed values.
inline constexpr uint32_t kByteDifferenceMessage = Text(5);

}  // namespace title::snapshots_data
