#pragma once
// Wide text records and the front end's app request list, as far as the
// title's static set-up and exit reach them.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct WideTextRecord {
    be<uint32_t> chars;  // UTF-16 characters; the shared empty wide text when empty
    be<uint32_t> length;
    be<uint32_t> capacity;
};
static_assert(sizeof(WideTextRecord) == 12);

namespace ui_data {
constexpr uint32_t kEmptyWideTextPointer = 0x84683000;  // the word that points at the text
constexpr uint32_t kEmptyWideText = 0x84683004;
constexpr uint32_t kAppRequestList = 0x84683010;  // a RequestList
constexpr uint32_t kEmptyWideTextMessage = 0x84683040;
}  // namespace ui_data

// Default construction: checks the shared empty wide text, then points the record at it.
void InitTextRecord(Guest& g, GuestPtr<WideTextRecord> record);
// Frees the record's text unless it is the shared empty wide text.
void FreeTextRecord(Guest& g, GuestPtr<WideTextRecord> record);
// Releases the list's queued requests and frees its nodes.
void ReleaseAppCallbacks(Guest& g, uint32_t list);

}  // namespace title
