#include "generated/default/core/assert.h"

#include <algorithm>
#include <string>

#include "generated/default/core/core_data.h"
#include "generated/default/core/guest_format.h"
#include "generated/default/core/report_observer.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace title {

namespace {

using tern::memory::ReadGuestString;
using tern::memory::ReadGuestWide;

// Formats into a narrow buffer of 1024 bytes that starts with `prefix`: the
// message is cut so that prefix, message, suffix and terminator fit.
std::string NarrowReport(uint32_t format, GuestVarArgs& args, std::string prefix) {
    std::string suffix = ReadGuestString(core_data::kNarrowSuffix, kNarrowReportBuffer - 1);
    size_t room = kNarrowReportBuffer - 1;
    prefix.resize(std::min(prefix.size(), room));
    room -= prefix.size();
    suffix.resize(std::min(suffix.size(), room));
    std::string text = prefix + FormatGuestText(format, args, room - suffix.size());
    return text + suffix;
}

void ReportNarrow(ReportKind kind, Guest& g, int first_slot, uint32_t format, std::string prefix = {}) {
    GuestVarArgs args(g.ctx, first_slot);
    NotifyReport(kind, NarrowReport(format, args, std::move(prefix)));
}

// The platform's debug-string output: the wide text reaches it converted to the
// narrow code page.
void OutputDebugText(std::u16string_view text) {
    NotifyReport(ReportKind::AssertMsgWide, tern::text::Utf16ToUtf8(text));
}

uint32_t Arg(Guest& g, int slot) { return uint32_t(g.ctx.gpr(3 + slot).u64); }

}  // namespace

void AssertMsgRegisters(Guest& g) {
    if (uint8_t(Arg(g, 0)) != 0) return;
    ReportNarrow(ReportKind::AssertMsg, g, 2, Arg(g, 1));
}

void AssertMsgValueRegisters(Guest& g) {
    if (Arg(g, 0) != 0) return;
    ReportNarrow(ReportKind::AssertMsgValue, g, 2, Arg(g, 1));
}

void DebugPrintfRegisters(Guest& g) { ReportNarrow(ReportKind::DebugPrintf, g, 1, Arg(g, 0)); }

void DebugPrintfPrefixedRegisters(Guest& g) {
    ReportNarrow(ReportKind::DebugPrintfPrefixed, g, 1, Arg(g, 0), ReadGuestString(core_data::kNarrowPrefix, 9));
}

void AssertMsgWideRegisters(Guest& g) {
    if (uint8_t(Arg(g, 0)) != 0) return;
    std::u16string suffix = ReadGuestWide(core_data::kWideSuffix, kWideReportBuffer - 1);
    GuestVarArgs args(g.ctx, 2);
    std::u16string message = FormatGuestWide(Arg(g, 1), args, kWideReportBuffer - 1 - suffix.size());
    message += suffix;
    OutputDebugText(ReadGuestWide(core_data::kWideHeader, kWideReportBuffer - 1));
    OutputDebugText(message);
}

void Assert(Guest& g, uint32_t condition) {
    if (uint8_t(condition) != 0) return;
    // Printed as DebugPrintf prints it, with no arguments.
    GuestVarArgs none(g.ctx, 1);
    NotifyReport(ReportKind::Assert, NarrowReport(core_data::kAssertText, none, {}));
}

namespace {
void AssertMsgEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    AssertMsgRegisters(g);
}
void AssertMsgValueEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    AssertMsgValueRegisters(g);
}
void DebugPrintfEntry(PPCContext& ctx, uint8_t* base) {
    Guest g{ctx, base};
    DebugPrintfRegisters(g);
}
const EntryRegistrar kAssertMsgEntry{0x820edd40, &AssertMsgEntry, "AssertMsg", nullptr};
const EntryRegistrar kAssertMsgValueEntry{0x820ede50, &AssertMsgValueEntry, "AssertMsgValue", nullptr};
const EntryRegistrar kDebugPrintfEntry{0x820edee0, &DebugPrintfEntry, "DebugPrintf", nullptr};
}  // namespace
TITLE_FUNCTION(0x820ee020, Assert);

}  // namespace title
