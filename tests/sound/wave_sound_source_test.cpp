/*
 * Builds RIFF/WAVE streams byte by byte and opens them as guest sound sources, from a file and
 * from a block of guest memory, to pin down which layouts open and what is read back. The fixture
 * cuts one wave written by sox into its format body and samples, and the chunk helpers put those
 * pieces together again in other orders, padded or broken. An opened source answers queries and
 * reads, which are compared with the byte-swapped samples, and is then deleted. Tolerated faults
 * show in the report count, refusals in the log.
 */
#include "generated/default/sound/wave_sound_source.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "generated/default/sound/sound_data.h"
#include "runtime/logging/logging_spdlog.h"
#include "tests/sound/source_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;

std::string Le32(uint32_t v) {
    // Lowest byte first whatever the host's order: 100 gives 64 00 00 00 in hex. The last shift
    // needs no mask, as only eight bits are left.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// A chunk as a conforming writer lays it out: an odd body is followed by a pad byte.
std::string Chunk(const std::string& tag, const std::string& body) {
    // The size field leaves out the pad: a 15-byte body is written with size 15 but takes 8 + 15 +
    // 1 = 24 bytes, so a reader that skips by the size alone lands one byte short.
    return tag + Le32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// The RIFF size covers the WAVE tag and the chunks but not the eight bytes before them. The first
// chunk starts at offset 12.
std::string Riff(const std::string& chunks) {
    return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

class WaveSources : public test::SoundSourceFixture {
  protected:
    WaveSources() {
        MakeWave("m.wav", 1, 22050);
        canonical_ = ReadFile("m.wav");
        // Offset 20 is past the 12-byte RIFF header and the 8-byte format chunk header; the
        // samples follow the 16-byte body and another 8-byte header, at 44. This holds only for
        // the canonical layout, which the first test asserts.
        format_body_ = canonical_.substr(20, 16);
        pcm_le_ = canonical_.substr(44);
        pcm_be_ = WavePcm("m.wav");
    }
    GuestPtr<WaveStream> StreamOf(GuestPtr<SoundSource> source) {
        // The same guest address viewed as the wave type, without a check, so it is meant only for
        // a source that was opened as a wave.
        return GuestPtr<WaveSoundSource>(source.address())->stream;
    }

    // The samples are held twice: pcm_le_ as the file stores them, pcm_be_ with the two bytes of a
    // sample swapped, as a guest read returns them.
    std::string canonical_, format_body_, pcm_le_, pcm_be_;
};

TEST_F(WaveSources, ChunkLayoutsFindTheFormatAndTheSamplesFromAFileAndFromABlock) {
    const std::string format = Chunk("fmt ", format_body_);
    const std::string data = Chunk("data", pcm_le_);
    const std::string list_even = Chunk("LIST", "INFOICMT" + Le32(10) + "court side");
    const std::string list_odd = Chunk("LIST", "INFOICMT" + Le32(3) + "abc");  // 15 bytes and a pad byte
    // A format chunk with the two-byte extension size (18 bytes).
    const std::string long_format = Chunk("fmt ", format_body_ + std::string(2, '\0'));
    const struct {
        const char* what;
        std::string bytes;
        // Counted from the start of the stream to the first sample byte: the even LIST chunk adds
        // 8 + 22 = 30 to the canonical 44, and data placed first starts at 12 + 8 = 20.
        uint32_t data_offset;
        size_t reports;  // the one check that fails, if any
    } cases[] = {
        {"sox's canonical file", canonical_, 44, 0},
        {"a LIST chunk before the data", Riff(format + list_even + data), 44 + 30, 0},
        {"an odd-sized LIST chunk", Riff(format + list_odd + data), 44 + 24, 0},
        {"an odd-sized chunk before the format", Riff(list_odd + format + data), 44 + 24, 0},
        {"the data before the format", Riff(data + format), 20, 0},
        {"the data before an odd chunk and the format", Riff(data + list_odd + format), 20, 0},
        {"an 18-byte format chunk", Riff(long_format + data), 46, 1},
    };
    ASSERT_EQ(cases[0].bytes.substr(36, 4), "data") << "sox writes the canonical layout";
    for (const auto& c : cases) {
        WriteFile("case.wav", c.bytes);
        for (bool from_block : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (from_block ? " in a block" : " in a file"));
            ClearReports();
            GuestPtr<SoundSource> source =
                from_block ? OpenBlock(GuestBytes(c.bytes), uint32_t(c.bytes.size())) : OpenFile("case.wav");
            ASSERT_TRUE(source);
            EXPECT_EQ(uint32_t(source->vtable), sound_data::kWaveSoundSourceVtable);
            EXPECT_EQ(uint32_t(StreamOf(source)->data_offset), c.data_offset);
            EXPECT_EQ(SoundSourceChannels(guest(), source), 1u);
            EXPECT_EQ(SoundSourceSampleRate(guest(), source), 22050u);
            EXPECT_EQ(SoundSourceDataSize(guest(), source), uint32_t(pcm_le_.size()));
            EXPECT_EQ(ReportCount(), c.reports);
            // Reads are bounded by the data size, as the callers bound them.
            const std::string first = ReadOnce(source, int32_t(pcm_le_.size()));
            EXPECT_TRUE(first == pcm_be_);
            // The read above consumed the samples, so the rewind must bring the cursor back to the
            // first sample and not to the header at the start of the stream.
            SoundSourceRewind(guest(), source);
            EXPECT_TRUE(ReadOnce(source, 64) == pcm_be_.substr(0, 64));
            DeleteSoundSource(guest(), source);
        }
    }
}

TEST_F(WaveSources, ReadsAtTheBlockEndAndOddCountsSwapOnlyWholeSamplesRead) {
    const uint32_t block = GuestBytes(canonical_);
    GuestPtr<SoundSource> source = OpenBlock(block, uint32_t(canonical_.size()));
    ASSERT_TRUE(source);

    // An odd count: two samples swapped, the fifth byte as it was read.
    const std::string five = ReadOnce(source, 5);
    EXPECT_TRUE(five.substr(0, 4) == pcm_be_.substr(0, 4));
    EXPECT_EQ(five[4], pcm_le_[4]);

    // Six bytes before the end a read of ten gives the six, swapped, then nothing.
    StreamOf(source)->cursor = uint32_t(canonical_.size() - 6);
    const uint32_t buffer = Alloc(16);
    std::memset(GuestToHost(buffer), 0x5A, 16);
    ClearReports();
    EXPECT_EQ(SoundSourceRead(guest(), source, buffer, 10), 6);
    EXPECT_TRUE(HostBytes(buffer, 6) == pcm_be_.substr(pcm_be_.size() - 6));
    EXPECT_EQ(HostBytes(buffer + 6, 4), std::string(4, '\x5A')) << "bytes not read are not touched";
    EXPECT_EQ(ReportCount(), 1u) << "the short read is reported";
    EXPECT_EQ(SoundSourceRead(guest(), source, buffer, 10), 0);
    DeleteSoundSource(guest(), source);
}

TEST_F(WaveSources, BrokenHeadersStillOpenAndNeverReadOutsideTheStream) {
    const std::string format = Chunk("fmt ", format_body_);
    const std::string tail_header = "data" + Le32(100);
    // In the wrapping case the junk body starts at 12 + 8 = 20, and 20 + 0xFFFFFFF0 is 4 in 32
    // bits, which would send a search back into the header instead of past the end.
    const struct {
        const char* what;
        std::string bytes;
        uint32_t channels;
        // The size is the one the data header claims, 100 in the last case although four bytes
        // follow, and 0 where no whole data header is reached.
        uint32_t data_size;
    } cases[] = {
        {"only the RIFF header", "RIFF" + Le32(4) + "WAVE", 0, 0},
        {"shorter than the RIFF header", "RIF", 0, 0},
        {"a chunk header cut short", Riff(format) + tail_header.substr(0, 6), 1, 0},
        {"a format chunk cut short", Riff(format.substr(0, 10)), 0, 0},
        {"a chunk size that would wrap", Riff("junk" + Le32(0xFFFFFFF0u) + format + Chunk("data", "ab")), 0,
         0},
        {"a data chunk longer than the stream", Riff(format + tail_header + "abcd"), 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("broken.wav", c.bytes);
        // The block is copied to the end of a guest allocation's usable room: a
        // read past it would show as foreign bytes or fail the sanitizers.
        const uint32_t block = GuestBytes(c.bytes);
        for (bool from_block : {false, true}) {
            GuestPtr<SoundSource> source =
                from_block ? OpenBlock(block, uint32_t(c.bytes.size())) : OpenFile("broken.wav");
            ASSERT_TRUE(source) << "broken headers never make an open fail";
            EXPECT_EQ(SoundSourceChannels(guest(), source), c.channels);
            EXPECT_EQ(SoundSourceDataSize(guest(), source), c.data_size);
            EXPECT_GE(ReportCount(), 1u);
            DeleteSoundSource(guest(), source);
        }
    }
}

// Streams that are not 16-bit PCM, which read as such would play as loud
// noise: refused, from a file and from a block, in one warning naming the
// sound and what it holds.
TEST_F(WaveSources, ForeignSamplesAndOtherDataAreRefusedInOneWarningNamingTheSound) {
    const struct {
        const char* name;
        const char* sox;  // the encoding sox writes, or null for bytes of the case
        std::string bytes;
        const char* says;
    } cases[] = {
        {"u8.wav", "-b 8 -e unsigned", "", "8-bit PCM samples (format tag 1)"},
        {"s24.wav", "-b 24 -e signed", "", "24-bit"},
        {"float.wav", "-b 32 -e floating-point", "", "floating-point samples (format tag 3)"},
        {"ima.wav", "-e ima-adpcm", "", "IMA ADPCM samples (format tag 17)"},
        {"msadpcm.wav", "-e ms-adpcm", "", "MS ADPCM samples (format tag 2)"},
        {"zeroed.wav", nullptr, std::string(4096, '\0'), "neither an Ogg Vorbis nor a RIFF/WAVE stream"},
        {"text.wav", nullptr, "plain text where a sound should be",
         "neither an Ogg Vorbis nor a RIFF/WAVE stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sox)
            Run(std::string("sox -n -r 22050 -c 1 ") + c.sox + " " + c.name + " synth 0.1 sine 500");
        else
            WriteFile(c.name, c.bytes);
        const std::string bytes = ReadFile(c.name);
        // A name of its own lets the block's warning be counted apart from the file's, since the
        // matches below are anchored at the start of the line.
        const std::string block_name = std::string("block_") + c.name;
        test::LogCapture log;
        EXPECT_FALSE(OpenFile(c.name));
        EXPECT_FALSE(OpenFile(c.name));
        EXPECT_FALSE(OpenBlock(GuestBytes(bytes), uint32_t(bytes.size()), block_name));
        std::vector<std::string> file_lines, block_lines;
        for (const test::CapturedLine& line : log.lines()) {
            if (line.level < spdlog::level::warn) continue;
            if (line.text.rfind(std::string(c.name) + ": ", 0) == 0) file_lines.push_back(line.text);
            if (line.text.rfind(block_name + ": ", 0) == 0) block_lines.push_back(line.text);
        }
        ASSERT_EQ(file_lines.size(), 1u) << "once, however often it is opened";
        EXPECT_EQ(block_lines.size(), 1u);
        EXPECT_NE(file_lines[0].find(c.says), std::string::npos) << file_lines[0];
        std::printf("%s\n", file_lines[0].c_str());
    }
}

TEST_F(WaveSources, MissingFilesAndEmptyBlocksOpenNothing) {
    auto source = ConstructWaveSoundSource(guest(), New<WaveSoundSource>());
    GuestPtr<SoundSource> base(source.address());
    const auto name = GuestPtr<char>(GuestText("absent.wav"));
    const uint32_t block = GuestBytes(canonical_);
    // Taken after the source, the name and the block are allocated, so a difference can only come
    // from the failed opens.
    const uint32_t in_use = heap().bytes_in_use();
    EXPECT_FALSE(SoundSourceOpenFile(guest(), base, name));
    EXPECT_FALSE(SoundSourceOpenMemory(guest(), base, block, 0));
    EXPECT_FALSE(SoundSourceOpenMemory(guest(), base, 0, 44));
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    // A source without a stream answers -1, unlike the 0 of an open stream at its end.
    EXPECT_EQ(SoundSourceRead(guest(), base, block, 4), -1);
    EXPECT_EQ(SoundSourceDataSize(guest(), base), 0u);
}

}  // namespace
