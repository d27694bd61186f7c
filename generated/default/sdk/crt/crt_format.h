#pragma once
// The title's printf family over guest memory. Formats and narrow texts are
// bytes (taken as UTF-8 where they meet wide text); wide formats, texts and
// output are big-endian UTF-16. Arguments come from a va_list of the guest
// variadic convention (crt_varargs.h).
//
// Conversions: d i u o x X c C s S p f F e E g G a A and %%, with the flags
// - + space # 0, a width and a precision (either may be *), and the lengths
// hh h l ll L q w j z t I I32 I64. As on the console, in the narrow functions
// %s and %c are narrow and %S and %C wide; in the wide functions the other way
// round; h always means narrow and l or w always wide. %p prints the 32-bit
// guest address as eight upper-case hex digits. %n writes nothing: a format
// can come from game data and must not be able to store through an argument.
// A conversion the run time does not know is copied to the output as written.

#include <cstdint>
#include <optional>
#include <string>

#include "generated/default/sdk/crt/crt_varargs.h"

namespace title::crt {

// Bounded formatting: writes at most `capacity` bytes (narrow) or characters
// (wide) including the terminator, and always terminates when capacity > 0.
// Returns the characters written before the terminator, or -1 when the text
// was cut to fit.
int32_t Vsnprintf(uint32_t dest, uint32_t capacity, uint32_t format, uint32_t va);
int32_t Vsnwprintf(uint32_t dest, uint32_t capacity, uint32_t format, uint32_t va);

// The unsized forms, for guest callers that pass no size: the output is bounded
// by what is known about `dest` (a heap block from its start, the calling
// thread's stack up to its top), else by kUnsizedFormatLimit characters.
constexpr uint32_t kUnsizedFormatLimit = 1024;
int32_t Vsprintf(uint32_t dest, uint32_t format, uint32_t va);
int32_t Vswprintf(uint32_t dest, uint32_t format, uint32_t va);

// Host-side formatting of a guest format, for debug output and tests.
std::string FormatNarrow(uint32_t format, VaList args);
std::u16string FormatWide(uint32_t format, VaList args);

// Title code's variadic calls: the values become a va_list on the guest stack.
template <class... A>
int32_t Snprintf(Guest& g, uint32_t dest, uint32_t capacity, uint32_t format, A... args) {
    VarArgs va(g, args...);
    return Vsnprintf(dest, capacity, format, va.va());
}
template <class... A>
int32_t Snwprintf(Guest& g, uint32_t dest, uint32_t capacity, uint32_t format, A... args) {
    VarArgs va(g, args...);
    return Vsnwprintf(dest, capacity, format, va.va());
}

// Inside a variadic title function: gathers the variadic arguments from the
// registers and the caller's stack (as many as the format asks for, with their
// kinds taken from the format) into a va_list on the guest stack. Must be
// built before anything else changes the argument registers.
class VariadicFrame {
  public:
    // `named` is how many arguments come before the variadic ones and
    // `named_floats` how many of those were floating.
    VariadicFrame(Guest& g, uint32_t named, uint32_t named_floats, uint32_t format, bool wide);
    uint32_t va() const { return va_; }

  private:
    std::optional<StackBuffer> buffer_;
    uint32_t va_ = 0;
};

}  // namespace title::crt
