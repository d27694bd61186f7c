#pragma once
// Text cursors over a loaded comma-separated table: a guest word holds the
// read position, and every scan stops at `end`, the first byte past the
// loaded text (the tables are loaded without a terminator).

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

using TextCursor = GuestPtr<be<uint32_t>>;

// Room for the longest token of the tables, terminator included; a longer
// token is cut to it (the cursor still moves past the whole token).
inline constexpr uint32_t kTokenBufferSize = 64;

// Steps over one double quote, one comma, or the run of line-end characters
// at the cursor; anything else leaves the cursor where it is.
void SkipQuote(Guest& g, TextCursor cursor, uint32_t end);
void SkipComma(Guest& g, TextCursor cursor, uint32_t end);
void SkipLineEnd(Guest& g, TextCursor cursor, uint32_t end);

// Whether the cursor stands on a line-end character or at the end of the text.
bool AtLineEnd(TextCursor cursor, uint32_t end);
// The length of the run of `set` characters at `at`, not past `end`.
uint32_t SpanOf(uint32_t at, uint32_t end, uint32_t set);
// Copies the `length` characters at `at` into `buffer` (kTokenBufferSize
// bytes), cut to fit, and terminates them.
void CopyToken(uint32_t at, uint32_t length, uint32_t buffer);

// Compares the tokens of one line with the null-ended list of texts
// `expected`. A token that differs is reported and skipped, and the list moves
// on, so one wrong name costs one report. Returns with the cursor on the line
// end (or at the end of the text), which it does not consume.
void ExpectLineTokens(Guest& g, TextCursor cursor, uint32_t end, uint32_t expected);

// The one step of the token loops that always moves: when a line holds a
// character that is neither a token character, a quote, a comma nor a line
// end, the loops step over it instead of standing still.
void StepOverStrayCharacter(TextCursor cursor, uint32_t before, uint32_t end);

}  // namespace title
