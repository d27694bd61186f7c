#pragma once
// The title's assertion family formats its reports and discards them. Tests
// watch them through an observer; the game's log (the "title" category)
// receives them too, so that a damaged data file the title complains about
// does not go silent: an assertion at debug level, once per call site, and a
// debug print (which runs every match frame) at trace level, at most once a
// second per call site. A report that neither wants is not even formatted.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace title {

enum class ReportKind { AssertMsg, AssertMsgValue, Assert, DebugPrintf, AssertMsgWide, DebugPrintfPrefixed };

struct Report {
    ReportKind kind;
    std::string text;  // the formatted text as the title built it (UTF-8 for wide reports)
};

using ReportObserver = std::function<void(const Report&)>;

// Installs the observer (an empty one removes it); returns the previous one.
ReportObserver SetReportObserver(ReportObserver observer);
// Hands a formatted report to the observer and, when its turn has come, to the
// log. `site` tells call sites apart (the guest address of its format text).
void NotifyReport(ReportKind kind, std::string_view text, uint32_t site = 0);
// Whether an observer is installed.
bool ReportsObserved();
// Whether a report from `site` would reach the observer or the log; false
// means it need not be formatted (a debug print so dropped is still counted,
// and the next line from its site says how many were not shown).
bool ReportWanted(ReportKind kind, uint32_t site);
// Forgets which sites the log has heard from (tests).
void ResetReportLogForTesting();

}  // namespace title
