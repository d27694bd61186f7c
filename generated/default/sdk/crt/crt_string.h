#pragma once
// The title's C run-time memory, string and conversion functions over guest
// memory. Texts are bytes; case folding knows only A to Z, as in the "C" locale.

#include <cstdint>

namespace title::crt {

// Return `dest`. Overlapping ranges are copied as if through a temporary.
uint32_t Memcpy(uint32_t dest, uint32_t src, uint32_t count);
uint32_t Memset(uint32_t dest, int32_t value, uint32_t count);

uint32_t Strlen(uint32_t text);
// <0, 0 or >0 by the first differing byte taken unsigned.
int32_t Strcmp(uint32_t a, uint32_t b);
// Length of the leading run of `text` made only of bytes found in `set`.
uint32_t Strspn(uint32_t text, uint32_t set);
// Length of the leading run of `text` made only of bytes not found in `set`.
uint32_t Strcspn(uint32_t text, uint32_t set);
// Compares at most `count` bytes; stops where both end.
int32_t Strncmp(uint32_t a, uint32_t b, uint32_t count);
// Compares at most `count` bytes ignoring letter case; stops where both end.
int32_t Strnicmp(uint32_t a, uint32_t b, uint32_t count);

// Wide texts are big-endian UTF-16 units. Narrow and wide meet as in the "C"
// locale: one byte is one character (0x00 to 0xFF); a wide character above
// 0xFF becomes '?' in narrow text.

// Converts at most `count` characters of narrow `src` into `dest`, the
// terminator included when it fits; returns the characters written before it.
// A null `dest` gives the length the whole text needs.
uint32_t Mbstowcs(uint32_t dest, uint32_t src, uint32_t count);
// Converts wide `src` into at most `count` bytes of `dest`, the terminator
// included when it fits; returns the bytes written before it.
uint32_t Wcstombs(uint32_t dest, uint32_t src, uint32_t count);
uint32_t Wcslen(uint32_t text);
// Return `dest`.
uint32_t Wcscpy(uint32_t dest, uint32_t src);
uint32_t Wcscat(uint32_t dest, uint32_t src);
// <0, 0 or >0 by the first differing unit taken unsigned.
int32_t Wcscmp(uint32_t a, uint32_t b);

// The leading number of the text (leading blanks skipped; 0 when there is none).
// atof reads decimal and hexadecimal floats, "inf" and "nan"; atol reads a
// decimal integer and gives LONG_MAX or LONG_MIN of the console (32-bit) when
// it does not fit.
double Atof(uint32_t text);
int32_t Atol(uint32_t text);

}  // namespace title::crt
