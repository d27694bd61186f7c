#pragma once
// The title's assertion family formats its reports and discards them. Tests
// (and a debug build's trace log) watch them through this observer.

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
void NotifyReport(ReportKind kind, std::string_view text);
// Whether an observer is installed. The narrow reports have no other receiver,
// so without one their text is not even formatted.
bool ReportsObserved();

}  // namespace title
