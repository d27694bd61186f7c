#pragma once
// Collects the log lines of every category while it lives.

#include <spdlog/fwd.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

struct CapturedLine {
    std::string logger;
    spdlog::level::level_enum level;
    std::string text;
    std::string function;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<CapturedLine> lines() const;
    // Lines of one category, texts only.
    std::vector<std::string> Texts(const std::string& logger) const;

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace test
