// Throughput of the importer's file digest, which reads through one 1 MiB buffer
// whatever the file size (game packages run to 512 MiB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostapi/sha256.h"

namespace {

void BM_Sha256File(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    // mkstemp writes the chosen name over the X's, so this is a writable array and later names the
    // file.
    char path[] = "/tmp/kel_sha256_bench.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot create a file");
        return;
    }
    std::vector<char> piece(1 << 20);
    // 131 is odd, so the low byte takes all 256 values before repeating; i = 2 gives 262, stored
    // as 6.
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 131);
    for (size_t done = 0; done < size; done += piece.size()) {
        if (write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) {
            state.SkipWithError("cannot write the file");
            // Leaves only the write loop: the error set above makes the timed loop run no
            // iterations, and the close and remove below still happen.
            break;
        }
    }
    close(fd);
    hostapi::Sha256Digest digest;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hostapi::Sha256File(path, digest));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    std::remove(path);
}
BENCHMARK(BM_Sha256File)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
