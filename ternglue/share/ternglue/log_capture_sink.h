#pragma once
// Keeps the last log records in memory for the console dialog: a ring of
// 2048 records (level, logger name, formatted line without its line end).

#include <spdlog/sinks/base_sink.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tern {

class LogCaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    static constexpr size_t kCapacity = 2048;

    struct Record {
        int32_t level = spdlog::level::info;
        std::string logger;
        std::string message;
    };

    LogCaptureSink();

    // The records held, oldest first.
    std::vector<Record> Snapshot() const;
    // The slot the next record overwrites, the records held and all records ever captured.
    uint64_t next_index() const;
    uint64_t count() const;
    uint64_t total() const;

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

  private:
    std::array<Record, kCapacity> ring_;
    uint64_t next_index_ = 0;
    uint64_t count_ = 0;
    uint64_t total_ = 0;
    mutable std::mutex ring_mutex_;
};

}  // namespace tern
