#pragma once
// The title's assertion family. The narrow members format their message and
// discard it; AssertMsgWide alone sends its text to the debugger output. Every
// member also hands its text to the report observer. None stops the caller.
//
// Title C++ code calls the typed wrappers below; they pass the arguments the
// way a guest variadic call does (see guest_format.h) and run the same body as
// the guest entries.

#include <cstdint>
#include <utility>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kNarrowReportBuffer = 1024;
constexpr uint32_t kWideReportBuffer = 1024;  // characters (2048 bytes)

// Bodies over the calling registers: r3 condition or format, then the rest.
void AssertMsgRegisters(Guest& g);
void AssertMsgValueRegisters(Guest& g);
void DebugPrintfRegisters(Guest& g);
void DebugPrintfPrefixedRegisters(Guest& g);
void AssertMsgWideRegisters(Guest& g);

void Assert(Guest& g, uint32_t condition);

namespace detail {
template <class... A>
void PassVariadic(Guest& g, A... args) {
    static_assert(sizeof...(A) <= 8, "more than eight arguments would travel on the stack");
    PassArguments<A...>(g.ctx, std::index_sequence_for<A...>(), args...);
}
}  // namespace detail

// condition: only its low 8 bits count.
template <class... A>
void AssertMsg(Guest& g, uint32_t condition, uint32_t format, A... args) {
    if (uint8_t(condition) != 0) return;
    detail::PassVariadic<uint32_t, uint32_t, A...>(g, condition, format, args...);
    AssertMsgRegisters(g);
}

// value: the whole 32-bit word counts (a pointer or a count).
template <class... A>
void AssertMsgValue(Guest& g, uint32_t value, uint32_t format, A... args) {
    if (value != 0) return;
    detail::PassVariadic<uint32_t, uint32_t, A...>(g, value, format, args...);
    AssertMsgValueRegisters(g);
}

template <class... A>
void DebugPrintf(Guest& g, uint32_t format, A... args) {
    detail::PassVariadic<uint32_t, A...>(g, format, args...);
    DebugPrintfRegisters(g);
}

template <class... A>
void DebugPrintfPrefixed(Guest& g, uint32_t format, A... args) {
    detail::PassVariadic<uint32_t, A...>(g, format, args...);
    DebugPrintfPrefixedRegisters(g);
}

// format: a wide (big-endian UTF-16) guest text.
template <class... A>
void AssertMsgWide(Guest& g, uint32_t condition, uint32_t format, A... args) {
    if (uint8_t(condition) != 0) return;
    detail::PassVariadic<uint32_t, uint32_t, A...>(g, condition, format, args...);
    AssertMsgWideRegisters(g);
}

}  // namespace title
