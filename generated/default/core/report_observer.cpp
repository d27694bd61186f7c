#include "generated/default/core/report_observer.h"

#include <atomic>
#include <mutex>

namespace title {

namespace {
std::mutex g_mutex;
ReportObserver g_observer;
std::atomic<bool> g_observed{false};
}  // namespace

ReportObserver SetReportObserver(ReportObserver observer) {
    std::lock_guard lock(g_mutex);
    std::swap(g_observer, observer);
    g_observed.store(bool(g_observer), std::memory_order_release);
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

bool ReportsObserved() { return g_observed.load(std::memory_order_acquire); }

}  // namespace title
