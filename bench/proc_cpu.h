#pragma once
// What this process's threads spent on the CPU, read from /proc: the whole
// process and the threads whose names start with a prefix (Mesa's software
// rasteriser names its threads "llvmpipe-N"), and the machine's load average,
// to print beside wall times on a shared machine.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

// CPU seconds (user and system) of one /proc stat file; `name` gets the thread's name.
inline double StatCpuSeconds(const std::filesystem::path& stat, std::string* name = nullptr) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return 0;
    if (name) *name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 0; i < 13 && fields >> field; ++i) {
        if (i == 11) utime = std::stoull(field);
        if (i == 12) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

inline double ProcessCpuSeconds() { return StatCpuSeconds("/proc/self/stat"); }

// Of the threads alive now whose names start with `prefix`.
inline double ThreadsCpuSeconds(const std::string& prefix) {
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        const double seconds = StatCpuSeconds(task.path() / "stat", &name);
        if (name.rfind(prefix, 0) == 0) total += seconds;
    }
    return total;
}

// The calling thread's own.
inline double CallingThreadCpuSeconds() {
    return StatCpuSeconds("/proc/thread-self/stat");
}

// The one-minute load average.
inline double LoadAverage() {
    double one = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) one = 0;
        std::fclose(f);
    }
    return one;
}

}  // namespace bench
