// The importer against a plain copy of the same bytes, side by side in one run: a
// folder import against `cp -r` of the folder, and a package import against `cp` of
// the package file. Every run is a process of its own (the import a forked child that
// runs the importer with a build accepting these files), timed from outside, with its
// peak resident memory as the kernel counts it. The page cache is warm: each pair runs
// once before the counted runs, and the destinations are removed and flushed between
// runs, outside the times.
//
// Counters: copy_s and import_s are medians of the wall times, ratio the median of
// import / copy taken pair by pair; the peaks are the largest of all counted runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostapi/file_descriptor.h"
#include "hostapi/sha256.h"
#include "tests/importer/stfs_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/importer/expected_build.h"
#include "tools/importer/import.h"
#include "tools/importer/progress.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kFillerFiles = 491;  // with the seven expected files, the 498 of a dump
constexpr const char* kPackageName = "0A1B2C3D4E5F60718293A4B5C6D7E8F90123456789";

struct TreeFile {
    std::string path;  // relative, "/" between folders
    uint64_t size;
};

// Bytes of one file: distinct per file and position, never runs of zeros.
void FillPattern(char* out, size_t length, uint64_t seed, uint64_t offset) {
    for (size_t i = 0; i < length; ++i) {
        const uint64_t x = (offset + i) * 0x9E3779B97F4A7C15ull + seed;
        out[i] = static_cast<char>(x >> 56);
    }
}

// The seven files the supported build expects, at their sizes, and filler files of
// mixed sizes (from 2 KiB to a few MiB) in nested folders up to `total` bytes.
std::vector<TreeFile> MakeTree(uint64_t total) {
    std::vector<TreeFile> files;
    uint64_t expected = 0;
    for (const importer::ExpectedGameFile& file : importer::SupportedGameFiles()) {
        files.push_back({file.name, file.size});
        expected += file.size;
    }
    static constexpr uint64_t kShape[] = {2 << 10, 9 << 10, 33 << 10, 120 << 10, 700 << 10, 6 << 20};
    uint64_t shape_sum = 0;
    for (uint64_t s : kShape) shape_sum += s;
    const double scale = static_cast<double>(total - expected) /
                         (static_cast<double>(shape_sum) * kFillerFiles / std::size(kShape));
    for (int i = 0; i < kFillerFiles; ++i) {
        const uint64_t size =
            static_cast<uint64_t>(static_cast<double>(kShape[i % std::size(kShape)]) * scale);
        files.push_back({"media/set" + std::to_string(i % 9) + "/part" + std::to_string(i % 4) + "/file" +
                             std::to_string(i) + ".bin",
                         size});
    }
    return files;
}

// The executable image opens with the magic the validation looks for.
void FillFile(const TreeFile& file, uint64_t seed, char* out, size_t length, uint64_t offset) {
    FillPattern(out, length, seed, offset);
    if (file.path == "default.xex") {
        for (uint64_t i = offset; i < 4 && i < offset + length; ++i) out[i - offset] = "XEX2"[i];
    }
}

bool WriteTree(const std::string& folder, const std::vector<TreeFile>& files) {
    std::unique_ptr<char[]> piece(new char[kMiB]);
    for (size_t n = 0; n < files.size(); ++n) {
        const fs::path path = fs::path(folder) / files[n].path;
        fs::create_directories(path.parent_path());
        hostapi::FileDescriptor out(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.valid()) return false;
        for (uint64_t done = 0; done < files[n].size; done += kMiB) {
            const size_t length = static_cast<size_t>(std::min(kMiB, files[n].size - done));
            FillFile(files[n], n, piece.get(), length, done);
            if (!hostapi::WriteAll(out.get(), piece.get(), length)) return false;
        }
        if (!out.Close()) return false;
    }
    return true;
}

// A content package of the same files, written piece by piece: the test writer
// makes the header and the file table, the data blocks go straight to their places.
bool WritePackage(const std::string& path, const std::vector<TreeFile>& files) {
    stfs_test::Package package;
    std::map<std::string, uint16_t> folders;
    auto folder_index = [&](const std::string& folder) {
        uint16_t parent = stfs_test::kRoot;
        size_t start = 0;
        for (;;) {
            const size_t slash = folder.find('/', start);
            const std::string prefix = folder.substr(0, slash);
            auto found = folders.find(prefix);
            if (found == folders.end()) {
                package.entries.push_back(stfs_test::Folder(prefix.substr(start), parent));
                found = folders.emplace(prefix, static_cast<uint16_t>(package.entries.size() - 1)).first;
            }
            parent = found->second;
            if (slash == std::string::npos) return parent;
            start = slash + 1;
        }
    };
    uint32_t next_block = package.table_blocks;
    std::vector<std::pair<size_t, uint32_t>> placed;  // file, start block
    for (size_t n = 0; n < files.size(); ++n) {
        const size_t slash = files[n].path.rfind('/');
        const uint16_t parent =
            slash == std::string::npos ? stfs_test::kRoot : folder_index(files[n].path.substr(0, slash));
        stfs_test::Entry entry = stfs_test::File(files[n].path.substr(slash + 1), "", parent);
        entry.recorded_size = static_cast<uint32_t>(files[n].size);
        entry.start_block = next_block;
        package.entries.push_back(entry);
        placed.emplace_back(n, next_block);
        next_block += static_cast<uint32_t>((files[n].size + 4095) / 4096);
    }
    const std::string head = stfs_test::Build(package);
    hostapi::FileDescriptor out(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out.valid() || !hostapi::WriteAll(out.get(), head.data(), head.size())) return false;
    std::vector<char> run;
    for (const auto& [n, start] : placed) {
        const uint64_t blocks = (files[n].size + 4095) / 4096;
        for (uint64_t k = 0; k < blocks;) {
            // Blocks up to the next hash block lie side by side.
            uint64_t count = 1;
            const uint64_t first = stfs_test::DataBlockPosition(static_cast<uint32_t>(start + k), false);
            while (k + count < blocks &&
                   stfs_test::DataBlockPosition(static_cast<uint32_t>(start + k + count), false) ==
                       first + count * 4096) {
                ++count;
            }
            const uint64_t offset = k * 4096;
            const size_t length = static_cast<size_t>(std::min(count * 4096, files[n].size - offset));
            run.resize(length);
            FillFile(files[n], n, run.data(), length, offset);
            if (pwrite(out.get(), run.data(), length, static_cast<off_t>(first)) !=
                static_cast<ssize_t>(length))
                return false;
            k += count;
        }
    }
    return out.Close();
}

