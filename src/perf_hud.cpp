/*
 * Measures presented frames, samples CPU and GPU use about twice a second and draws the results as
 * a three-line panel. RecordPerfHudFrame adds frame intervals to atomic counters; the sampler
 * thread drains them, adds the /proc and NVML figures and publishes one PerfHudStats under
 * g_stats_mutex, which OnDraw copies and formats. Showing the panel and running the sampler are
 * separate states: hiding stops drawing and frame counting, but not the thread. To end the thread,
 * g_sampler_running is cleared first and the thread is then joined.
 */
#include "src/perf_hud.h"

#include <dlfcn.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "hostapi/thread_setup.h"
#include "runtime/logging/logging.h"
#include "runtime/ui/imgui_drawer.h"
#include "runtime/ui/virtual_key.h"
#include "runtime/ui/window.h"
#include "src/frame_pacer.h"

TERN_DEFINE_bool(kel_perf_hud, false, "Kel Talvane", "Show the test-build FPS / CPU / GPU overlay");
TERN_DEFINE_bool(kel_perf_hud_hotkey, true, "Kel Talvane", "Allow F3 to toggle the performance overlay");

namespace {

// The three sums cover one sampling window: the presenting thread adds to them and the sampler
// zeroes them as it reads. reset is a request that the next recorded frame consumes.
struct PerfHudFrameCounters {
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> total_us{0};
    std::atomic<uint64_t> longest_us{0};
    std::atomic<bool> reset{false};
    int64_t previous_ns = 0;  // presenting thread only
};

std::atomic<bool> g_visible{false};
std::atomic<bool> g_sampler_running{false};
std::thread g_sampler;
PerfHudFrameCounters g_counters;
std::mutex g_stats_mutex;
PerfHudStats g_stats;
std::mutex g_nvml_path_mutex;
std::string g_nvml_path;

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// NVML, loaded at run time when present.
using NvmlDevice = void*;
struct NvmlUtilization {
    unsigned gpu;
    unsigned memory;
};
// Entry points come from dlsym, so the program starts without the library. init, handle_by_index
// and utilization are required; the others may stay null and are tested before use.
struct Nvml {
    void* library = nullptr;
    int (*init)() = nullptr;
    int (*shutdown)() = nullptr;
    int (*handle_by_index)(unsigned, NvmlDevice*) = nullptr;
    int (*utilization)(NvmlDevice, NvmlUtilization*) = nullptr;
    int (*clock_info)(NvmlDevice, int, unsigned*) = nullptr;
    int (*performance_state)(NvmlDevice, int*) = nullptr;
    int (*power_usage)(NvmlDevice, unsigned*) = nullptr;
    int (*event_reasons)(NvmlDevice, unsigned long long*) = nullptr;
    NvmlDevice device = nullptr;
    bool usable = false;

    // Tries the newer symbol name, then the fallback. fn becomes null when neither exists.
    template <typename F>
    void Find(F& fn, const char* name, const char* fallback = nullptr) {
        void* sym = dlsym(library, name);
        if (!sym && fallback) sym = dlsym(library, fallback);
        fn = reinterpret_cast<F>(sym);
    }

    void Load(const std::string& path) {
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library) {
            Find(init, "nvmlInit_v2", "nvmlInit");
            Find(shutdown, "nvmlShutdown");
            Find(handle_by_index, "nvmlDeviceGetHandleByIndex_v2", "nvmlDeviceGetHandleByIndex");
            Find(utilization, "nvmlDeviceGetUtilizationRates");
            Find(clock_info, "nvmlDeviceGetClockInfo");
            Find(performance_state, "nvmlDeviceGetPerformanceState");
            Find(power_usage, "nvmlDeviceGetPowerUsage");
            Find(event_reasons, "nvmlDeviceGetCurrentClocksEventReasons",
                 "nvmlDeviceGetCurrentClocksThrottleReasons");
            // The pointer tests stand before init(), so it is called only when it was found. NVML
            // reports success as 0.
            if (!init || !handle_by_index || !utilization || init() != 0) {
                dlclose(library);
                library = nullptr;
            } else if (handle_by_index(0, &device) == 0 && device) {
                usable = true;
            }
        }
        if (!usable) TERN_LOG_WARN("core", "perf HUD: NVML unavailable; GPU% hidden");
    }
};

// CPU times in seconds.
struct CpuTimes {
    double process = 0;
    double idle = 0;
    double total = 0;
};

