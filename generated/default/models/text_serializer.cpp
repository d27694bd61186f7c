/*
 * Moves typed values between a definition file and its callers, one value at a time and in a fixed
 * order. CreateTextSerializer gives the object either a tree reader or a text sink, and that
 * choice decides which half of the operations has any effect. A read takes the reader's next
 * attribute and scans its text, so callers must read values in the order the file holds them. A
 * write turns the value into text and hands it to the sink as a section with one entry. The data
 * table at the end places these functions in the class tables through which callers reach them.
 */
#include "generated/default/models/text_serializer.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/text_sink.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/text_tree_reader.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_scan.h"
#include "generated/default/title_data.h"

namespace title {

using namespace models_data;

namespace {

// The next attribute, or none when there is none left or the serializer is
// not reading (then the reads do nothing and give their default).
GuestPtr<SerializedAttribute> TakeAttribute(Guest& g, SerializerPtr s) {
    // The field is 0 in a writing serializer and also when the reader could not be allocated, so
    // both cases read as absent.
    const uint32_t reader = s->reader;
    if (!reader) return nullptr;
    return NextSerializedAttribute(g, TreeReaderPtr(reader));
}

// The value text of an attribute that is there and not empty, else 0.
uint32_t ValueText(GuestPtr<SerializedAttribute> attribute) {
    // An empty value counts as absent, but TakeAttribute has already moved past it. The next read
    // therefore gets the following attribute, and later values stay in step.
    if (!attribute || uint32_t(attribute->value.length) == 0) return 0;
    return attribute->value.chars.address();
}

GuestPtr<TextSink> SinkOf(SerializerPtr s) { return GuestPtr<TextSink>(uint32_t(s->sink)); }

// Gives 0 for a null string pointer as well as for length 0, so an empty name or path is passed on
// as a null text pointer.
uint32_t TextOf(GuestPtr<GameString> s) { return s && uint32_t(s->length) ? s->chars.address() : 0; }

// A named value: a section holding one entry with the value's text.
void WriteNamedText(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> key, GuestPtr<char> text) {
    // The key names both the section and the entry inside it, and the closing call gets the same
    // key as the opening one.
    BeginTextSection(g, sink, key);
    WriteTextEntry(g, sink, key, text);
    EndTextSection(g, sink, key);
}

// Prints the values with a format into a bounded buffer (longer text is cut)
// and writes them as a named value; nothing when the serializer is not writing.
template <class... A>
void WritePrinted(Guest& g, SerializerPtr s, GuestPtr<char> key, uint32_t format, A... values) {
    GuestPtr<TextSink> sink = SinkOf(s);
    if (!sink) return;
    StackBuffer text(g, kSerializedPrintBuffer);
    crt::Snprintf(g, text.address(), kSerializedPrintBuffer, format, values...);
    WriteNamedText(g, sink, key, text.As<char>());
}

}  // namespace

// Sets only the class table. CreateTextSerializer runs this first and then puts its own table over
// it; DestroyTextSerializer runs it last, so a destroyed object is left as a base object.
SerializerPtr ConstructSerializerBase(Guest&, SerializerPtr s) {
    s->vtable = kSerializerBaseVtable;
    return s;
}
TITLE_FUNCTION(0x821705a0, ConstructSerializerBase);

SerializerPtr DeleteSerializerBase(Guest& g, SerializerPtr s, uint32_t flags) {
    s->vtable = kSerializerBaseVtable;
    // Only bit 0 counts: flags 1 or 3 free the memory, 0 or 2 leave it to the caller. After
    // freeing, the returned pointer is no more than an address.
    if (flags & 1) FreeTracked(g, s.address());
    return s;
}
TITLE_FUNCTION(0x821705b0, DeleteSerializerBase);

float SerializerBaseReadFloat(Guest&, SerializerPtr) { return LoadFloatZero(); }
TITLE_FUNCTION(0x82170590, SerializerBaseReadFloat);

// The caller supplies the memory of `s`. If the reader or sink cannot be allocated its field stays
// 0, and since the operations test that field first, reads then find nothing and writes write
// nothing.
SerializerPtr CreateTextSerializer(Guest& g, SerializerPtr s, GuestPtr<GameString> path, uint32_t reading) {
    ConstructSerializerBase(g, s);
    s->vtable = kTextSerializerVtable;
    s->reader = 0;
    s->sink = 0;
    // Only the low byte decides: 1 opens for reading, while 0x100 is cut to 0 and opens for
    // writing.
    if (uint8_t(reading) != 0) {
        TreeReaderPtr reader(AllocTracked(g, kTextTreeReaderSize));
        if (reader) ConstructTextTreeReader(g, reader, path);
        s->reader = reader.address();
    } else {
        GuestPtr<FileTextSink> sink(AllocTracked(g, kSerializerSinkSize));
        if (sink) ConstructFileTextSink(g, sink, GuestPtr<char>(TextOf(path)));
        s->sink = sink.address();
    }
    return s;
}
TITLE_FUNCTION(0x82162708, CreateTextSerializer);

// Gives up the reader or sink, then steps back to the base class. The memory of the serializer
// itself is left to DeleteTextSerializer or the caller.
SerializerPtr DestroyTextSerializer(Guest& g, SerializerPtr s) {
    s->vtable = kTextSerializerVtable;
    if (const uint32_t reader = s->reader) {
        // Destroying the reader frees its nodes but not its own block, which CreateTextSerializer
        // allocated, so that block is freed separately and afterwards.
        DestroyTextTreeReader(g, TreeReaderPtr(reader));
        FreeTracked(g, reader);
    }
    if (const uint32_t sink = s->sink) CallVirtual(g, sink, kTextSinkSlotDelete, 1u);
    return ConstructSerializerBase(g, s);
}
TITLE_FUNCTION(0x82162e48, DestroyTextSerializer);

SerializerPtr DeleteTextSerializer(Guest& g, SerializerPtr s, uint32_t flags) {
    DestroyTextSerializer(g, s);
    if (flags & 1) FreeTracked(g, s.address());
    return s;
}
TITLE_FUNCTION(0x82162f60, DeleteTextSerializer);

// The current node becomes 0 in the read that finds no further element. Right after the last
// attribute is returned the answer is therefore still false; one more read comes back absent, and
// from then on it is true. A file without elements, or one that failed to load, is exhausted from
// the start.
bool SerializerExhausted(uint32_t serializer) {
    SerializerPtr s(serializer);
    // The class table is compared before the reader field is touched, because an object of another
    // class need not have a reader at that offset.
    if (!s || uint32_t(s->vtable) != kTextSerializerVtable) return false;
    const TreeReaderPtr reader(uint32_t(s->reader));
    // The reader drops its current node once the last attribute is handed out.
    return !reader || reader->current == 0u;
}

// Differs from ReadSerializedInt only in the scan format. WriteSerializedValue prints with the
// same kValueFormat, so a change of that format affects both directions.
int32_t ReadSerializedValue(Guest& g, SerializerPtr s) {
    StackBuffer value(g, 4);
    if (uint32_t text = ValueText(TakeAttribute(g, s))) crt::Sscanf(g, text, kValueFormat, value.address());
    return int32_t(Load32(value.address()));
}
TITLE_FUNCTION(0x821627d0, ReadSerializedValue);

int32_t ReadSerializedInt(Guest& g, SerializerPtr s) {
    StackBuffer value(g, 4);
    if (uint32_t text = ValueText(TakeAttribute(g, s))) crt::Sscanf(g, text, kIntFormat, value.address());
    return int32_t(Load32(value.address()));
}
TITLE_FUNCTION(0x82162850, ReadSerializedInt);

float ReadSerializedFloat(Guest& g, SerializerPtr s) {
    StackBuffer value(g, 4);
    // The zero is stored before the scan, so a missing, empty or unscannable text gives 0.0.
    StoreF32(value.address(), LoadFloatZero());
    if (uint32_t text = ValueText(TakeAttribute(g, s)))
        crt::Sscanf(g, text, kFloatScanFormat, value.address());
    return LoadF32(value.address());
}
TITLE_FUNCTION(0x821628c0, ReadSerializedFloat);

// The first number of the text goes to element 1 and the last to element 0: the numbers 1, 2, 3, 4
// become out = {4, 1, 2, 3}. Without a value text `out` keeps what it held.
void ReadSerializedVector4Rotated(Guest& g, SerializerPtr s, FloatOut out) {
    const uint32_t text = ValueText(TakeAttribute(g, s));
    if (!text) return;
    StackBuffer scanned(g, 16);  // elements 0 to 3
    const uint32_t e = scanned.address();
    // Elements the text does not supply come out as 0.0: with only the numbers 1 and 2 the result
    // is {0, 1, 2, 0}.
    for (uint32_t i = 0; i < 4; ++i) StoreF32(e + 4 * i, LoadFloatZero());
    crt::Sscanf(g, text, kVector4ScanFormat, e + 4, e + 8, e + 12, e);
    for (uint32_t i = 0; i < 4; ++i) out[i] = LoadF32(e + 4 * i);
}
TITLE_FUNCTION(0x82162930, ReadSerializedVector4Rotated);

// Scans straight into `out` in element order. Unlike the rotated read it sets no zeros first, so
// an element the text does not supply keeps the caller's value; callers can put defaults there
// beforehand.
void ReadSerializedVector4(Guest& g, SerializerPtr s, FloatOut out) {
    const uint32_t text = ValueText(TakeAttribute(g, s));
    if (!text) return;
    const uint32_t v = out.address();
    crt::Sscanf(g, text, kVector4ScanFormat, v, v + 4, v + 8, v + 12);
}
TITLE_FUNCTION(0x821629e0, ReadSerializedVector4);

void ReadSerializedVector3(Guest& g, SerializerPtr s, FloatOut out) {
    const uint32_t text = ValueText(TakeAttribute(g, s));
    if (!text) return;
    const uint32_t v = out.address();
    crt::Sscanf(g, text, kVector3ScanFormat, v, v + 4, v + 8);
}
TITLE_FUNCTION(0x82162a58, ReadSerializedVector3);

// An absent or empty value leaves `out` as it was, so an empty string in the file does not clear
// the caller's default.
void ReadSerializedString(Guest& g, SerializerPtr s, GuestPtr<GameString> out) {
    if (const uint32_t text = ValueText(TakeAttribute(g, s)))
        AssignStringChars(g, out, GuestPtr<char>(text), -1);
}
TITLE_FUNCTION(0x82162ec8, ReadSerializedString);

// Takes one attribute, like the other reads, but hands out its name too. Here only a missing
// attribute leaves the outputs alone; an empty value is still assigned, as a null text pointer.
void ReadSerializedNameValue(Guest& g, SerializerPtr s, GuestPtr<GameString> name,
                             GuestPtr<GameString> value) {
    GuestPtr<SerializedAttribute> attribute = TakeAttribute(g, s);
    if (!attribute) return;
    AssignStringChars(g, name, GuestPtr<char>(TextOf(attribute.At(&SerializedAttribute::name))), -1);
    AssignStringChars(g, value, GuestPtr<char>(TextOf(attribute.At(&SerializedAttribute::value))), -1);
}
TITLE_FUNCTION(0x82162f18, ReadSerializedNameValue);

void WriteSerializedValue(Guest& g, SerializerPtr s, GuestPtr<char> key, int32_t value) {
    WritePrinted(g, s, key, kValueFormat, value);
}
TITLE_FUNCTION(0x82162ad0, WriteSerializedValue);

void WriteSerializedInt(Guest& g, SerializerPtr s, GuestPtr<char> key, int32_t value) {
    WritePrinted(g, s, key, kIntFormat, value);
}
TITLE_FUNCTION(0x82162b28, WriteSerializedInt);

void WriteSerializedFloat(Guest& g, SerializerPtr s, GuestPtr<char> key, float value) {
    // Printf-style formats take floating-point arguments as double, so the value is widened before
    // it is passed on.
    WritePrinted(g, s, key, kFloatPrintFormat, double(value));
}
TITLE_FUNCTION(0x82162b80, WriteSerializedFloat);

// Prints elements 1, 2, 3, 0, the order the rotated read expects: v = {4, 1, 2, 3} is printed as
// 1, 2, 3, 4. The inner float conversion turns each big-endian element into a native value before
// it is widened.
void WriteSerializedVector4Rotated(Guest& g, SerializerPtr s, GuestPtr<char> key, FloatOut v) {
    WritePrinted(g, s, key, kVector4PrintFormat, double(float(v[1])), double(float(v[2])),
                 double(float(v[3])), double(float(v[0])));
}
TITLE_FUNCTION(0x82162c00, WriteSerializedVector4Rotated);

void WriteSerializedVector4(Guest& g, SerializerPtr s, GuestPtr<char> key, FloatOut v) {
    WritePrinted(g, s, key, kVector4PrintFormat, double(float(v[0])), double(float(v[1])),
                 double(float(v[2])), double(float(v[3])));
}
TITLE_FUNCTION(0x82162c88, WriteSerializedVector4);

void WriteSerializedVector3(Guest& g, SerializerPtr s, GuestPtr<char> key, FloatOut v) {
    WritePrinted(g, s, key, kVector3PrintFormat, double(float(v[0])), double(float(v[1])),
                 double(float(v[2])));
}
TITLE_FUNCTION(0x82162d10, WriteSerializedVector3);

// The text goes to the sink directly and not through WritePrinted, so the limit of
// kSerializedPrintBuffer does not apply to it.
void WriteSerializedString(Guest& g, SerializerPtr s, GuestPtr<char> key, GuestPtr<char> value) {
    if (GuestPtr<TextSink> sink = SinkOf(s)) WriteNamedText(g, sink, key, value);
}
TITLE_FUNCTION(0x82162d88, WriteSerializedString);

// Opens a section that stays open across later writes; the caller closes it with
// EndSerializedSection and the same name.
void BeginSerializedSection(Guest& g, SerializerPtr s, GuestPtr<GameString> name) {
    if (GuestPtr<TextSink> sink = SinkOf(s)) BeginTextSection(g, sink, GuestPtr<char>(TextOf(name)));
}
TITLE_FUNCTION(0x82162dd0, BeginSerializedSection);

void EndSerializedSection(Guest& g, SerializerPtr s, GuestPtr<GameString> name) {
    if (GuestPtr<TextSink> sink = SinkOf(s)) EndTextSection(g, sink, GuestPtr<char>(TextOf(name)));
}
TITLE_FUNCTION(0x82162df0, EndSerializedSection);

// Writes a bare entry without a section of its own, so it lands wherever the caller's Begin and
// End calls have placed the sink.
void WriteSerializedNameValue(Guest& g, SerializerPtr s, GuestPtr<GameString> name,
                              GuestPtr<GameString> value) {
    if (GuestPtr<TextSink> sink = SinkOf(s)) {
        WriteTextEntry(g, sink, GuestPtr<char>(TextOf(name)), GuestPtr<char>(TextOf(value)));
    }
}
TITLE_FUNCTION(0x82162e10, WriteSerializedNameValue);

namespace {

// A slot is four bytes wide: slot 2, ReadSerializedInt, sits at offset 8, and slot 18,
// ReadSerializedNameValue, at offset 72.
#define SERIALIZER_SLOT(slot, fn) \
    DatumU32("TextSerializer vtable: " #fn, kTextSerializerVtable + 4 * (slot), GuestAddressOf<&fn>(), C)

using data_origin::C;
// The entries must follow the signatures listed with TextSerializerSlot, since callers go by slot
// number alone. The base table gets only slots 0 and 3.
const TitleDatum kTextSerializerClasses[] = {
    SERIALIZER_SLOT(kSerializerDelete, DeleteTextSerializer),
    SERIALIZER_SLOT(kSerializerReadValue, ReadSerializedValue),
    SERIALIZER_SLOT(kSerializerReadInt, ReadSerializedInt),
    SERIALIZER_SLOT(kSerializerReadFloat, ReadSerializedFloat),
    SERIALIZER_SLOT(kSerializerReadVector4Rotated, ReadSerializedVector4Rotated),
    SERIALIZER_SLOT(kSerializerReadVector4, ReadSerializedVector4),
    SERIALIZER_SLOT(kSerializerReadVector3, ReadSerializedVector3),
    SERIALIZER_SLOT(kSerializerReadString, ReadSerializedString),
    SERIALIZER_SLOT(kSerializerWriteValue, WriteSerializedValue),
    SERIALIZER_SLOT(kSerializerWriteInt, WriteSerializedInt),
    SERIALIZER_SLOT(kSerializerWriteFloat, WriteSerializedFloat),
    SERIALIZER_SLOT(kSerializerWriteVector4Rotated, WriteSerializedVector4Rotated),
    SERIALIZER_SLOT(kSerializerWriteVector4, WriteSerializedVector4),
    SERIALIZER_SLOT(kSerializerWriteVector3, WriteSerializedVector3),
    SERIALIZER_SLOT(kSerializerWriteString, WriteSerializedString),
    SERIALIZER_SLOT(kSerializerBeginSection, BeginSerializedSection),
    SERIALIZER_SLOT(kSerializerEndSection, EndSerializedSection),
    SERIALIZER_SLOT(kSerializerWriteNameValue, WriteSerializedNameValue),
    SERIALIZER_SLOT(kSerializerReadNameValue, ReadSerializedNameValue),
    // The base class: its deleting destructor, and its float read.
    DatumU32("serializer base vtable: delete", kSerializerBaseVtable, GuestAddressOf<&DeleteSerializerBase>(),
             C),
    DatumU32("serializer base vtable: read float", kSerializerBaseVtable + 4 * kSerializerReadFloat,
             GuestAddressOf<&SerializerBaseReadFloat>(), C),
};
#undef SERIALIZER_SLOT
TITLE_DATA_TABLE(kTextSerializerClasses);

}  // namespace

}  // namespace title
