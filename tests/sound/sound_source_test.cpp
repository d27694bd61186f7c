/*
 * Checks how opening a sound picks a reader and what a refused open leaves behind. OpenSoundSource
 * takes a guest name plus an optional guest block: with block 0 the bytes come from the game
 * folder, otherwise from the block, and the name need not exist on disk. The tests go through the
 * fixture's OpenFile and OpenBlock, except where the guest strings must exist before a heap
 * baseline is taken. A source that opened is given back with DeleteSoundSource.
 */
#include "generated/default/sound/sound_source.h"

#include <gtest/gtest.h>

#include "generated/default/sound/sound_data.h"
#include "tests/sound/source_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;

class OpenSources : public test::SoundSourceFixture {};

TEST_F(OpenSources, TheFirstFourBytesChooseTheReader) {
    MakeVorbis("v.ogg", 1, 22050, "0.2");
    MakeWave("w.wav", 1, 22050);
    const struct {
        const char* what;
        std::string bytes;
        // The vtable address tells which reader was built; 0 here means that the open must be
        // refused.
        uint32_t vtable;
    } cases[] = {
        {"the Ogg capture pattern", ReadFile("v.ogg"), sound_data::kVorbisSoundSourceVtable},
        {"a RIFF header", ReadFile("w.wav"), sound_data::kWaveSoundSourceVtable},
        // Neither reader's data: the RIFF/WAVE reader takes it, and refuses it.
        {"a zero byte first", std::string(1, '\0') + "ggS" + std::string(60, 'x'), 0},
        {"a block shorter than a tag", "Og", sound_data::kWaveSoundSourceVtable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        GuestPtr<SoundSource> source = OpenBlock(GuestBytes(c.bytes), uint32_t(c.bytes.size()));
        if (c.vtable == 0) {
            EXPECT_FALSE(source);
            ASSERT_FALSE(log.lines().empty());
            EXPECT_NE(log.lines().back().text.find("neither an Ogg Vorbis nor a RIFF/WAVE stream"),
                      std::string::npos);
            continue;
        }
        ASSERT_TRUE(source);
        EXPECT_EQ(uint32_t(source->vtable), c.vtable);
        DeleteSoundSource(guest(), source);
    }
    // Files are looked at the same way, under their normalised name.
    for (const char* name : {"V.OGG", "w.wav"}) {
        GuestPtr<SoundSource> source = OpenFile(name);
        ASSERT_TRUE(source) << name;
        EXPECT_EQ(SoundSourceChannels(guest(), source), 1u);
        DeleteSoundSource(guest(), source);
    }
}

TEST_F(OpenSources, NamesUpTo255CharactersOpen) {
    MakeWave("w.wav", 1, 22050);
    const std::string bytes = ReadFile("w.wav");
    const uint32_t block = GuestBytes(bytes);
    GuestPtr<SoundSource> source = OpenBlock(block, uint32_t(bytes.size()), std::string(255, 'n'));
    ASSERT_TRUE(source);
    DeleteSoundSource(guest(), source);
    // The limit counts characters: 255 open, 256 are refused with the same block, so only the
    // name's length differs.
    EXPECT_FALSE(OpenBlock(block, uint32_t(bytes.size()), std::string(256, 'n')));
}

TEST_F(OpenSources, FailuresLeaveNothingAllocated) {
    WriteFile("empty.wav", "");
    WriteFile("bad.ogg", "OggS and nothing else");
    const auto missing = GuestPtr<char>(GuestText("missing.wav"));
    const auto empty = GuestPtr<char>(GuestText("empty.wav"));
    const auto bad = GuestPtr<char>(GuestText("bad.ogg"));
    const uint32_t block = GuestBytes("RIFF");
    // Names and block are allocated before this reading, so an equal count afterwards means the
    // opens themselves gave back whatever they took.
    const uint32_t in_use = heap().bytes_in_use();
    EXPECT_FALSE(OpenSoundSource(guest(), missing, 0, 0));
    EXPECT_FALSE(OpenSoundSource(guest(), bad, 0, 0));
    // empty.wav opens by name further down, so here the refusal comes from passing a block with
    // size 0; the file is not used as a fallback.
    EXPECT_FALSE(OpenSoundSource(guest(), empty, block, 0)) << "an empty block";
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(LiveVorbisDecoderCount(), 0u);

    // An empty file is a RIFF/WAVE stream with nothing in it: it opens, and says so.
    GuestPtr<SoundSource> source = OpenSoundSource(guest(), empty, 0, 0);
    ASSERT_TRUE(source);
    EXPECT_EQ(SoundSourceDataSize(guest(), source), 0u);
    DeleteSoundSource(guest(), source);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
}

}  // namespace