// Both files hold running totals in clock ticks, so callers use the difference between two
// readings. A file that cannot be read leaves its times at 0.
CpuTimes ReadCpuTimes() {
    CpuTimes t;
    const double tick = double(std::max(1L, sysconf(_SC_CLK_TCK)));
    std::ifstream self("/proc/self/stat");
    std::string stat;
    std::getline(self, stat);
    // Fields after the parenthesised name, which may itself hold spaces.
    const size_t close = stat.rfind(')');
    if (close != std::string::npos) {
        std::istringstream in(stat.substr(close + 1));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        // The text after the name begins with field 3, which is why the count starts there; user
        // and system time are fields 14 and 15.
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
            if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
        }
        // With 100 ticks a second, utime 250 and stime 50 give 3.0 seconds.
        t.process = double(utime + stime) / tick;
    }
    std::ifstream system("/proc/stat");
    std::string cpu;
    system >> cpu;
    if (cpu == "cpu") {
        // Just the first eight columns are summed. The guest times after them are already part of
        // the user and nice columns and would count twice.
        unsigned long long v[8] = {};
        for (auto& x : v) system >> x;
        for (auto x : v) t.total += double(x);
        // Time spent waiting for I/O counts as idle, so it does not raise the system figure.
        t.idle = double(v[3] + v[4]);
        t.total /= tick;
        t.idle /= tick;
    }
    return t;
}

class Sampler {
  public:
    static void Run() {
        hostapi::NameCurrentThread("kel_perf_hud_sampler");
        hostapi::LowerCurrentThreadPriority();
        std::string path;
        {
            std::lock_guard lock(g_nvml_path_mutex);
            path = g_nvml_path.empty() ? "libnvidia-ml.so.1" : g_nvml_path;
        }
        Nvml nvml;
        nvml.Load(path);
        const double processors = double(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        // The baseline for the first window. Without it the first difference would cover the
        // process's whole life so far.
        CpuTimes previous = ReadCpuTimes();
        auto previous_time = std::chrono::steady_clock::now();
        for (bool last = false; !last;) {
            const auto due = previous_time + std::chrono::milliseconds(500);
            // Short sleeps let a stop be noticed within about 20 ms instead of after the rest of
            // the window.
            while (g_sampler_running.load() && std::chrono::steady_clock::now() < due) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Read after the wait, so a stop still yields one last, possibly short, window before
            // the loop ends.
            last = !g_sampler_running.load();
            const auto now = std::chrono::steady_clock::now();
            // The measured time is used because the wait can overrun 500 ms. The floor prevents a
            // division by zero when a stop comes at once.
            const double elapsed = std::max(1e-9, std::chrono::duration<double>(now - previous_time).count());
            PerfHudStats s;
            // exchange reads and zeroes in one step, so a count added meanwhile goes to the next
            // window instead of being lost.
            const uint64_t frames = g_counters.frames.exchange(0);
            const uint64_t total = g_counters.total_us.exchange(0);
            const uint64_t longest = g_counters.longest_us.exchange(0);
            if (frames != 0) {
                // 30 frames totalling 500000 us in 0.5 s give 60 FPS and 16.67 ms. With no frames
                // the three values stay 0.
                s.fps = double(frames) / elapsed;
                s.avg_ms = double(total) / 1000.0 / double(frames);
                s.max_ms = double(longest) / 1000.0;
            }
            const CpuTimes current = ReadCpuTimes();
            // A share of the whole machine: 1.0 s of process time in 0.5 s on 8 processors is 25%,
            // not 200%.
            s.proc_cpu = (current.process - previous.process) / elapsed / processors * 100.0;
            const double total_diff = current.total - previous.total;
            // If the total grew by 4.0 s and idle by 3.0 s, the result is 25%. Without growth, as
            // when /proc/stat cannot be read, it is 0.
            s.sys_cpu =
                total_diff > 0 ? (total_diff - (current.idle - previous.idle)) * 100.0 / total_diff : 0.0;
            if (nvml.usable) {
                NvmlUtilization u{};
                // This call alone decides whether the GPU line is shown. The other queries may
                // fail one by one, leaving -1, or 0 for reasons.
                s.gpu_valid = nvml.utilization(nvml.device, &u) == 0;
                s.gpu_percent = s.gpu_valid ? int32_t(u.gpu) : -1;
                unsigned mhz = 0;
                s.clock_mhz =
                    nvml.clock_info && nvml.clock_info(nvml.device, 0, &mhz) == 0 ? int32_t(mhz) : -1;
                int pstate = 0;
                s.pstate =
                    nvml.performance_state && nvml.performance_state(nvml.device, &pstate) == 0 ? pstate : -1;
                unsigned mw = 0;
                // NVML reports milliwatts: 85500 becomes 85.5 W.
                s.power_w = nvml.power_usage && nvml.power_usage(nvml.device, &mw) == 0 ? mw / 1000.0 : -1.0;
                unsigned long long bits = 0;
                s.reasons = nvml.event_reasons && nvml.event_reasons(nvml.device, &bits) == 0 ? bits : 0;
            }
            {
                // The lock covers just the copy, so readers get figures from a single window and
                // do not wait for the NVML queries.
                std::lock_guard lock(g_stats_mutex);
                g_stats = s;
            }
            previous = current;
            previous_time = now;
        }
        if (nvml.usable && nvml.shutdown) nvml.shutdown();
    }
};

void StopSampler() {
    g_sampler_running.store(false);
    // Joining from the sampler itself would deadlock; the standard thread refuses it.
    if (g_sampler.joinable() && g_sampler.get_id() != std::this_thread::get_id()) g_sampler.join();
}

class PerfHudDialog final : public tern::ui::ImGuiDialog {
  public:
    PerfHudDialog(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window)
        : tern::ui::ImGuiDialog(drawer), window_(window) {}
    ~PerfHudDialog() override {
        StopSampler();
        if (imgui_drawer()) imgui_drawer()->RemoveDialog(this);
    }

