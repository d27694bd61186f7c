#pragma once
// Small routines of the application core that other subsystems share.

#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

// Constructs `s` as the empty string, then gives it at most `max_length`
// characters of `text` (-1: the whole text). Gives `s`.
GuestPtr<GameString> InitStringFromChars(Guest& g, GuestPtr<GameString> s, GuestPtr<char> text,
                                         int32_t max_length);
// The word at base + 4 x index; callers pass valid indexes.
uint32_t GetArrayWord(Guest& g, uint32_t base, int32_t index);
// Stores 2 in the record's first word (a null record is left alone).
void SetFlagWord2(Guest& g, uint32_t record);
// Returns at once; only a table of the title image refers to it.
void EmptyStubRoutine(Guest& g);

}  // namespace title
