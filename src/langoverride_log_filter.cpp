#include "src/langoverride_log_filter.h"

#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/logging/logging_spdlog.h"

namespace {

// The kernel's warning for every failed probe of the language-override file.
constexpr std::string_view kLangOverrideWarning =
    "[NtCreateFile] FAILED: path='d:\\langoverride.txt' -> 0xc000000f";
static_assert(kLangOverrideWarning.size() == 63);

std::atomic<uint64_t> g_suppressed{0};

bool IsPowerOfTwo(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Sits in front of the kernel logger's sinks: lets the first language-override
// warning through, counts the repeats, and writes a summary at 128, 256, 512
// ... repeats. Every other record passes to each sink as it is, whatever the
// sink's own level: the logger's level alone decides what is written.
class LangOverrideOnceSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit LangOverrideOnceSink(std::vector<spdlog::sink_ptr> targets) : targets_(std::move(targets)) {}
    ~LangOverrideOnceSink() override = default;

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const bool matched = msg.level == spdlog::level::warn &&
                             std::string_view(msg.payload.data(), msg.payload.size()) == kLangOverrideWarning;
        if (!matched || !seen_) {
            if (matched) seen_ = true;
            Forward(msg);
            return;
        }
        const uint64_t n = g_suppressed.fetch_add(1) + 1;
        if (n < 128 || !IsPowerOfTwo(n)) return;
        const std::string summary =
            "Suppressed " + std::to_string(n) + " repeated langoverride.txt file-not-found warnings";
        spdlog::details::log_msg copy = msg;
        copy.payload = summary;
        Forward(copy);
    }
    void flush_() override {
        for (auto& target : targets_) target->flush();
    }

  private:
    void Forward(const spdlog::details::log_msg& msg) {
        for (auto& target : targets_) target->log(msg);
    }

    std::vector<spdlog::sink_ptr> targets_;
    bool seen_ = false;
};

}  // namespace

void InstallLangOverrideFilter() {
    tern::RegisterLogCategory("krnl");
    spdlog::logger* logger = tern::GetLogger("krnl");
    if (!logger || logger->sinks().empty()) return;
    auto filter = std::make_shared<LangOverrideOnceSink>(logger->sinks());
    filter->set_level(spdlog::level::trace);
    logger->sinks().assign(1, filter);
}

void ReportSuppressedLangOverrideWarnings() {
    uint64_t count = g_suppressed.load();
    if (count != 0)
        TERN_LOG_INFO("core", "Suppressed {} repeated langoverride.txt warnings this session", count);
}

uint64_t SuppressedLangOverrideWarnings() { return g_suppressed.load(); }
