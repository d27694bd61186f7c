/*
 * Stores each log record as finished text in a fixed ring, overwriting the oldest once it is full,
 * and hands out ordered copies to readers on other threads.
 */
#include "ternglue/share/ternglue/log_capture_sink.h"

namespace tern {

LogCaptureSink::LogCaptureSink() = default;

void LogCaptureSink::sink_it_(const spdlog::details::log_msg& msg) {
    std::string logger(msg.logger_name.begin(), msg.logger_name.end());
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::string text(formatted.data(), formatted.size());
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();

    // Formatting is finished by now, so readers wait only while the record is moved into its slot.
    std::lock_guard lock(ring_mutex_);
    ring_[next_index_] = Record{int32_t(msg.level), std::move(logger), std::move(text)};
    next_index_ = (next_index_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
    ++total_;
}

std::vector<LogCaptureSink::Record> LogCaptureSink::Snapshot() const {
    std::lock_guard lock(ring_mutex_);
    std::vector<Record> out;
    out.reserve(count_);
    // Finds the oldest record: with 3 held and the next slot 3 it is slot 0; in a full ring with
    // next slot 5 it is slot 5. Adding the capacity first keeps the subtraction from going below
    // zero.
    uint64_t first = (next_index_ + kCapacity - count_) % kCapacity;
    for (uint64_t i = 0; i < count_; ++i) out.push_back(ring_[(first + i) % kCapacity]);
    return out;
}

uint64_t LogCaptureSink::next_index() const {
    std::lock_guard lock(ring_mutex_);
    return next_index_;
}
uint64_t LogCaptureSink::count() const {
    std::lock_guard lock(ring_mutex_);
    return count_;
}
uint64_t LogCaptureSink::total() const {
    std::lock_guard lock(ring_mutex_);
    return total_;
}

}  // namespace tern
