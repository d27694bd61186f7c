#pragma once
// A small variant the scenes copy into and out of byte streams (peer
// messages among them): one byte, eight bytes or nothing, written after a
// kind byte. The stream position is never advanced here; callers add
// TaggedValueSize themselves.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

enum TaggedKind : uint8_t {
    kTaggedByte = 0,   // value[0]
    kTaggedEight = 1,  // value[0..7] in memory order
    kTaggedEmpty = 2,
};

struct TaggedValue {
    uint8_t value[8];
    uint8_t kind;
    uint8_t padding[3];

    // A keyed eight-byte value: a big-endian key word, then one value byte.
    int32_t SubKind() const {
        return int32_t(uint32_t(value[0]) << 24 | uint32_t(value[1]) << 16 | uint32_t(value[2]) << 8 |
                       value[3]);
    }
    void SetSubKind(int32_t sub_kind) {
        for (int i = 0; i < 4; ++i) value[i] = uint8_t(uint32_t(sub_kind) >> (24 - 8 * i));
    }
    uint8_t SubValue() const { return value[4]; }
    void SetSubValue(uint8_t v) { value[4] = v; }
};
static_assert(sizeof(TaggedValue) == 12);

constexpr uint32_t kTaggedByteSize = 2;
constexpr uint32_t kTaggedEightSize = 9;
constexpr uint32_t kTaggedEmptySize = 1;

// 2, 9 or 1 bytes by kind; any other kind is reported and counts 1.
uint32_t TaggedValueSize(Guest& g, GuestPtr<TaggedValue> value);
// Writes the kind byte, then the payload; an unknown kind is reported after
// its kind byte was written.
void WriteTaggedValue(Guest& g, GuestPtr<TaggedValue> value, uint32_t out);
// Reads a serialised value with no bound: only for bytes the title wrote
// itself. Returns the value.
GuestPtr<TaggedValue> ReadTaggedValue(Guest& g, GuestPtr<TaggedValue> value, uint32_t in);
// The read for received bytes: `available` bytes lie at `in`. A kind whose
// payload does not fit is reported and refused (0), leaving the value as it
// was; otherwise 1, as ReadTaggedValue.
uint32_t ReadTaggedValueBounded(Guest& g, GuestPtr<TaggedValue> value, uint32_t in, uint32_t available);

}  // namespace title
