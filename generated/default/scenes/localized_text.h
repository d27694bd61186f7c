#pragma once
// Localized texts come from the string table in the player's game folder, so
// they are never used as formats: a text meant to be shown as it is gets
// copied, and one that carries a value gets the value formatted on its own
// (with a title format) and put where the text's first conversion stands.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Copies `text` (null: empty) into `buffer`, at most capacity - 1 characters
// and a terminator. A capacity of 0 writes nothing.
void CopyLocalizedText(uint32_t buffer, uint32_t capacity, uint32_t text);

// Writes `text` into `buffer` with `argument` (a finished wide text) in place
// of its first conversion ("%s", "%d", "%-5ls", ...; "%%" is no conversion and
// stays as it is), at most capacity - 1 characters and a terminator. A text
// without a conversion is copied as it is; a null text gives an empty buffer.
void SpliceLocalizedText(uint32_t buffer, uint32_t capacity, uint32_t text, uint32_t argument);

}  // namespace title
