#pragma once
// The front end's bounded wide formatter.

#include <cstdint>

#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/title_function.h"

namespace title {

// The body: formats the wide `format` over a guest va_list into `buffer`,
// writing at most `capacity` characters, terminator included. Returns the
// characters written (terminator not counted), or -1 when the text did not fit;
// then the buffer holds the first capacity - 1 characters and a terminator.
int32_t FormatTextVa(uint32_t buffer, int32_t capacity, uint32_t format, uint32_t va);

// `format` is always a wide text of the title image, never a text from a string
// table, game data or a peer. A localized text (LookupLocalizedString,
// UiFindString) goes in as an argument of a fixed format ("%s" in the wide
// functions) or is copied with SetTextRecord; as a format its '%' sequences
// would read arguments that were never passed.
template <class... A>
int32_t FormatText(Guest& g, uint32_t buffer, int32_t capacity, uint32_t format, A... args) {
    crt::VarArgs va(g, args...);
    return FormatTextVa(buffer, capacity, format, va.va());
}

// The guest entry of FormatText (buffer, capacity, format, ...).
uint32_t FormatTextEntryAddress();

}  // namespace title
