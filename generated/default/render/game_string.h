#pragma once
// The title's string: {characters, length, capacity}. An empty string points at
// the one shared empty text, which is never freed.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/wide_text.h"

namespace title {

struct GameString {
    GuestPtr<char> chars;
    be<uint32_t> length;
    be<uint32_t> capacity;  // characters the buffer holds, not counting its terminator
};
static_assert(sizeof(GameString) == 12);

inline constexpr uint32_t kEmptyStringSentinel = 0x822943dc;

// Makes `s` the empty string (the shared empty text, length and capacity 0)
// without freeing anything.
void SetGameStringEmpty(GuestPtr<GameString> s);

// Makes `s` hold `text`, cut to `max_length` characters when that is not
// negative. A null or empty text, or a maximum of 0, empties the string.
void AssignStringChars(Guest& g, GuestPtr<GameString> s, GuestPtr<char> text, int32_t max_length);

// The default constructor: reports a shared empty text that is no longer
// empty, then makes `s` the empty string.
GuestPtr<GameString> InitEmptyString(Guest& g, GuestPtr<GameString> s);
// Frees the text unless it is the shared empty one and empties the string.
void ClearString(Guest& g, GuestPtr<GameString> s);
// Makes `s` an exactly sized copy of `source`; a string assigned to itself is left as it is.
GuestPtr<GameString> AssignString(Guest& g, GuestPtr<GameString> s, GuestPtr<GameString> source);
// 1 when the string is not empty and its characters equal `text`
// (terminator included); 0 otherwise, for a null text too.
uint32_t GameStringEquals(Guest& g, GuestPtr<GameString> s, GuestPtr<char> text);

// The title's wide string is the front end's wide text record.
using GameWideString = WideTextRecord;
// Converts UTF-8 `text`, cut to `max_bytes` bytes when that is not negative,
// into the wide string. Invalid UTF-8 is reported and leaves the string empty.
void AssignWideStringFromNarrow(Guest& g, GuestPtr<GameWideString> s, GuestPtr<char> text, int32_t max_bytes);

// Frees the string's text unless it is the shared empty text; leaves the fields as they are.
void ReleaseGameString(Guest& g, GuestPtr<GameString> s);

// A temporary string on the calling thread's guest stack, holding a copy of a
// text (empty for none) and released when it goes out of scope.
class ScopedGameString {
  public:
    ScopedGameString(Guest& g, uint32_t text);
    ~ScopedGameString();
    ScopedGameString(const ScopedGameString&) = delete;
    ScopedGameString& operator=(const ScopedGameString&) = delete;

    GuestPtr<GameString> ptr() const { return buffer_.As<GameString>(); }
    uint32_t address() const { return buffer_.address(); }

  private:
    Guest& g_;
    StackBuffer buffer_;
};

}  // namespace title
