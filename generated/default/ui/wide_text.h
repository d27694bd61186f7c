#pragma once
// Wide text records.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// A wide (big-endian UTF-16) text the record owns, or the shared empty wide
// text when it is empty. The record owns its buffer exactly when `chars` is not
// the shared empty text.
struct TextRecord {
    be<uint32_t> chars;     // terminated UTF-16 characters
    be<uint32_t> length;    // characters, terminator not counted
    be<uint32_t> capacity;  // characters the owned buffer holds, terminator not counted; 0 when empty
};
static_assert(sizeof(TextRecord) == 12);
static_assert(offsetof(TextRecord, length) == 4 && offsetof(TextRecord, capacity) == 8);
// The name the render and sound code know the record by.
using WideTextRecord = TextRecord;

namespace ui_data {
constexpr uint32_t kEmptyWideTextPointer = 0x84683000;  // the word that points at the text
constexpr uint32_t kEmptyWideText = 0x84683004;
constexpr uint32_t kEmptyWideTextMessage = 0x84683040;
}  // namespace ui_data

// Construction over memory that holds nothing yet: checks the shared empty wide
// text, then points the record at it. Never frees.
void ConstructTextRecord(Guest& g, GuestPtr<TextRecord> record);
// Clears a live record: frees its buffer unless it is the shared empty text,
// then points it at that text.
void InitTextRecord(Guest& g, GuestPtr<TextRecord> record);
// Copies `text` (null allowed) into the record, at most `maximum` characters
// when that is not negative. A null or empty text or a maximum of 0 clears the
// record. The buffer is reused when it is big enough; its capacity never shrinks.
void SetTextRecord(Guest& g, GuestPtr<TextRecord> record, uint32_t text, int32_t maximum);
// Frees the record's text unless it is the shared empty wide text.
void FreeTextRecord(Guest& g, GuestPtr<TextRecord> record);

}  // namespace title
