#pragma once
// The sound fixture with a game folder: test sounds are made there with
// Debian's sox and vorbis-tools, and read through sound sources from the file
// or from a guest copy of it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sound/sound_source.h"
#include "generated/default/sound/vorbis_sound_source.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

class SoundSourceFixture : public SoundFixture {
  protected:
    SoundSourceFixture() { title::xapi::SetDataRoot("game", dir_.path()); }
    ~SoundSourceFixture() override { title::xapi::ClearDataRoots(); }

    // Runs a command in the game folder; the test fails when it does not succeed.
    void Run(const std::string& command) {
        const std::string line = "cd '" + dir_.path() + "' && " + command;
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }
    std::string ReadFile(const std::string& name) const { return TempDir::Read(dir_ / name); }
    void WriteFile(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }

    // A guest copy of bytes (one spare byte so that an empty block is still a block).
    uint32_t GuestBytes(const std::string& bytes) {
        const uint32_t block = Alloc(uint32_t(bytes.size() + 1));
        std::memcpy(GuestToHost(block), bytes.data(), bytes.size());
        return block;
    }
    std::string HostBytes(uint32_t address, uint32_t count) {
        return std::string(reinterpret_cast<const char*>(GuestToHost(address)), count);
    }

    GuestPtr<title::SoundSource> OpenFile(const std::string& name) {
        return title::OpenSoundSource(guest(), GuestPtr<char>(GuestText(name)), 0, 0);
    }
    GuestPtr<title::SoundSource> OpenBlock(uint32_t block, uint32_t size, const std::string& name = "block") {
        return title::OpenSoundSource(guest(), GuestPtr<char>(GuestText(name)), block, size);
    }

    // Reads `count` bytes once; the result is what Read answered, the text what it wrote.
    std::string ReadOnce(GuestPtr<title::SoundSource> source, int32_t count, int32_t* result = nullptr) {
        const uint32_t buffer = Alloc(uint32_t(count) + 1);
        const int32_t n = title::SoundSourceRead(guest(), source, buffer, count);
        if (result) *result = n;
        return n > 0 ? HostBytes(buffer, uint32_t(n)) : std::string();
    }
    // Reads in pieces until Read answers 0 or less.
    std::string ReadToEnd(GuestPtr<title::SoundSource> source, int32_t piece = 10000) {
        std::string all;
        const uint32_t buffer = Alloc(uint32_t(piece));
        for (;;) {
            const int32_t n = title::SoundSourceRead(guest(), source, buffer, piece);
            if (n <= 0) break;
            all += HostBytes(buffer, uint32_t(n));
        }
        return all;
    }

    // A sox-made 16-bit WAV and its samples as big-endian signed 16-bit PCM.
    void MakeWave(const std::string& name, int channels, int rate, const std::string& length = "0.1") {
        Run("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 -e signed " +
            name + " synth " + length + " sine 500 sine 700");
    }
    std::string WavePcm(const std::string& name) {
        Run("sox " + name + " -t raw -e signed -b 16 -B " + name + ".be");
        return ReadFile(name + ".be");
    }
    // An oggenc-made stream and what oggdec decodes it to (big-endian signed 16-bit).
    void MakeVorbis(const std::string& name, int channels, int rate, const std::string& length = "0.5") {
        MakeWave(name + ".wav", channels, rate, length);
        Run("oggenc -Q -o " + name + " " + name + ".wav");
    }
    std::string VorbisPcm(const std::string& name) {
        Run("oggdec -Q -R -e 1 -b 16 -s 1 -o " + name + ".raw " + name);
        return ReadFile(name + ".raw");
    }

    TempDir dir_;
};

}  // namespace test
