// Feeds arbitrary bytes to the two sound readers as a memory block. The first
// byte chooses the reader (RIFF/WAVE or Ogg Vorbis); the rest is the block. An
// open may fail; reading, rewinding and closing must never crash, read outside
// the block or end the process.

#include <cstdint>
#include <cstring>

#include "fuzz/guest_world.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sound/sound_source.h"
#include "generated/default/sound/vorbis_sound_source.h"
#include "generated/default/sound/wave_sound_source.h"
#include "runtime/memory/guest_memory.h"

namespace {

// The block ends where committed guest memory ends: a read past it faults.
constexpr uint32_t kBlockRegion = 0x60000000;
constexpr uint32_t kBlockRegionSize = 2u << 20;
constexpr uint32_t kMaxInput = 1u << 20;
// Enough decoded sound to walk a stream; more only slows the search.
constexpr int32_t kMaxDecodedBytes = 8 << 20;
constexpr int32_t kReadPiece = 65536;

// The process's guest world with the region the blocks are placed at the end of.
fuzz::GuestWorld& World() {
    static fuzz::GuestWorld& world = []() -> fuzz::GuestWorld& {
        fuzz::GuestWorld& w = fuzz::GuestWorld::Get();
        w.memory().Commit(kBlockRegion, kBlockRegionSize);
        return w;
    }();
    return world;
}

}  // namespace

// Debian's Vorbis file layer loses a few bytes of its own on some malformed
// chained streams that it rejects (ov_fopen over the same bytes loses them
// too): not a fault of the reader, so the leak check skips that library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::GuestWorld& world = World();
    if (size < 1 || size > kMaxInput) return 0;
    Guest& g = world.guest();
    const bool vorbis = bytes[0] & 1;
    const uint32_t length = uint32_t(size - 1);
    const uint32_t block = kBlockRegion + kBlockRegionSize - length;
    std::memcpy(GuestToHost(block), bytes + 1, length);

    const uint32_t object = title::crt::Malloc(16);
    if (!object) return 0;
    GuestPtr<title::SoundSource> source(object);
    if (vorbis) {
        title::ConstructVorbisSoundSource(g, GuestPtr<title::VorbisSoundSource>(object));
    } else {
        title::ConstructWaveSoundSource(g, GuestPtr<title::WaveSoundSource>(object));
    }
    const uint32_t buffer = title::crt::Malloc(kReadPiece);
    if (buffer && title::SoundSourceOpenMemory(g, source, block, length)) {
        title::SoundSourceChannels(g, source);
        title::SoundSourceSampleRate(g, source);
        title::SoundSourceDataSize(g, source);
        int32_t total = 0;
        while (total < kMaxDecodedBytes) {
            const int32_t n = title::SoundSourceRead(g, source, buffer, kReadPiece);
            if (n <= 0) break;
            total += n;
        }
        title::SoundSourceRewind(g, source);
        title::SoundSourceRead(g, source, buffer, 4097);
    }
    title::CallVirtual<uint32_t>(g, object, title::kSourceDestroy, 0u);
    title::crt::Free(buffer);
    title::crt::Free(object);
    return 0;
}
