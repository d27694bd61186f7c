#pragma once
// The text serializer of definition files. One object serves one direction:
// reading, it hands out the attribute values of a parsed XML file one after
// another in document order (keys are never matched); writing, it writes each
// named value as a section with one entry through a file text sink. Callers
// reach it through its class table, so that one load or save routine serves
// any serializer; each operation takes the serializer first.

#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

enum TextSerializerSlot : uint32_t {
    kSerializerDelete = 0,                // (flags) -> this
    kSerializerReadValue = 1,             // () -> s32, 0 when absent
    kSerializerReadInt = 2,               // () -> s32, 0 when absent
    kSerializerReadFloat = 3,             // () -> float, 0.0 when absent
    kSerializerReadVector4Rotated = 4,    // (float[4] out): the text gives elements 1, 2, 3, 0
    kSerializerReadVector4 = 5,           // (float[4] out)
    kSerializerReadVector3 = 6,           // (float[3] out)
    kSerializerReadString = 7,            // (GameString* out)
    kSerializerWriteValue = 8,            // (key text, s32)
    kSerializerWriteInt = 9,              // (key text, s32)
    kSerializerWriteFloat = 10,           // (key text, float)
    kSerializerWriteVector4Rotated = 11,  // (key text, float[4])
    kSerializerWriteVector4 = 12,         // (key text, float[4])
    kSerializerWriteVector3 = 13,         // (key text, float[3])
    kSerializerWriteString = 14,          // (key text, value text)
    kSerializerBeginSection = 15,         // (GameString* name)
    kSerializerEndSection = 16,           // (GameString* name)
    kSerializerWriteNameValue = 17,       // (GameString* name, GameString* value)
    kSerializerReadNameValue = 18,        // (GameString* name out, GameString* value out)
};
constexpr uint32_t kTextSerializerSlotCount = 19;

struct TextSerializer {
    be<uint32_t> vtable;
    be<uint32_t> reader;  // owned TextTreeReader when reading, else 0
    be<uint32_t> sink;    // owned FileTextSink when writing, else 0
};
static_assert(sizeof(TextSerializer) == 12);

constexpr uint32_t kTextTreeReaderSize = 16408;
constexpr uint32_t kSerializerSinkSize = 16;
constexpr uint32_t kSerializedPrintBuffer = 128;

using SerializerPtr = GuestPtr<TextSerializer>;
using FloatOut = GuestPtr<be<float>>;

// Opens a serializer on `path`: reading (the whole file is parsed now) when
// `reading` is not 0, else writing.
SerializerPtr CreateTextSerializer(Guest& g, SerializerPtr s, GuestPtr<GameString> path, uint32_t reading);
SerializerPtr DestroyTextSerializer(Guest& g, SerializerPtr s);
SerializerPtr DeleteTextSerializer(Guest& g, SerializerPtr s, uint32_t flags);
SerializerPtr ConstructSerializerBase(Guest& g, SerializerPtr s);
SerializerPtr DeleteSerializerBase(Guest& g, SerializerPtr s, uint32_t flags);
// The base class's float read: always the zero constant.
float SerializerBaseReadFloat(Guest& g, SerializerPtr s);

// True when the serializer has nothing more to hand out: a text serializer
// that does not read, or one past its last attribute. Any other serializer is
// never taken as exhausted. Readers of counted entries use it to stop a count
// that the file does not back.
bool SerializerExhausted(uint32_t serializer);

int32_t ReadSerializedValue(Guest& g, SerializerPtr s);
int32_t ReadSerializedInt(Guest& g, SerializerPtr s);
float ReadSerializedFloat(Guest& g, SerializerPtr s);
void ReadSerializedVector4Rotated(Guest& g, SerializerPtr s, FloatOut out);
void ReadSerializedVector4(Guest& g, SerializerPtr s, FloatOut out);
void ReadSerializedVector3(Guest& g, SerializerPtr s, FloatOut out);
void ReadSerializedString(Guest& g, SerializerPtr s, GuestPtr<GameString> out);
void WriteSerializedValue(Guest& g, SerializerPtr s, GuestPtr<char> key, int32_t value);
void WriteSerializedInt(Guest& g, SerializerPtr s, GuestPtr<char> key, int32_t value);
void WriteSerializedFloat(Guest& g, SerializerPtr s, GuestPtr<char> key, float value);
void WriteSerializedVector4Rotated(Guest& g, SerializerPtr s, GuestPtr<char> key, FloatOut v);
void WriteSerializedVector4(Guest& g, SerializerPtr s, GuestPtr<char> key, FloatOut v);
void WriteSerializedVector3(Guest& g, SerializerPtr s, GuestPtr<char> key, FloatOut v);
void WriteSerializedString(Guest& g, SerializerPtr s, GuestPtr<char> key, GuestPtr<char> value);
void BeginSerializedSection(Guest& g, SerializerPtr s, GuestPtr<GameString> name);
void EndSerializedSection(Guest& g, SerializerPtr s, GuestPtr<GameString> name);
void WriteSerializedNameValue(Guest& g, SerializerPtr s, GuestPtr<GameString> name,
                              GuestPtr<GameString> value);
void ReadSerializedNameValue(Guest& g, SerializerPtr s, GuestPtr<GameString> name,
                             GuestPtr<GameString> value);

}  // namespace title
