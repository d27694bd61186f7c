/*
 * Loads wave and Ogg blocks from guest memory into a sound resource and compares the decoded
 * samples with the expected big-endian PCM. A successful load leaves one unlocked sound buffer
 * whose samples lie in the title heap; unloading or destroying the resource stops its voices and
 * gives that memory back. Damaged input must fail without keeping anything, while input that is
 * merely too short is padded with silence.
 */
#include "generated/default/sound/sound_resource.h"

#include <gtest/gtest.h>

#include "generated/default/core/title_heap.h"
#include "tests/sound/source_fixture.h"

namespace {

using namespace title;

// Lowest byte first, the order in which a RIFF file stores its sizes.
std::string Le32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

class SoundResources : public test::SoundSourceFixture {
  protected:
    SoundResources() : resource_(ConstructSoundResource(guest(), Alloc(sizeof(SoundResource)))) {
        heap_ = NewTitleHeap(guest(), 1 << 20);
        MakeWave("m.wav", 1, 22050);
        wave_ = ReadFile("m.wav");
        pcm_be_ = WavePcm("m.wav");
    }
    // The name stays the same whatever the data, so the Ogg test below also shows that the format
    // is recognised from the content. An empty string is passed as a null block of size 0.
    bool Load(const std::string& bytes) {
        const uint32_t block = bytes.empty() ? 0u : GuestBytes(bytes);
        return LoadSoundResource(guest(), resource_, GuestPtr<char>(GuestText("sfx/m.wav")), block,
                                 uint32_t(bytes.size()), heap_);
    }
    // Reads the first block, which for a whole sound holds all the samples.
    std::string Samples() {
        GuestPtr<SoundBuffer> sound = resource_->sound_buffer;
        return HostBytes(Load32(sound->buffer_set->buffers), uint32_t(sound->size_bytes));
    }

    GuestPtr<SoundResource> resource_;
    GuestPtr<TitleHeap> heap_;
    std::string wave_, pcm_be_;
};

TEST_F(SoundResources, AWaveBlockBecomesOneSoundBufferFromTheHeap) {
    ASSERT_TRUE(Load(wave_));
    GuestPtr<SoundBuffer> sound = resource_->sound_buffer;
    ASSERT_TRUE(sound);
    EXPECT_EQ(int32_t(sound->channels), 1);
    EXPECT_EQ(uint32_t(sound->sample_rate), 22050u);
    EXPECT_EQ(sound->streamed, 0);
    EXPECT_EQ(uint32_t(sound->locked_memory), 0u) << "unlocked after the read";
    EXPECT_EQ(int32_t(heap_->used_blocks), 1);
    EXPECT_TRUE(Samples() == pcm_be_);
    EXPECT_EQ(ReportCount(), 0u);

    UnloadSoundResource(guest(), resource_);
    EXPECT_FALSE(resource_->sound_buffer);
    EXPECT_EQ(uint32_t(resource_->data), 0u);
    EXPECT_EQ(int32_t(heap_->used_blocks), 0);
}

TEST_F(SoundResources, AnOggBlockIsDecodedWhole) {
    MakeVorbis("v.ogg", 2, 44100, "0.3");
    ASSERT_TRUE(Load(ReadFile("v.ogg")));
    EXPECT_EQ(int32_t(resource_->sound_buffer->channels), 2);
    EXPECT_TRUE(Samples() == VorbisPcm("v.ogg"));
}

TEST_F(SoundResources, WithoutDataTheLoadSucceedsAndKeepsNoBuffer) {
    // Having no data counts as success, unlike data that cannot be decoded.
    EXPECT_TRUE(Load(""));
    EXPECT_FALSE(resource_->sound_buffer);
    UnloadSoundResource(guest(), resource_);
    EXPECT_FALSE(resource_->sound_buffer);
}

TEST_F(SoundResources, StreamsThatCannotBeDecodedFailAndKeepNothing) {
    const std::string no_data = wave_.substr(0, 36);  // RIFF header and format chunk only
    // Bytes 40 to 43 hold the size of the data chunk. The patched value asks for nearly 2 GiB, far
    // beyond the 1 MiB title heap.
    const std::string huge = wave_.substr(0, 40) + Le32(0x7FFFFFF0u) + wave_.substr(44);
    for (const std::string& bytes : {no_data, std::string("OggS broken"), huge}) {
        SCOPED_TRACE(bytes.size());
        const uint32_t block = GuestBytes(bytes);
        const auto name = GuestPtr<char>(GuestText("sfx/bad.wav"));
        // Measured after block and name are in guest memory. Load would allocate both inside the
        // measured span, so the function is called directly.
        const uint32_t in_use = heap().bytes_in_use();
        EXPECT_FALSE(LoadSoundResource(guest(), resource_, name, block, uint32_t(bytes.size()), heap_));
        EXPECT_FALSE(resource_->sound_buffer);
        EXPECT_EQ(heap().bytes_in_use(), in_use);
        EXPECT_EQ(int32_t(heap_->used_blocks), 0);
    }
}

TEST_F(SoundResources, AStreamShorterThanItAnnouncesPlaysSilenceForTheRest) {
    // Leave stale bytes where the sample memory will be taken from.
    const uint32_t stale = AllocFromTitleHeap(guest(), heap_, 0x4000, false);
    // Freed right away, so that the loader's own allocation can land on these bytes.
    std::memset(GuestToHost(stale), 0xA5, 0x4000);
    FreeToTitleHeap(guest(), stale);

    // Announces 2000 bytes, or 1000 mono frames, more than the file contains.
    const uint32_t declared = uint32_t(pcm_be_.size()) + 2000;
    const std::string longer = wave_.substr(0, 40) + Le32(declared) + wave_.substr(44);
    ASSERT_TRUE(Load(longer));
    const std::string samples = Samples();
    ASSERT_EQ(samples.size(), declared);
    EXPECT_TRUE(samples.substr(0, pcm_be_.size()) == pcm_be_);
    // The tail must be zeros; 0xA5 here would mean that the loader left old heap contents to be
    // played as noise.
    EXPECT_EQ(samples.substr(pcm_be_.size()), std::string(2000, '\0'));
}

TEST_F(SoundResources, UnloadingStopsTheVoicesThatPlayTheSound) {
    ASSERT_TRUE(Load(wave_));
    GuestPtr<SoundBuffer> sound = resource_->sound_buffer;
    // One looping and one one-shot voice, neither of which may go on reading samples that are
    // about to be freed.
    StartAudioVoice(guest(), Voice(0), sound, true, 0);
    StartAudioVoice(guest(), Voice(1), sound, false, 0);
    ASSERT_EQ(int32_t(sound->playing_voices), 2);
    ClearReports();
    DestroySoundResource(guest(), resource_, 0);
    EXPECT_EQ(Voice(0)->playing, 0);
    EXPECT_EQ(Voice(1)->playing, 0);
    // A release while voices play would be reported: they were stopped first.
    EXPECT_EQ(int32_t(heap_->used_blocks), 0);
    EXPECT_EQ(ReportCount(), 0u);
    // The object's own memory is still there after this call. Its table is now that of the base
    // class, which shows that destruction ran down to the base.
    EXPECT_EQ(uint32_t(resource_->base.vtable), kResourceObjectVtable);
}

}  // namespace
