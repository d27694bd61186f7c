/*
 * Converts a TaggedValue to and from its serialised form, a kind byte followed by the payload that
 * the kind calls for. KnownSize holds the sizes that both TaggedValueSize and the bounded read
 * rely on, while the writer and reader each switch on the kind themselves, so a new kind has to be
 * added in all three places.
 */
#include "generated/default/ui/tagged_value.h"

#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/roster_data.h"

namespace title {

using namespace roster_data;

namespace {

// The serialised size of a known kind, 0 for an unknown one.
uint32_t KnownSize(uint8_t kind) {
    // Sizes include the kind byte, so no known kind has size 0 and that value is free to mean
    // unknown.
    switch (kind) {
        case kTaggedByte:
            return kTaggedByteSize;
        case kTaggedEight:
            return kTaggedEightSize;
        case kTaggedEmpty:
            return kTaggedEmptySize;
        default:
            return 0;
    }
}

}  // namespace

uint32_t TaggedValueSize(Guest& g, GuestPtr<TaggedValue> value) {
    const uint32_t size = KnownSize(value->kind);
    if (size != 0) return size;
    AssertMsgValue(g, 0, kTaggedKindMessage, uint32_t(value->kind));
    // Matches the single kind byte WriteTaggedValue leaves for an unknown kind, so a caller
    // advancing by this size stays in step.
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(TaggedValueSize);

void WriteTaggedValue(Guest& g, GuestPtr<TaggedValue> value, uint32_t out) {
    const uint8_t kind = value->kind;
    Store8(out, kind);
    switch (kind) {
        case kTaggedByte:
            Store8(out + 1, value->value[0]);
            break;
        case kTaggedEight:
            for (uint32_t i = 0; i < 8; ++i) Store8(out + 1 + i, value->value[i]);
            break;
        case kTaggedEmpty:
            break;
        default:
            AssertMsgValue(g, 0, kTaggedKindMessage, uint32_t(kind));
            break;
    }
}
TITLE_FUNCTION_SYNTHETIC(WriteTaggedValue);

GuestPtr<TaggedValue> ReadTaggedValue(Guest& g, GuestPtr<TaggedValue> value, uint32_t in) {
    const uint8_t kind = Load8(in);
    // Stored before the kind is judged, so an unknown kind replaces the old one while the payload
    // bytes keep their former contents.
    value->kind = kind;
    switch (kind) {
        case kTaggedByte:
            value->value[0] = Load8(in + 1);
            break;
        case kTaggedEight:
            for (uint32_t i = 0; i < 8; ++i) value->value[i] = Load8(in + 1 + i);
            break;
        case kTaggedEmpty:
            break;
        default:
            AssertMsgValue(g, 0, kTaggedReadKindMessage, uint32_t(kind));
            break;
    }
    return value;
}
TITLE_FUNCTION_SYNTHETIC(ReadTaggedValue);

uint32_t ReadTaggedValueBounded(Guest& g, GuestPtr<TaggedValue> value, uint32_t in, uint32_t available) {
    if (available == 0 || in == 0) {
        // No kind byte could be read, so the report gives kind -1 and a need of 1 byte.
        AssertMsgValue(g, 0, kTaggedShortReadMessage, -1, 1, int32_t(available));
        return 0;
    }
    const uint8_t kind = Load8(in);
    const uint32_t size = KnownSize(kind);
    // Kind 1 with 5 bytes left is refused, as 9 > 5. An unknown kind has size 0 and passes;
    // ReadTaggedValue then reads just its kind byte and reports it, and the result is still 1.
    if (size > available) {
        AssertMsgValue(g, 0, kTaggedShortReadMessage, int32_t(kind), int32_t(size), int32_t(available));
        return 0;
    }
    ReadTaggedValue(g, value, in);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(ReadTaggedValueBounded);

namespace {
using data_origin::C;
// The short-read text takes kind, needed size and bytes left, in the order ReadTaggedValueBounded
// passes them.
constexpr TitleDatum kTaggedValueData[] = {
    DatumText("ui: tagged value of an unknown kind", kTaggedKindMessage, "TaggedValue: unknown kind %d\n", C),
    DatumText("ui: tagged value read of an unknown kind", kTaggedReadKindMessage,
              "ReadTaggedValue: unknown kind %d\n", C),
    DatumText("ui: tagged value cut short", kTaggedShortReadMessage,
              "ReadTaggedValue: kind %d needs %d bytes, %d left\n", C),
};
TITLE_DATA_TABLE(kTaggedValueData);
}  // namespace

}  // namespace title
