// The flag file (keltalvane.toml beside the executable):
//
//   log_level = "debug"          # a flag, at the top level
//   [GPU]                        # or in a table named as you like (its name is not used)
//   vsync = true
//   [log_categories]             # log level per category
//   krnl = "warn"
//
// Strings are given to the flag as written; booleans become "true"/"false",
// numbers their decimal text. The file is read twice at start-up (flags, then
// log categories); a broken file is reported once.

#include <fmt/format.h>
#include <toml++/toml.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"

namespace tern {

namespace {

constexpr std::string_view kLogCategoriesTable = "log_categories";

// Logs the error once per distinct text, so the second read of a broken file stays quiet.
void ReportOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(text).second) return;
    }
    TERN_LOG_ERROR("core", "{}", text);
}

std::optional<toml::table> ReadFlagFile(const std::filesystem::path& file) {
    const std::string path = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReportOnce(fmt::format("Flag file {}: cannot be opened; its settings are not applied", path));
        return std::nullopt;
    }
    std::stringstream content;
    content << in.rdbuf();
    try {
        return toml::parse(content.str(), path);
    } catch (const toml::parse_error& e) {
        ReportOnce(
            fmt::format("Flag file {}: syntax error at line {}, column {}: {}; its settings are not applied",
                        path, e.source().begin.line, e.source().begin.column, e.description()));
        return std::nullopt;
    }
}

std::optional<std::string> ScalarText(const toml::node& node) {
    if (auto v = node.as_string()) return v->get();
    if (auto v = node.as_boolean()) return cvar::FormatBool(v->get());
    if (auto v = node.as_integer()) return std::to_string(v->get());
    if (auto v = node.as_floating_point()) return fmt::format("{}", v->get());
    return std::nullopt;
}

void ApplyFlagTable(const std::string& path, const toml::table& table, bool top_level) {
    for (auto&& [key, node] : table) {
        std::string name(key.str());
        if (auto text = ScalarText(node)) {
            cvar::SetFlagFromSource(name, *text, cvar::kOriginConfigFile);
        } else if (top_level && node.is_table()) {
            if (name != kLogCategoriesTable) ApplyFlagTable(path, *node.as_table(), false);
        } else {
            TERN_LOG_WARN("core", "Flag file {}: '{}' (line {}) is not a flag value; ignored", path, name,
                          node.source().begin.line);
        }
    }
}

}  // namespace

bool cvar::LoadConfig(const std::filesystem::path& path) {
    auto table = ReadFlagFile(path);
    if (!table) return false;
    ApplyFlagTable(path.string(), *table, true);
    return true;
}

std::map<std::string, std::string> ParseCategoryLevelsFromConfig(const std::filesystem::path& path) {
    std::map<std::string, std::string> levels;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return levels;
    auto table = ReadFlagFile(path);
    if (!table) return levels;
    if (auto* categories = (*table)[kLogCategoriesTable].as_table()) {
        for (auto&& [key, node] : *categories) {
            if (auto v = node.as_string()) {
                levels[std::string(key.str())] = v->get();
            } else {
                TERN_LOG_WARN("core", "Flag file {}: log level of '{}' (line {}) is not a text; ignored",
                              path.string(), key.str(), node.source().begin.line);
            }
        }
    }
    return levels;
}

}  // namespace tern