hostapi::Sha256Digest DigestOf(const std::string& path) {
    hostapi::Sha256Digest digest{};
    hostapi::Sha256File(path, digest);
    return digest;
}

// A tree, its package and a build that accepts both, in a folder of their own.
struct Fixture {
    explicit Fixture(uint64_t total) {
        const std::vector<TreeFile> files = MakeTree(total);
        tree = folder / "tree";
        package = folder / "package" / kPackageName;
        fs::create_directories(folder / "package");
        ok = WriteTree(tree, files) && WritePackage(package, files);
        build.files = importer::SupportedGameFiles();
        build.executable_digest = DigestOf(tree + "/default.xex");
        build.package_digests = {DigestOf(package)};
        sync();
    }
    test::TempDir folder;
    std::string tree;
    std::string package;
    importer::ExpectedBuild build;
    bool ok = false;
};

// One fixture at a time: they are large.
const Fixture& FixtureOf(uint64_t total) {
    static std::unique_ptr<Fixture> current;
    static uint64_t current_total = 0;
    if (!current || current_total != total) {
        current.reset();
        current = std::make_unique<Fixture>(total);
        current_total = total;
    }
    return *current;
}

struct RunFigures {
    double wall_s = 0;
    double peak_mib = 0;
    int exit_code = -1;
};

// Runs `child` in a process of its own with its output thrown away.
RunFigures RunProcess(const std::function<int()>& child) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        _exit(child());
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    RunFigures figures;
    figures.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

int RunCopy(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
}

void Reset(const std::string& destination) {
    std::error_code ignored;
    fs::remove_all(destination, ignored);
    sync();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void RunPairs(benchmark::State& state, const Fixture& fixture, const std::string& source,
              const std::vector<std::string>& copy_command) {
    if (!fixture.ok) {
        state.SkipWithError("cannot write the tree or the package");
        return;
    }
    const std::string copy_out = fixture.folder / "copy_out";
    const std::string import_out = fixture.folder / "import_out";
    std::vector<std::string> command = copy_command;
    command.push_back(copy_out);
    auto copy = [&] { return RunCopy(command); };
    auto import = [&] { return importer::ImportGameSource(source, import_out, fixture.build); };

    // Warm-up: reads every source byte into the page cache.
    Reset(copy_out);
    RunProcess(copy);
    Reset(import_out);
    const int warm_code = RunProcess(import).exit_code;

    std::vector<double> copy_s, import_s, ratio;
    double copy_peak = 0, import_peak = 0;
    int import_code = warm_code;
    bool copy_first = true;
    for (auto _ : state) {
        // Turn about, so that neither side always runs just after the other's writes.
        RunFigures c, i;
        for (int side : {0, 1}) {
            if ((side == 0) == copy_first) {
                Reset(copy_out);
                c = RunProcess(copy);
            } else {
                Reset(import_out);
                i = RunProcess(import);
            }
        }
        copy_first = !copy_first;
        state.SetIterationTime(i.wall_s);
        copy_s.push_back(c.wall_s);
        import_s.push_back(i.wall_s);
        ratio.push_back(i.wall_s / c.wall_s);
        copy_peak = std::max(copy_peak, c.peak_mib);
        import_peak = std::max(import_peak, i.peak_mib);
        import_code = i.exit_code;
    }
    Reset(copy_out);
    Reset(import_out);
    state.counters["copy_s"] = Median(copy_s);
    state.counters["import_s"] = Median(import_s);
    state.counters["ratio"] = Median(ratio);
    state.counters["copy_peak_MiB"] = copy_peak;
    state.counters["import_peak_MiB"] = import_peak;
    state.counters["import_exit"] = import_code;
}

// A folder of ~300 MiB against `cp -r` of it.
void BM_FolderImportVsCopy(benchmark::State& state) {
    const Fixture& fixture = FixtureOf(static_cast<uint64_t>(state.range(0)) * kMiB);
    RunPairs(state, fixture, fixture.tree, {"cp", "-r", fixture.tree});
}
BENCHMARK(BM_FolderImportVsCopy)->Arg(300)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// The package of the same tree against `cp` of the package file. 500 MiB is about the
// largest package the importer takes (it refuses those above 512 MiB); a 1 GiB one is
// hashed whole and then refused (import_exit 3), with memory as bounded as the rest.
void BM_PackageImportVsCopy(benchmark::State& state) {
    const Fixture& fixture = FixtureOf(static_cast<uint64_t>(state.range(0)) * kMiB);
    RunPairs(state, fixture, fixture.package, {"cp", fixture.package});
}
BENCHMARK(BM_PackageImportVsCopy)
    ->Arg(300)
    ->Arg(500)
    ->Arg(1024)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
