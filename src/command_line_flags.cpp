/*
 * Prints the flag list and turns unusable command-line arguments into warnings, both from the cvar
 * registry as it stands at the call. A flag not registered by then is missing from the help and
 * counts as unknown. FlagWarnings looks up each argument that starts with two dashes and asks
 * NearestFlagName for a suggestion when the lookup fails; that function ranks the registered names
 * by edit distance. Nothing here sets a flag or keeps state between calls.
 */
#include "src/command_line_flags.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging.h"
#include "src/host_restart.h"

namespace kel_flags {

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Counts the single-character insertions, deletions and substitutions between two strings with one
// row of the usual table. After pass i, row[j] is the cost of turning the first i characters of a
// into the first j of b. "vsnc" against "vsync" gives 1, and an empty a gives b.size().
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Keeps the old row[j] before it is overwritten: it is the diagonal neighbour of the
            // next column.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const char* TypeWord(tern::cvar::FlagType type) {
    switch (type) {
        case tern::cvar::FlagType::kBool:
            return "bool";
        case tern::cvar::FlagType::kInt32:
            return "int";
        default:
            return "text";
    }
}

}  // namespace

bool WantsHelp(const std::vector<std::string>& args) {
    // The min keeps the start at end() when args is empty; a plain begin() + 1 would run past it.
    return std::any_of(args.begin() + std::min<size_t>(args.size(), 1), args.end(),
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

void PrintFlagHelp(std::FILE* out) {
    std::map<std::string, std::vector<tern::cvar::FlagEntry>> by_category;
    for (tern::cvar::FlagEntry& entry : tern::cvar::GetRegistry()) {
        // The map key is a separate string, built before push_back moves the entry away. The map
        // also puts the categories in alphabetical order.
        by_category[entry.category.empty() ? "Other" : entry.category].push_back(std::move(entry));
    }
    std::fprintf(out,
                 "usage: keltalvane [--flag=value ...]\n"
                 "\n"
                 "Every setting is a flag. Give it on the command line as --name=value, in the environment\n"
                 "as TERN_NAME=value, or as name = value in keltalvane.toml beside the program.\n");
    for (auto& [category, entries] : by_category) {
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        std::fprintf(out, "\n%s:\n", category.c_str());
        for (const tern::cvar::FlagEntry& entry : entries) {
            std::fprintf(out, "  --%s=<%s>  (default: \"%s\")\n", entry.name.c_str(), TypeWord(entry.type),
                         entry.default_value.c_str());
            if (!entry.help.empty()) std::fprintf(out, "      %s\n", entry.help.c_str());
        }
    }
    std::fflush(out);
}

std::string NearestFlagName(const std::string& name) {
    const std::string wanted = Lower(name);
    // Close: a couple of slips, or a third of a long name.
    const size_t limit = std::max<size_t>(2, wanted.size() / 3);
    std::string best;
    // Starting one above the limit lets a name at exactly the limit win. A 14-letter name allows 4
    // edits, a 3-letter one 2.
    size_t best_distance = limit + 1;
    for (const tern::cvar::FlagEntry& entry : tern::cvar::GetRegistry()) {
        const size_t distance = EditDistance(wanted, Lower(entry.name));
        // A tie goes to the alphabetically first name, so registry order does not matter. While
        // best is still empty no name sorts below it, so one at limit + 1 is not taken.
        if (distance < best_distance || (distance == best_distance && entry.name < best)) {
            best = entry.name;
            best_distance = distance;
        }
    }
    return best;
}

std::vector<std::string> FlagWarnings(const std::vector<std::string>& args) {
    std::vector<std::string> warnings;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The size test drops a bare "--".
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0 || arg == "--help") continue;
        const size_t eq = arg.find('=');
        // For "--vsync=false" the '=' is at index 7, so the name is the 5 characters from index 2.
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        // Only the presence of '=' is checked for a known flag; its value is not judged here.
        if (tern::cvar::GetFlagInfo(name)) {
            if (eq == std::string::npos) {
                warnings.push_back("Flag --" + name + " needs a value (--" + name + "=VALUE); it is ignored");
            }
            continue;
        }
        std::string warning = "Unknown flag --" + name;
        const std::string nearest = NearestFlagName(name);
        if (!nearest.empty()) warning += " (did you mean --" + nearest + "?)";
        warnings.push_back(warning + "; it is ignored. keltalvane --help lists the flags");
    }
    return warnings;
}

void WarnAboutCommandLineFlags() {
    for (const std::string& warning : FlagWarnings(kel_restart::SavedCommandLine())) {
        TERN_LOG_WARN("core", "{}", warning);
    }
}

}  // namespace kel_flags
