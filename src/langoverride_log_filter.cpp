#include "src/langoverride_log_filter.h"

#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/logging/logging_spdlog.h"

namespace {

std::atomic<uint64_t> g_suppressed{0};

class LangOverrideOnceSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit LangOverrideOnceSink(std::vector<spdlog::sink_ptr> targets) : targets_(std::move(targets)) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        for (auto& target : targets_) {
            if (target->should_log(msg.level)) target->log(msg);
        }
    }
    void flush_() override {
        for (auto& target : targets_) target->flush();
    }

  private:
    std::vector<spdlog::sink_ptr> targets_;
};

}  // namespace

void InstallLangOverrideFilter() {
    spdlog::logger* logger = tern::GetLogger("krnl");
    if (!logger || logger->sinks().empty()) return;
    auto filter = std::make_shared<LangOverrideOnceSink>(logger->sinks());
    logger->sinks().assign(1, filter);
}

void ReportSuppressedLangOverrideWarnings() {
    uint64_t count = g_suppressed.load();
    if (count != 0)
        TERN_LOG_INFO("core", "Suppressed {} repeated langoverride.txt warnings this session", count);
}

uint64_t SuppressedLangOverrideWarnings() { return g_suppressed.load(); }
