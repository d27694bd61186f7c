/*
 * Keeps wide texts in records that either own a tracked buffer or point at one shared empty text.
 * Comparing `chars` with the shared address decides whether there is a buffer to free, so that
 * address must not change while records live. A record starts with ConstructTextRecord, is changed
 * by SetTextRecord or InitTextRecord, and ends with FreeTextRecord.
 */
#include "generated/default/ui/wide_text.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

using namespace ui_data;

namespace {

uint32_t SharedEmptyText(Guest& g) {
    const uint32_t empty = Load32(kEmptyWideTextPointer);
    // Empty records point at the same characters, so a stray write there would show up in them
    // all.
    AssertMsg(g, Load16(empty) == 0, kEmptyWideTextMessage);
    return empty;
}

void PointAtEmpty(GuestPtr<TextRecord> record, uint32_t empty) {
    record->chars = empty;
    record->length = 0;
    // Capacity 0 makes SetTextRecord allocate for any text of one character or more, so it never
    // writes into the shared text.
    record->capacity = 0;
}

uint32_t WideLength(uint32_t text) {
    uint32_t n = 0;
    while (Load16(text + 2 * n) != 0) ++n;
    return n;
}

}  // namespace

void ConstructTextRecord(Guest& g, GuestPtr<TextRecord> record) { PointAtEmpty(record, SharedEmptyText(g)); }
TITLE_FUNCTION_SYNTHETIC(ConstructTextRecord);

void InitTextRecord(Guest& g, GuestPtr<TextRecord> record) {
    const uint32_t empty = SharedEmptyText(g);
    if (record->chars != empty) FreeTracked(g, record->chars);
    PointAtEmpty(record, empty);
}
TITLE_FUNCTION_SYNTHETIC(InitTextRecord);

void SetTextRecord(Guest& g, GuestPtr<TextRecord> record, uint32_t text, int32_t maximum) {
    if (text == 0 || Load16(text) == 0 || maximum == 0) {
        InitTextRecord(g, record);
        return;
    }
    // The scan runs to the terminator whatever the maximum, so the text must have one. "Hello"
    // with maximum 3 is stored as "Hel".
    uint32_t length = WideLength(text);
    if (maximum >= 0 && uint32_t(maximum) < length) length = uint32_t(maximum);
    // A text inside the record's own buffer is no longer than its capacity, so it never takes this
    // branch, which frees that buffer.
    if (record->capacity < length) {
        // The old buffer goes first and the record is empty until the new one
        // is in place, so a failed allocation leaves nothing freed twice.
        const uint32_t empty = Load32(kEmptyWideTextPointer);
        if (record->chars != empty) FreeTracked(g, record->chars);
        PointAtEmpty(record, empty);
        // Two bytes a character and two for the terminator: 5 characters take 12 bytes.
        const uint32_t buffer = AllocTracked(g, 2 * (length + 1));
        if (buffer == 0) {
            InitTextRecord(g, record);
            return;
        }
        record->chars = buffer;
        record->capacity = length;
    }
    // The text may lie inside the record's own buffer.
    std::memmove(GuestToHost(record->chars), GuestToHost(text), 2 * size_t(length));
    // A text cut at the maximum brings no terminator of its own.
    Store16(record->chars + 2 * length, 0);
    record->length = length;
}
TITLE_FUNCTION_SYNTHETIC(SetTextRecord);

void FreeTextRecord(Guest& g, GuestPtr<TextRecord> record) {
    // The fields keep their old values, so the record must be constructed again before any further
    // use.
    if (record->chars != Load32(kEmptyWideTextPointer)) FreeTracked(g, record->chars);
}
TITLE_FUNCTION_SYNTHETIC(FreeTextRecord);

namespace {
using data_origin::C;
constexpr TitleDatum kUiData[] = {
    DatumU32("ui: shared empty wide text pointer", kEmptyWideTextPointer, kEmptyWideText, C),
    DatumU32("ui: shared empty wide text", kEmptyWideText, 0, C),
    DatumText("ui: shared empty wide text message", kEmptyWideTextMessage,
              "Shared empty wide text is not empty", C),
};
// The pointer row holds the address of the text row, whose zero is the terminator SharedEmptyText
// checks for.
TITLE_DATA_TABLE(kUiData);
}  // namespace

}  // namespace title
