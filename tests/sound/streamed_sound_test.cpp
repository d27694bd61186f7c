/*
 * Tests a StreamedSound fed from generated RIFF/WAVE files, from opening through filling and
 * mixing to stopping. The fixture constructs one stream; Play opens its source and gives it a
 * voice, Start sets that voice going with a volume, and Fill pulls data by hand in kBlock pieces.
 * Play may be called again on the same stream, which several tests use to go from one mode to the
 * next. Play comes before Start: without a voice there is nothing to start.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/default/sound/sound_engine.h"
#include "tests/sound/source_fixture.h"

namespace {

using title::StreamedSound;

constexpr uint32_t kBlock = 131072;

// A mono 16-bit RIFF/WAVE header announcing `announced` data bytes, followed by `present` of them.
std::string Wave(uint32_t rate, uint32_t announced, uint32_t present) {
    std::string w;
    auto u32 = [&](uint32_t v) {
        // RIFF numbers are little-endian, so the low byte goes first whatever the host's order.
        for (int i = 0; i < 4; ++i) w.push_back(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(char(v));
        w.push_back(char(v >> 8));
    };
    w += "RIFF";
    // 36 is the rest of the 44-byte header after this field: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data chunk's header.
    u32(36 + announced);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(announced);
    // No byte is zero, so stream data cannot be mistaken for the silence written after it.
    for (uint32_t i = 0; i < present; ++i) w.push_back(char(i % 2 ? 0x10 : 0x01));
    return w;
}

class StreamedSounds : public test::SoundSourceFixture {
  protected:
    StreamedSounds() {
        stream_ = GuestPtr<StreamedSound>(Alloc(sizeof(StreamedSound)));
        title::ConstructStreamedSound(guest(), stream_, GuestPtr<char>(GuestText("music")), 0);
        block_ = Alloc(kBlock);
    }
    ~StreamedSounds() override { title::DestroyStreamedSound(guest(), stream_, 0); }

    void Play(const std::string& name, bool loop) {
        title::PlayStreamedSound(guest(), stream_, GuestPtr<char>(GuestText(name)), loop);
    }
    void Start(float volume) {
        title::StartStreamedSound(guest(), stream_, 0, GuestPtr<be<float>>(), 0, 1, volume);
    }
    uint32_t Fill() { return title::FillStreamedSoundBuffer(guest(), block_, kBlock, stream_); }
    bool Playing() { return title::IsStreamedSoundPlaying(guest(), stream_) != 0; }

    GuestPtr<StreamedSound> stream_;
    uint32_t block_ = 0;
};

TEST_F(StreamedSounds, FillsTakeWholeBlocksAndLoopByRewinding) {
    WriteFile("s.wav", Wave(48000, 300000, 300000));
    struct Case {
        bool loop;
        uint32_t fills[4];
    };
    // 300000 bytes are two blocks of 131072 and 37856 over. Played once, the fourth fill finds
    // nothing; looping, the third takes the 37856 and 93216 more from the start.
    for (const Case& c :
         {Case{false, {kBlock, kBlock, 37856, 0}}, Case{true, {kBlock, kBlock, kBlock, kBlock}}}) {
        SCOPED_TRACE(c.loop ? "looping" : "once");
        Play("s.wav", c.loop);
        ASSERT_TRUE(stream_->voice);
        for (uint32_t expected : c.fills) EXPECT_EQ(Fill(), expected);
    }
}

TEST_F(StreamedSounds, SourceDeliveringLessThanAnnouncedEndsTheFillWithSilence) {
    WriteFile("short.wav", Wave(48000, 300000, 1000));
    Play("short.wav", false);
    // The marker shows that the zeros checked below were written by the fill, not left over in the
    // block.
    for (uint32_t i = 0; i < kBlock; ++i) Store8(block_ + i, 0xAA);
    EXPECT_EQ(Fill(), 1000u);
    for (uint32_t i = 1000; i < kBlock; i += 997) ASSERT_EQ(Load8(block_ + i), 0) << i;
}

TEST_F(StreamedSounds, VoiceEndsOnceANonLoopingStreamDrainsAndLoopingNeverEnds) {
    WriteFile("s.wav", Wave(48000, 300000, 300000));
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        Play("s.wav", loop);
        Start(1.0f);
        ASSERT_TRUE(Playing());
        int passes = 0;
        // The file holds 3.125 s of sound at 96000 bytes a second. Each pass moves the voices on
        // by 0.5 s, so the cap of 20 leaves a single play ample room and still ends the looping
        // case.
        for (; passes < 20 && Playing(); ++passes) {
            title::PumpAudioVoiceStream(guest(), stream_->voice);
            Consume(24000);
            title::UpdateAudioVoices(guest(), 0.5f);
        }
        if (loop) {
            EXPECT_TRUE(Playing());
        } else {
            EXPECT_FALSE(Playing());
            EXPECT_LT(passes, 20);
        }
        title::StopStreamedSound(guest(), stream_);
        EXPECT_FALSE(Playing());
    }
}

TEST_F(StreamedSounds, StartVolumesAndFades) {
    WriteFile("s.wav", Wave(48000, 300000, 300000));
    const float k = Constant(title::sound_data::kAudioLevelConstant);
    Play("s.wav", true);
    Start(0.8f);
    EXPECT_EQ(float(stream_->voice->volume), 0.0f) << "a looping start fades in";
    EXPECT_FLOAT_EQ(float(stream_->voice->volume_step), 0.8f * k);
    Play("s.wav", false);
    Start(1.0f);
    EXPECT_EQ(float(stream_->voice->volume), 1.0f);
    EXPECT_EQ(float(stream_->voice->volume_step), 0.0f);
    title::SetStreamedSoundVolume(guest(), stream_, 0.5f, 2.0f);
    // (0.5 - 1.0) over 2 s gives -0.25 a second. With a duration of 0, the next call sets the
    // volume at once.
    EXPECT_FLOAT_EQ(float(stream_->voice->volume_step), -0.25f);
    EXPECT_FLOAT_EQ(float(stream_->voice->target_volume), 0.5f);
    title::SetStreamedSoundVolume(guest(), stream_, 0.25f, 0.0f);
    EXPECT_EQ(float(stream_->voice->volume), 0.25f);
    EXPECT_EQ(float(stream_->voice->volume_step), 0.0f);
}

TEST_F(StreamedSounds, MissingFileLeavesNoSourceAndNoVoice) {
    Play("missing.wav", false);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_FALSE(stream_->source);
    EXPECT_FALSE(stream_->voice);
    Start(1.0f);
    EXPECT_FALSE(Playing());
}

}  // namespace
