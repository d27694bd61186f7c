/*
 * Offers small reporting and allocation helpers: a failed check or debug text is formatted by
 * Format and handed to NotifyReport, after which the caller simply continues.
 */
#include "generated/default/core/core_report.h"

#include <string>

#include "generated/default/core/report_observer.h"
#include "generated/default/sdk/crt/crt_heap.h"

namespace title {

namespace {
// Until the assertion family is in: formats the one text argument in place.
std::string Format(uint32_t format, uint32_t text) {
    std::string f = tern::memory::ReadGuestString(format, 1024);
    size_t at = f.find("%s");
    // Only the first "%s" is replaced and other conversions stay as written. "File not found: %s"
    // with text 0 becomes "File not found: (null)".
    if (at != std::string::npos)
        f.replace(at, 2, text ? tern::memory::ReadGuestString(text, 1024) : "(null)");
    return f;
}
}  // namespace

void CoreAssertMsg(Guest&, bool condition, uint32_t format, uint32_t text) {
    if (!condition) NotifyReport(ReportKind::AssertMsg, Format(format, text));
}

void CoreAssertMsgValue(Guest&, uint32_t value, uint32_t format, uint32_t text) {
    if (value == 0) NotifyReport(ReportKind::AssertMsgValue, Format(format, text));
}

void CoreDebugPrintfPrefixed(Guest&, uint32_t format, uint32_t text) {
    NotifyReport(ReportKind::DebugPrintf, Format(format, text));
}

// Size 0 gives 0 without asking the heap; unlike AllocTracked, this neither counts nor reports a
// failure.
uint32_t CoreAllocTracked(Guest&, uint32_t size) { return size ? crt::Malloc(size) : 0; }
void CoreFreeTracked(Guest&, uint32_t block) { crt::Free(block); }

}  // namespace title
