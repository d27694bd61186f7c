#pragma once
// The title's assertion family. The narrow members format their message into a
// buffer on the stack and discard it; AssertMsgWide alone sends its text to the
// debugger output. Every member also hands its text to the report observer and
// the game's log (core/report_observer.h). None stops the caller. A narrow
// report that neither wants (ReportWanted) is neither gathered nor formatted.
//
// Guest code reaches the members through their entries (variadic arguments in
// the guest convention, sdk/crt/crt_varargs.h); title C++ code calls the typed
// wrappers below, which run the same bodies over a va_list.

#include <cstdint>

#include "generated/default/core/report_observer.h"
#include "generated/default/sdk/crt/crt_varargs.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kNarrowReportBuffer = 1024;  // bytes
constexpr uint32_t kWideReportBuffer = 1024;    // characters (2048 bytes)

// The bodies, over a guest va_list.
void AssertMsgVa(Guest& g, uint32_t condition, uint32_t format, uint32_t va);
void AssertMsgValueVa(Guest& g, uint32_t value, uint32_t format, uint32_t va);
void DebugPrintfVa(Guest& g, uint32_t format, uint32_t va);
void DebugPrintfPrefixedVa(Guest& g, uint32_t format, uint32_t va);
void AssertMsgWideVa(Guest& g, uint32_t condition, uint32_t format, uint32_t va);

void Assert(Guest& g, uint32_t condition);

// condition: only its low 8 bits count.
template <class... A>
void AssertMsg(Guest& g, uint32_t condition, uint32_t format, A... args) {
    if (uint8_t(condition) != 0 || !ReportWanted(ReportKind::AssertMsg, format)) return;
    crt::VarArgs va(g, args...);
    AssertMsgVa(g, condition, format, va.va());
}

// value: the whole 32-bit word counts (a pointer or a count).
template <class... A>
void AssertMsgValue(Guest& g, uint32_t value, uint32_t format, A... args) {
    if (value != 0 || !ReportWanted(ReportKind::AssertMsgValue, format)) return;
    crt::VarArgs va(g, args...);
    AssertMsgValueVa(g, value, format, va.va());
}

template <class... A>
void DebugPrintf(Guest& g, uint32_t format, A... args) {
    if (!ReportWanted(ReportKind::DebugPrintf, format)) return;
    crt::VarArgs va(g, args...);
    DebugPrintfVa(g, format, va.va());
}

template <class... A>
void DebugPrintfPrefixed(Guest& g, uint32_t format, A... args) {
    if (!ReportWanted(ReportKind::DebugPrintfPrefixed, format)) return;
    crt::VarArgs va(g, args...);
    DebugPrintfPrefixedVa(g, format, va.va());
}

// format: a wide (big-endian UTF-16) guest text.
template <class... A>
void AssertMsgWide(Guest& g, uint32_t condition, uint32_t format, A... args) {
    if (uint8_t(condition) != 0) return;
    crt::VarArgs va(g, args...);
    AssertMsgWideVa(g, condition, format, va.va());
}

}  // namespace title
