/*
 * Small guest helpers that share no state: string set-up, an array read, a flag store and an empty
 * routine.
 */
#include "generated/default/app/shared_helpers.h"

#include "generated/default/app/app_data.h"
#include "generated/default/core/assert.h"

namespace title {

GuestPtr<GameString> InitStringFromChars(Guest& g, GuestPtr<GameString> s, GuestPtr<char> text,
                                         int32_t max_length) {
    // Must come first, since the assert below expects an empty string before the text is assigned.
    SetGameStringEmpty(s);
    AssertMsg(g, s->chars[0] == '\0', app_data::kEmptyTextNotEmptyMessage);
    AssignStringChars(g, s, text, max_length);
    return s;
}
TITLE_FUNCTION(0x820d17b8, InitStringFromChars);

// The index is not checked; the unsigned arithmetic wraps, so -1 reads the word at base - 4.
uint32_t GetArrayWord(Guest&, uint32_t base, int32_t index) { return Load32(base + 4 * uint32_t(index)); }
TITLE_FUNCTION(0x820cd360, GetArrayWord);

void SetFlagWord2(Guest&, uint32_t record) {
    if (record != 0) Store32(record, 2);
}
TITLE_FUNCTION_SYNTHETIC(SetFlagWord2);

void EmptyStubRoutine(Guest&) {}
TITLE_FUNCTION(0x820d1434, EmptyStubRoutine);

}  // namespace title