    bool f3_was_down = false;

  protected:
    void OnDraw(ImGuiIO& io) override;

  private:
    tern::ui::Window* window_;
};

std::unique_ptr<PerfHudDialog> g_hud;

// Stops and joins a still-running sampler at process teardown. A dialog still alive then is let go without
// its destructor: its drawer may already be gone.
struct Teardown {
    // g_teardown is declared after g_sampler and g_hud and is therefore destroyed before them. A
    // std::thread destroyed while joinable would end the process through std::terminate.
    ~Teardown() {
        StopSampler();
        (void)g_hud.release();
    }
} g_teardown;

void PerfHudDialog::OnDraw(ImGuiIO& io) {
    // The key is polled before the visibility test; otherwise F3 could not bring back a hidden
    // panel.
    if (FLAGS_kel_perf_hud_hotkey_storage_().load()) {
        // Without a window or native handle there is no focus to ask about, so the press counts.
        const bool counts = !window_ || !window_->native_handle() || window_->HasFocus();
        PollPerfHudHotkey(tern::ui::IsVirtualKeyDown(tern::ui::kVkF1 + 2), counts);
    }
    if (!g_visible.load()) return;
    const PerfHudLines lines = FormatPerfHudLines(GetPerfHudStats(), GetFramePacerRate());
    const float s = PerfHudTextSize(io.DisplaySize.y);
    ImFont* font = ImGui::GetFont();
    float w = 0, h = 0;
    for (const std::string& line : lines.line) {
        const ImVec2 size = font->CalcTextSizeA(s, FLT_MAX, 0.0f, line.c_str());
        w = std::max(w, size.x);
        // The 2 pixel gap matches the s + 2 step between the AddText calls below. Change both
        // together, or the text and its box no longer fit.
        h += size.y + 2.0f;
    }
    const float pad = std::max(0.4f * s, 4.0f);
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    // ImGui packs colours as alpha, blue, green, red by default: 0x8C000000 is black at about 55%,
    // and 0xFF5A73FF below is a light red.
    dl->AddRectFilled(ImVec2(8, 8), ImVec2(8 + w + 2 * pad, 8 + h + 2 * pad), 0x8C000000, 3.0f);
    const float x = 8 + pad;
    dl->AddText(font, s, ImVec2(x, 8 + pad), lines.slow ? 0xFF5A73FF : 0xFF99FF99, lines.line[0].c_str());
    dl->AddText(font, s, ImVec2(x, 8 + pad + (s + 2)), 0xFFEBEBEB, lines.line[1].c_str());
    dl->AddText(font, s, ImVec2(x, 8 + pad + 2 * (s + 2)), 0xFFEBEBEB, lines.line[2].c_str());
}

}  // namespace

void CreatePerfHud(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window) {
    if (!drawer || g_hud) return;
    g_hud = std::make_unique<PerfHudDialog>(drawer, window);
    // Called even when the flag is off: that starts no thread but clears any visibility left from
    // an earlier panel.
    StartPerfHudSampler(FLAGS_kel_perf_hud_storage_().load());
    // The drawer gets a plain pointer while g_hud keeps ownership, so the dialog must be removed
    // from the drawer before it is destroyed.
    drawer->AddDialog(g_hud.get());
}

void DestroyPerfHud() {
    // Emptying g_hud first makes PerfHudExists answer false and PollPerfHudHotkey return early
    // during the teardown.
    std::unique_ptr<PerfHudDialog> hud = std::move(g_hud);
    if (!hud) return;
    StopSampler();
    if (hud->imgui_drawer()) hud->imgui_drawer()->RemoveDialog(hud.get());
}

