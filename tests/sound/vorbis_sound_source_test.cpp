/*
 * Checks the Ogg Vorbis sound source against oggdec's output for the same file, and checks that it
 * frees what it opened. Sources are driven through the common SoundSource calls; for a block, a
 * VorbisStream record holds the block, its size and a cursor, which the VorbisStream functions
 * read and move. LiveVorbisDecoderCount covers all sources together, so the tests that open files
 * expect it back at 0 once their sources are deleted or refused.
 */
#include "generated/default/sound/vorbis_sound_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generated/default/sound/sound_data.h"
#include "runtime/logging/logging_spdlog.h"
#include "tests/sound/source_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;

class VorbisSources : public test::SoundSourceFixture {};

TEST_F(VorbisSources, DecodeExactlyAsOggdecFromAFileAndFromABlock) {
    const struct {
        int channels;
        int rate;
    } formats[] = {{2, 44100}, {1, 22050}};
    for (const auto& f : formats) {
        const std::string name = "v" + std::to_string(f.channels) + ".ogg";
        MakeVorbis(name, f.channels, f.rate);
        const std::string expected = VorbisPcm(name);
        const std::string file = ReadFile(name);
        const uint32_t frames = uint32_t(expected.size()) / (2u * uint32_t(f.channels));
        // Half a second is 22050 frames at 44100 Hz and 11025 at 22050 Hz; the check keeps the
        // comparison from passing on empty or cut-off reference output.
        ASSERT_GT(frames, 10000u);
        for (bool from_block : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (from_block ? " from a block" : " from the file"));
            GuestPtr<SoundSource> source =
                from_block ? OpenBlock(GuestBytes(file), uint32_t(file.size())) : OpenFile(name);
            ASSERT_TRUE(source);
            EXPECT_EQ(uint32_t(source->vtable), sound_data::kVorbisSoundSourceVtable);
            EXPECT_EQ(SoundSourceChannels(guest(), source), uint32_t(f.channels));
            EXPECT_EQ(SoundSourceSampleRate(guest(), source), uint32_t(f.rate));
            EXPECT_EQ(SoundSourceDataSize(guest(), source), frames * 2u * uint32_t(f.channels));
            const std::string decoded = ReadToEnd(source, 7000);
            EXPECT_TRUE(decoded == expected)
                << decoded.size() << " bytes decoded, " << expected.size() << " expected";

            // At the end: the rest, then 0.
            int32_t result = -2;
            ReadOnce(source, 4096, &result);
            // 0 means the stream has ended; a source with nothing open answers -1 instead.
            EXPECT_EQ(result, 0);

            SoundSourceRewind(guest(), source);
            EXPECT_TRUE(ReadOnce(source, 4096) == expected.substr(0, 4096));
            if (from_block) {
                // The guest address is viewed as the derived type to reach its stream. The seek
                // moves the cursor underneath the decoder, so it comes last, just before the
                // source is deleted.
                GuestPtr<VorbisStream> stream = GuestPtr<VorbisSoundSource>(source.address())->stream;
                EXPECT_EQ(VorbisStreamSeek(guest(), stream, 0, 2), 0);
                EXPECT_EQ(VorbisStreamTell(guest(), stream), int32_t(file.size()));
            }
            DeleteSoundSource(guest(), source);
        }
    }
    EXPECT_EQ(LiveVorbisDecoderCount(), 0u);
}

TEST_F(VorbisSources, TheBlockCallbacksSeekAndTellWithinTheBlock) {
    // A record filled in by hand: these callbacks need no decoder and no Ogg data. The origins are
    // numbered as for fseek: 0 from the start, 1 from the cursor, 2 from the end.
    auto stream = New<VorbisStream>();
    stream->block = GuestBytes(std::string(1000, 'x'));
    stream->block_size = 1000u;
    EXPECT_EQ(VorbisStreamSeek(guest(), stream, 0, 2), 0);
    EXPECT_EQ(VorbisStreamTell(guest(), stream), 1000);
    char bytes[8];
    EXPECT_EQ(VorbisStreamRead(guest(), bytes, 1, 8, stream), 0u) << "nothing past the end";

    // 0x100000010 cut to 32 bits is 0x10, so the cursor lands on 16; the step of -6 then brings it
    // to 10.
    EXPECT_EQ(VorbisStreamSeek(guest(), stream, 0x1'0000'0010ll, 0), 0) << "only the low 32 bits count";
    EXPECT_EQ(VorbisStreamTell(guest(), stream), 16);
    EXPECT_EQ(VorbisStreamSeek(guest(), stream, -6, 1), 0);
    EXPECT_EQ(VorbisStreamTell(guest(), stream), 10);
    // 4 before the end is 996, so a request for 8 bytes gets 4 and leaves the cursor at 1000.
    EXPECT_EQ(VorbisStreamSeek(guest(), stream, -4, 2), 0);
    EXPECT_EQ(VorbisStreamRead(guest(), bytes, 1, 8, stream), 4u) << "only what the block holds";
    EXPECT_EQ(VorbisStreamTell(guest(), stream), 1000);
    EXPECT_EQ(VorbisStreamSeek(guest(), stream, 5, 7), 0);
    EXPECT_EQ(VorbisStreamTell(guest(), stream), 1000) << "an unknown origin leaves the cursor";

    EXPECT_EQ(VorbisStreamClose(guest(), stream), 0);
    EXPECT_EQ(uint32_t(stream->block), 0u);
    EXPECT_EQ(uint32_t(stream->block_size), 0u);
    EXPECT_EQ(uint32_t(stream->cursor), 0u);
}

