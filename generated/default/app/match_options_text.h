#pragma once
// The match options as keyword text: the front end's choices (the options
// record, the two user slots' side words and both sides' teams of ten players,
// all held by the UI manager) written as nested sections of key/value entries
// into a buffer the caller takes over and frees.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Room of a value buffer; every keyword and the longest narrow name fit.
inline constexpr uint32_t kOptionValueSize = 100;

// Writes the text; `out` receives the text buffer (0 when nothing was written).
void WriteMatchOptionsText(Guest& g, uint32_t ignored, GuestPtr<be<uint32_t>> out);

// Keyword texts of numeric choices, copied into `buffer` (cut to `capacity`
// bytes with the terminator). Any other value, compared unsigned, is reported
// and the report's message is written instead.
void FormatRosterChoiceA(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity);
void FormatRosterChoiceB(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity);
void FormatRosterChoiceC(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity);
void FormatRosterChoiceD(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity);
void FormatRosterChoiceE(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity);
void FormatSideChoice(Guest& g, uint32_t value, uint32_t buffer, uint32_t capacity);

}  // namespace title