bool PerfHudExists() { return g_hud != nullptr; }

void StartPerfHudSampler(bool visible) {
    g_visible.store(visible);
    if (visible && !g_sampler_running.load()) {
        // Assigning to a std::thread that is still joinable would call std::terminate.
        if (g_sampler.joinable()) g_sampler.join();  // a sampler that was stopped but not yet joined
        // Raised before the thread starts; otherwise Run could find it false and quit after one
        // window.
        g_sampler_running.store(true);
        g_sampler = std::thread(&Sampler::Run);
    }
}

bool PerfHudVisible() { return g_visible.load(); }
// Also true for a thread that was told to stop but is not yet joined.
bool PerfHudSamplerRunning() { return g_sampler_running.load() || g_sampler.joinable(); }

PerfHudStats GetPerfHudStats() {
    std::lock_guard lock(g_stats_mutex);
    return g_stats;
}

void RecordPerfHudFrame() {
    const int64_t now = SteadyNs();
    // A zero previous_ns means there is no frame to measure from, so the first frame after a reset
    // sets the start and adds no interval.
    if (g_counters.reset.exchange(false)) g_counters.previous_ns = 0;
    if (g_visible.load() && g_counters.previous_ns != 0) {
        const uint64_t d = uint64_t(std::max<int64_t>(0, now - g_counters.previous_ns)) / 1000;
        g_counters.frames.fetch_add(1);
        g_counters.total_us.fetch_add(d);
        uint64_t longest = g_counters.longest_us.load();
        // An atomic maximum: a failed exchange reloads longest, and the loop ends once d is stored
        // or a value at least as large is there. The retry also covers the sampler zeroing the
        // field in between.
        while (d > longest && !g_counters.longest_us.compare_exchange_weak(longest, d)) {
        }
    }
    // Updated while hidden too, so the first interval after showing the panel is one frame and not
    // the whole hidden time.
    g_counters.previous_ns = now;
}

void RequestPerfHudTimingReset() { g_counters.reset.store(true); }

void PollPerfHudHotkey(bool f3_down, bool counts) {
    if (!g_hud) return;
    if (f3_down && !g_hud->f3_was_down && counts) StartPerfHudSampler(!g_visible.load());
    // Stored even when the press does not count. F3 pressed in another window and held while the
    // focus moves here therefore does not toggle the panel.
    g_hud->f3_was_down = f3_down;
}

PerfHudLines FormatPerfHudLines(const PerfHudStats& s, int32_t cap) {
    PerfHudLines out;
    char line1[96], line2[96], line3[128];
    std::snprintf(line1, sizeof line1, "FPS %5.1f  %5.2f ms  (max %5.1f)  cap %d", s.fps, s.avg_ms, s.max_ms,
                  int(cap));
    std::snprintf(line2, sizeof line2, "CPU %4.0f%% proc  %4.0f%% sys", s.proc_cpu, s.sys_cpu);
    if (s.gpu_valid) {
        // The low-clock test comes first and wins over throttling. Higher P-state numbers mean
        // slower clocks, so P8 at 80% load shows LOW-CLOCK, while P8 at 20% does not.
        const char* suffix = s.pstate >= 5 && s.gpu_percent > 50 ? "  LOW-CLOCK!"
                             : (s.reasons & 0xE8) != 0           ? "  THROTTLE"
                                                                 : "";
        std::snprintf(line3, sizeof line3, "GPU %3d%%  %4d MHz  P%d  %4.1f W%s", int(s.gpu_percent),
                      int(s.clock_mhz), int(s.pstate), s.power_w, suffix);
    } else {
        std::snprintf(line3, sizeof line3, "GPU   n/a");
    }
    out.line[0] = line1;
    out.line[1] = line2;
    out.line[2] = line3;
    // Judged by the longest frame, not the average: a single 25 ms frame marks its whole window as
    // slow.
    out.slow = s.max_ms > 20.0;
    return out;
}

float PerfHudTextSize(float display_height) {
    // Scales from 14 pixels at a height of 1080: 2160 gives 28, while 720 gives 9.3, which is
    // raised to 11. A height of zero or less gives 14.
    const float s = display_height > 0 ? display_height * 14.0f / 1080.0f : 14.0f;
    return std::max(s, 11.0f);
}

void SetPerfHudNvmlLibrary(const std::string& path) {
    // The sampler copies the path on its own thread, hence the lock. One already past that copy
    // keeps the library it chose.
    std::lock_guard lock(g_nvml_path_mutex);
    g_nvml_path = path;
}
