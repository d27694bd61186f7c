#pragma once
// Loggers by category ("core", "krnl", "cpu", ...). Every category logger
// writes to one shared set of sinks, so a sink added once sees every line.

#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace tern {

using LogCategoryId = int;

// Registers the category on first use; the same name always gives the same id.
LogCategoryId RegisterLogCategory(std::string_view name);
// The category's logger, or null for an id that was never registered.
spdlog::logger* GetLoggerRaw(LogCategoryId id);
// Adds a sink to every category logger, present and future.
void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);
void FlushLogging();

}  // namespace tern