TEST_F(VorbisSources, ReopeningReleasesTheFirstDecoderAndFile) {
    MakeVorbis("a.ogg", 2, 44100, "0.2");
    MakeVorbis("b.ogg", 1, 22050, "0.2");
    GuestPtr<SoundSource> source = OpenFile("a.ogg");
    ASSERT_TRUE(source);
    // The name of the replacement is allocated ahead of the heap reading, which is taken with
    // a.ogg still open. That reading therefore includes one stream record and one file, and a
    // reopen that kept the first ones would raise it.
    const auto a_name = GuestPtr<char>(GuestText("b.ogg"));
    const uint32_t in_use = heap().bytes_in_use();
    ASSERT_TRUE(SoundSourceOpenFile(guest(), source, a_name));
    EXPECT_EQ(LiveVorbisDecoderCount(), 1u);
    EXPECT_EQ(heap().bytes_in_use(), in_use) << "one stream record and one open file, as before";
    EXPECT_EQ(SoundSourceChannels(guest(), source), 1u);
    EXPECT_TRUE(ReadToEnd(source) == VorbisPcm("b.ogg"));
    DeleteSoundSource(guest(), source);
    EXPECT_EQ(LiveVorbisDecoderCount(), 0u);
}

TEST_F(VorbisSources, DataTheDecoderRejectsOpensNothingAndKeepsNothing) {
    MakeVorbis("good.ogg", 1, 22050, "0.2");
    const std::string good = ReadFile("good.ogg");
    // All three begin with OggS, so the Vorbis reader is chosen and the refusal has to come from
    // the decoder.
    const std::string cases[] = {
        "OggS", "OggS" + std::string(200, '\x7f'), good.substr(0, 40),  // cut inside the first page
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        WriteFile("bad.ogg", bytes);
        const uint32_t block = GuestBytes(bytes);
        const auto name = GuestPtr<char>(GuestText("bad.ogg"));
        const uint32_t in_use = heap().bytes_in_use();
        EXPECT_FALSE(OpenSoundSource(guest(), name, 0, 0));
        EXPECT_FALSE(OpenSoundSource(guest(), name, block, uint32_t(bytes.size())));
        EXPECT_EQ(heap().bytes_in_use(), in_use);
        EXPECT_EQ(LiveVorbisDecoderCount(), 0u);
    }
}

// Damage the decoder meets: headers it cannot read refuse the sound, data
// changed after them is said when it is reached; each sound is named once.
TEST_F(VorbisSources, DamagedStreamsAreNamedOnceAtWarningLevel) {
    MakeVorbis("good.ogg", 1, 22050, "8");
    const std::string good = ReadFile("good.ogg");
    std::string headers = good, data = good;
    // XOR with a nonzero value changes each byte it touches, so the damage does not depend on what
    // the encoder wrote.
    for (size_t i = 40; i < 72; ++i) headers[i] = char(headers[i] ^ 0x5A);
    // Past the setup header, in the audio pages.
    for (size_t i = good.size() * 3 / 4; i < good.size() * 3 / 4 + 64; ++i) data[i] = char(data[i] ^ 0x5A);
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
        const char* says;
    } cases[] = {
        {"headers.ogg", headers, false, "its Ogg Vorbis headers cannot be read"},
        {"data.ogg", data, true, "damaged Ogg Vorbis data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.bytes);
        // One capture spans both passes, so a second open of the same sound that named it again
        // would make two lines.
        test::LogCapture log;
        for (int pass = 0; pass < 2; ++pass) {
            GuestPtr<SoundSource> source = OpenFile(c.name);
            ASSERT_EQ(bool(source), c.opens);
            if (!source) continue;
            ReadToEnd(source);
            DeleteSoundSource(guest(), source);
        }
        std::vector<std::string> naming;
        // Only lines at warning level or above that start with the file's name and a colon count;
        // other output from the opens is ignored.
        for (const test::CapturedLine& line : log.lines())
            if (line.level >= spdlog::level::warn && line.text.rfind(std::string(c.name) + ": ", 0) == 0)
                naming.push_back(line.text);
        ASSERT_EQ(naming.size(), 1u);
        EXPECT_NE(naming[0].find(c.says), std::string::npos) << naming[0];
        std::printf("%s\n", naming[0].c_str());
    }
    EXPECT_EQ(LiveVorbisDecoderCount(), 0u);
}

TEST_F(VorbisSources, AClosedSourceAnswersNothing) {
    // Built directly, with nothing opened, so each call has to manage without a stream or decoder.
    auto source = ConstructVorbisSoundSource(guest(), New<VorbisSoundSource>());
    GuestPtr<SoundSource> base(source.address());
    EXPECT_EQ(SoundSourceRead(guest(), base, Alloc(16), 16), -1);
    SoundSourceRewind(guest(), base);
    EXPECT_EQ(SoundSourceChannels(guest(), base), 0u);
    EXPECT_EQ(SoundSourceDataSize(guest(), base), 0u);
    // A null block is refused even with a size given, and after two failed opens the close still
    // has to work.
    EXPECT_FALSE(SoundSourceOpenMemory(guest(), base, 0, 100));
    EXPECT_FALSE(SoundSourceOpenFile(guest(), base, GuestPtr<char>(GuestText("absent.ogg"))));
    SoundSourceClose(guest(), base);
}

}  // namespace
