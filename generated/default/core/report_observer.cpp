#include "generated/default/core/report_observer.h"

#include <mutex>

namespace title {

namespace {
std::mutex g_mutex;
ReportObserver g_observer;
}  // namespace

ReportObserver SetReportObserver(ReportObserver observer) {
    std::lock_guard lock(g_mutex);
    std::swap(g_observer, observer);
    return observer;
}

void NotifyReport(ReportKind kind, std::string_view text) {
    ReportObserver observer;
    {
        std::lock_guard lock(g_mutex);
        observer = g_observer;
    }
    if (observer) observer(Report{kind, std::string(text)});
}

}  // namespace title
