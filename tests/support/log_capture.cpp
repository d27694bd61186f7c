/*
 * Hooks a sink into the program's logging for the lifetime of a LogCapture and keeps a copy of the
 * lines it receives. Readers get snapshots, so logging may go on while a test inspects them.
 */
#include "tests/support/log_capture.h"

#include <spdlog/sinks/base_sink.h>

#include <mutex>

#include "runtime/logging/logging_spdlog.h"

namespace test {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<CapturedLine> Snapshot() {
        // base_sink holds this same mutex while it calls sink_it_, so the copy never sees a
        // half-added line.
        std::lock_guard lock(mutex_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The message's views are valid only during this call, so the text is copied. The function
        // name is null when the line carries no source location.
        lines_.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                          std::string(msg.payload.begin(), msg.payload.end()),
                          msg.source.funcname ? msg.source.funcname : ""});
    }
    void flush_() override {}

private:
    std::vector<CapturedLine> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { tern::AddSink(sink_); }
LogCapture::~LogCapture() { tern::RemoveSink(sink_); }

std::vector<CapturedLine> LogCapture::lines() const { return sink_->Snapshot(); }

std::vector<std::string> LogCapture::Texts(const std::string& logger) const {
    std::vector<std::string> out;
    for (auto& l : sink_->Snapshot()) {
        if (l.logger == logger) out.push_back(l.text);
    }
    return out;
}

}  // namespace test
