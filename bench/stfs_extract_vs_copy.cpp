// Extraction of a 256 MiB content package against copying the same number of
// bytes with copy_file_range, side by side: the copy is the floor that the
// extraction (one read of the package, one write per file) is measured against.
// Both write into the page cache; nothing is flushed inside the timed part.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/importer/stfs_writer.h"
#include "tests/support/temp_dir.h"
#include "tools/importer/stfs.h"

namespace {

constexpr size_t kPackageBytes = size_t{256} << 20;
constexpr size_t kFileBytes = size_t{16} << 20;

// One package for both benchmarks: sixteen files of 16 MiB less what the
// table and hash blocks take, so that the package itself is 256 MiB.
class PackageFile {
  public:
    PackageFile() {
        stfs_test::Package package;
        package.entries.push_back(stfs_test::Folder("media"));
        std::string data(kFileBytes, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 12));
        for (int i = 0; i < 16; ++i)
            package.entries.push_back(stfs_test::File("file" + std::to_string(i), data, 0));
        std::string image = stfs_test::Build(package);
        // Trim the last file so that the package comes out at exactly 256 MiB.
        const size_t over = image.size() - kPackageBytes;
        package.entries.back().data.resize(kFileBytes - over);
        image = stfs_test::Build(package);
        size_ = image.size();
        path_ = (folder_ / "package").string();
        std::ofstream(path_, std::ios::binary) << image;
        sync();  // each run starts with nothing waiting to be written back
    }
    const std::string& path() const { return path_; }
    size_t size() const { return size_; }
    const test::TempDir& folder() const { return folder_; }

  private:
    test::TempDir folder_;
    std::string path_;
    size_t size_ = 0;
};

const PackageFile& Package() {
    static const PackageFile package;
    return package;
}

void BM_ExtractStfsPackage(benchmark::State& state) {
    const PackageFile& package = Package();
    const std::string out = (package.folder() / "extracted").string();
    for (auto _ : state) {
        if (importer::ExtractStfsPackage(package.path(), out, nullptr) != 0) {
            state.SkipWithError("extraction failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove_all(out);
        sync();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * package.size()));
}
BENCHMARK(BM_ExtractStfsPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyFileRange(benchmark::State& state) {
    const PackageFile& package = Package();
    const std::string out = (package.folder() / "copy").string();
    for (auto _ : state) {
        const int in_fd = open(package.path().c_str(), O_RDONLY | O_CLOEXEC);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        size_t left = package.size();
        while (in_fd >= 0 && out_fd >= 0 && left > 0) {
            const ssize_t n = copy_file_range(in_fd, nullptr, out_fd, nullptr, left, 0);
            if (n <= 0) break;
            left -= static_cast<size_t>(n);
        }
        if (in_fd >= 0) close(in_fd);
        if (out_fd >= 0) close(out_fd);
        if (left != 0) {
            state.SkipWithError("copy failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(out);
        sync();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * package.size()));
}
BENCHMARK(BM_CopyFileRange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
