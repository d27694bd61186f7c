#include "generated/default/core/assert.h"

#include <algorithm>
#include <string>

#include "generated/default/core/core_data.h"
#include "generated/default/core/report_observer.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/xapi/xapi_debug.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace title {

namespace {

using tern::memory::ReadGuestString;
using tern::memory::ReadGuestWide;

// Formats into the 1024-byte narrow buffer, behind `prefix`, cut so that the
// suffix and the terminator still fit, appends the suffix and hands the text
// to the observer and the log. `site` tells its call site apart.
void ReportNarrow(Guest& g, ReportKind kind, uint32_t format, uint32_t va, std::string_view prefix,
                  uint32_t site) {
    if (!ReportWanted(kind, site)) return;
    std::string suffix = ReadGuestString(core_data::kNarrowSuffix, kNarrowReportBuffer - 1);
    prefix = prefix.substr(0, kNarrowReportBuffer - 1);
    suffix.resize(std::min(suffix.size(), kNarrowReportBuffer - 1 - prefix.size()));
    StackBuffer buffer(g, kNarrowReportBuffer);
    tern::memory::WriteGuestString(buffer.address(), prefix, kNarrowReportBuffer);
    uint32_t room = kNarrowReportBuffer - uint32_t(prefix.size() + suffix.size());
    crt::Vsnprintf(buffer.address() + uint32_t(prefix.size()), room, format, va);
    std::string text = ReadGuestString(buffer.address(), kNarrowReportBuffer) + suffix;
    NotifyReport(kind, text, site);
}

}  // namespace

void AssertMsgVa(Guest& g, uint32_t condition, uint32_t format, uint32_t va) {
    if (uint8_t(condition) != 0) return;
    ReportNarrow(g, ReportKind::AssertMsg, format, va, {}, format);
}

void AssertMsgValueVa(Guest& g, uint32_t value, uint32_t format, uint32_t va) {
    if (value != 0) return;
    ReportNarrow(g, ReportKind::AssertMsgValue, format, va, {}, format);
}

void DebugPrintfVa(Guest& g, uint32_t format, uint32_t va) {
    ReportNarrow(g, ReportKind::DebugPrintf, format, va, {}, format);
}

void DebugPrintfPrefixedVa(Guest& g, uint32_t format, uint32_t va) {
    if (!ReportWanted(ReportKind::DebugPrintfPrefixed, format)) return;
    std::string prefix = ReadGuestString(core_data::kNarrowPrefix, 9);
    ReportNarrow(g, ReportKind::DebugPrintfPrefixed, format, va, prefix, format);
}

void AssertMsgWideVa(Guest& g, uint32_t condition, uint32_t format, uint32_t va) {
    if (uint8_t(condition) != 0) return;
    std::u16string suffix = ReadGuestWide(core_data::kWideSuffix, kWideReportBuffer - 1);
    StackBuffer buffer(g, 2 * kWideReportBuffer);
    crt::Vsnwprintf(buffer.address(), kWideReportBuffer - uint32_t(suffix.size()), format, va);
    std::u16string message = ReadGuestWide(buffer.address(), kWideReportBuffer) + suffix;
    // Two outputs, header first; the debug output takes them converted to narrow text.
    for (const std::u16string& text :
         {ReadGuestWide(core_data::kWideHeader, kWideReportBuffer - 1), message}) {
        std::string narrow = tern::text::Utf16ToUtf8(text);
        xapi::OutputDebugText(narrow);
        NotifyReport(ReportKind::AssertMsgWide, narrow);
    }
}

void Assert(Guest& g, uint32_t condition) {
    // Every call prints the same fixed text: the caller's return address tells the sites apart.
    const uint32_t site = uint32_t(g.ctx.lr);
    if (uint8_t(condition) != 0 || !ReportWanted(ReportKind::Assert, site)) return;
    // Printed as DebugPrintf prints the fixed text, with no arguments.
    crt::VarArgs none(g);
    ReportNarrow(g, ReportKind::Assert, core_data::kAssertText, none.va(), {}, site);
}
TITLE_FUNCTION(0x820ee020, Assert);

namespace {

// The guest entries: (condition or value, format, ...) and (format, ...).
template <auto Body, uint32_t kNamed>
void VariadicEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    if constexpr (kNamed == 2) {
        uint32_t condition = ctx.r3.u32;
        uint32_t format = ctx.r4.u32;
        crt::VariadicFrame frame(g, 2, 0, format, false);
        Body(g, condition, format, frame.va());
    } else {
        uint32_t format = ctx.r3.u32;
        crt::VariadicFrame frame(g, 1, 0, format, false);
        Body(g, format, frame.va());
    }
}

// The condition is tested before the arguments are gathered, as a passing
// assertion costs nothing; so does a report nothing observes.
void AssertMsgEntry(PPCContext& ctx, uint8_t* base) {
    if (uint8_t(ctx.r3.u32) == 0 && ReportWanted(ReportKind::AssertMsg, ctx.r4.u32))
        VariadicEntry<&AssertMsgVa, 2>(ctx, base);
}
void AssertMsgValueEntry(PPCContext& ctx, uint8_t* base) {
    if (ctx.r3.u32 == 0 && ReportWanted(ReportKind::AssertMsgValue, ctx.r4.u32))
        VariadicEntry<&AssertMsgValueVa, 2>(ctx, base);
}

KEL_ENTRY_INIT const EntryRegistrar kAssertMsgEntry{0x820edd40, &AssertMsgEntry, "AssertMsg", nullptr};
KEL_ENTRY_INIT const EntryRegistrar kAssertMsgValueEntry{0x820ede50, &AssertMsgValueEntry, "AssertMsgValue",
                                                         nullptr};
void DebugPrintfEntry(PPCContext& ctx, uint8_t* base) {
    if (ReportWanted(ReportKind::DebugPrintf, ctx.r3.u32)) VariadicEntry<&DebugPrintfVa, 1>(ctx, base);
}

KEL_ENTRY_INIT const EntryRegistrar kDebugPrintfEntry{0x820edee0, &DebugPrintfEntry, "DebugPrintf", nullptr};

}  // namespace

}  // namespace title
