#include "runtime/logging/logging.h"

#include <spdlog/sinks/dist_sink.h>

#include <mutex>
#include <string>
#include <vector>

namespace tern {

namespace {
struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::vector<std::shared_ptr<spdlog::logger>> loggers;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every static that may still log at exit
    return *r;
}
}  // namespace

LogCategoryId RegisterLogCategory(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (size_t i = 0; i < r.loggers.size(); ++i) {
        if (r.loggers[i]->name() == name) return LogCategoryId(i);
    }
    auto logger = std::make_shared<spdlog::logger>(std::string(name), r.sinks);
    logger->set_level(spdlog::level::info);
    r.loggers.push_back(std::move(logger));
    return LogCategoryId(r.loggers.size() - 1);
}

spdlog::logger* GetLoggerRaw(LogCategoryId id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (id < 0 || size_t(id) >= r.loggers.size()) return nullptr;
    return r.loggers[size_t(id)].get();
}

void AddSink(std::shared_ptr<spdlog::sinks::sink> sink) { registry().sinks->add_sink(std::move(sink)); }
void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) { registry().sinks->remove_sink(sink); }

void FlushLogging() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& l : r.loggers) l->flush();
}

}  // namespace tern
