#include "generated/default/core/report_observer.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include "runtime/logging/logging.h"

namespace title {

namespace {
std::mutex g_mutex;
ReportObserver g_observer;
std::atomic<bool> g_observed{false};

using Clock = std::chrono::steady_clock;
constexpr auto kPrintInterval = std::chrono::seconds(1);

bool IsPrint(ReportKind kind) {
    return kind == ReportKind::DebugPrintf || kind == ReportKind::DebugPrintfPrefixed;
}

tern::LogLevel LevelOf(ReportKind kind) { return IsPrint(kind) ? tern::LogLevel::trace : tern::LogLevel::debug; }

tern::LogCategoryId Category() {
    static const tern::LogCategoryId id = tern::RegisterLogCategory("title");
    return id;
}

// What the log has had from each call site.
struct SiteLog {
    bool logged = false;
    Clock::time_point last{};
    uint32_t dropped = 0;  // debug prints not shown since the last one
};
std::mutex g_sites_mutex;
std::map<std::pair<ReportKind, uint32_t>, SiteLog> g_sites;

// Whether the log takes a report from the site now. With `take` the turn is
// used (the caller logs); without it the caller is only asking, and a debug
// print whose turn has not come is counted as dropped, as it goes no further.
// Returns the prints dropped before this one through `dropped`.
bool LogTurn(ReportKind kind, uint32_t site, bool take, uint32_t* dropped = nullptr) {
    if (!tern::LogEnabled(Category(), LevelOf(kind))) return false;
    std::lock_guard lock(g_sites_mutex);
    SiteLog& s = g_sites[{kind, site}];
    const Clock::time_point now = Clock::now();
    const bool open = IsPrint(kind) ? (!s.logged || now - s.last >= kPrintInterval) : !s.logged;
    if (!open) {
        if (IsPrint(kind)) ++s.dropped;
        return false;
    }
    if (take) {
        if (dropped) *dropped = s.dropped;
        s.logged = true;
        s.last = now;
        s.dropped = 0;
    }
    return true;
}

const char* KindName(ReportKind kind) {
    switch (kind) {
        case ReportKind::AssertMsg:
        case ReportKind::AssertMsgValue:
        case ReportKind::Assert:
        case ReportKind::AssertMsgWide:
            return "assertion";
        case ReportKind::DebugPrintf:
        case ReportKind::DebugPrintfPrefixed:
            return "debug print";
    }
    return "report";
}
}  // namespace

ReportObserver SetReportObserver(ReportObserver observer) {
    std::lock_guard lock(g_mutex);
    std::swap(g_observer, observer);
    g_observed.store(bool(g_observer), std::memory_order_release);
    return observer;
}

void NotifyReport(ReportKind kind, std::string_view text, uint32_t site) {
    ReportObserver observer;
    {
        std::lock_guard lock(g_mutex);
        observer = g_observer;
    }
    if (observer) observer(Report{kind, std::string(text)});
    // The wide assertion reaches the log through the debug output already.
    uint32_t dropped = 0;
    if (kind == ReportKind::AssertMsgWide || !LogTurn(kind, site, true, &dropped)) return;
    // The title's texts end in a line break of their own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (dropped == 0) {
        tern::LogFormat(Category(), LevelOf(kind), {}, "title {}: {}", KindName(kind), text);
    } else {
        tern::LogFormat(Category(), LevelOf(kind), {}, "title {}: {} ({} more from here not shown)",
                        KindName(kind), text, dropped);
    }
}

bool ReportsObserved() { return g_observed.load(std::memory_order_acquire); }

bool ReportWanted(ReportKind kind, uint32_t site) {
    if (ReportsObserved()) return true;
    return kind != ReportKind::AssertMsgWide && LogTurn(kind, site, false);
}

void ResetReportLogForTesting() {
    std::lock_guard lock(g_sites_mutex);
    g_sites.clear();
}

}  // namespace title
