/*
 * Checks how sound buffers are created, locked, reformatted and released, and that their memory
 * returns to the heap it came from. A whole sound has one block, which can be locked for writing;
 * a stream has three, the first taken from the title heap when one is given. Heap use is measured
 * before and after to catch leaks, also when creation fails halfway. Releasing a buffer also stops
 * the voices that play it.
 */
#include <gtest/gtest.h>

#include "generated/default/core/title_heap.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace title;

class SoundBuffers : public test::SoundFixture {
  protected:
    // The set points to an array of 32-bit guest addresses, one per block, hence the step of 4
    // bytes.
    uint32_t BufferAt(GuestPtr<SoundBuffer> sound, uint32_t i) {
        return Load32(sound->buffer_set->buffers + 4 * i);
    }
    bool InHeap(GuestPtr<TitleHeap> heap, uint32_t block) {
        // The end is exclusive: an address equal to base plus size lies outside.
        return block >= uint32_t(heap->region_base) && block < heap->region_base + heap->region_size;
    }
};

TEST_F(SoundBuffers, WholeSoundHasOneBufferAndLocksOnce) {
    auto sound = New<SoundBuffer>();
    CreateSoundBuffer(guest(), sound, 2, 44100, 4000, false, nullptr);
    EXPECT_EQ(int32_t(sound->buffer_set->count), 1);
    EXPECT_EQ(int32_t(sound->size_bytes), 4000);
    EXPECT_EQ(uint32_t(sound->sample_rate), 44100u);
    const uint32_t memory = LockSoundBuffer(guest(), sound);
    EXPECT_EQ(memory, BufferAt(sound, 0));
    EXPECT_EQ(LockSoundBuffer(guest(), sound), memory);
    EXPECT_EQ(ReportCount(), 1u) << "a second lock is reported";
    // Locks do not nest: one unlock undoes both calls above.
    UnlockSoundBuffer(guest(), sound);
    EXPECT_EQ(uint32_t(sound->locked_memory), 0u);
    UnlockSoundBuffer(guest(), sound);
    EXPECT_EQ(ReportCount(), 2u) << "unlocking an unlocked sound is reported";
}

TEST_F(SoundBuffers, StreamedBufferTakesItsFirstBlockFromTheHeapAndGivesEachBack) {
    GuestPtr<TitleHeap> heap = NewTitleHeap(guest(), 0x40000);
    auto sound = New<SoundBuffer>();
    // Measured after the title heap and the sound object exist, so only the set, its array and the
    // blocks count. The local `heap` hides the fixture's method, hence `this->`.
    const uint32_t general_before = this->heap().bytes_in_use();
    CreateSoundBuffer(guest(), sound, 2, 44100, 0x8000, true, heap);
    ASSERT_TRUE(sound->buffer_set);
    EXPECT_EQ(int32_t(sound->buffer_set->count), 3);
    EXPECT_TRUE(InHeap(heap, BufferAt(sound, 0)));
    EXPECT_FALSE(InHeap(heap, BufferAt(sound, 1)));
    EXPECT_FALSE(InHeap(heap, BufferAt(sound, 2)));
    EXPECT_EQ(int32_t(heap->used_blocks), 1);

    EXPECT_EQ(LockSoundBuffer(guest(), sound), 0u) << "a stream is never locked";
    SetSoundBufferFormat(guest(), sound, 1, 22050);
    EXPECT_EQ(int32_t(sound->channels), 1);
    // A new format changes how the bytes are read; the size and the blocks stay as they are.
    EXPECT_EQ(int32_t(sound->size_bytes), 0x8000);
    ReleaseSoundBuffer(guest(), sound);
    EXPECT_EQ(uint32_t(sound->buffer_set.address()), 0u);
    EXPECT_EQ(int32_t(heap->used_blocks), 0);
    EXPECT_EQ(this->heap().bytes_in_use(), general_before);
    EXPECT_EQ(ReportCount(), 1u) << "only the lock of the stream";
}

TEST_F(SoundBuffers, BadFormatsAreReportedAndTheBufferIsStillMade) {
    // 600 bytes are 100 whole frames of three channels, so only the channel count is odd there. A
    // 16-bit stereo frame has 4 bytes, so 6 leave 2 over. Sizes of zero or below make no buffer at
    // all.
    const struct {
        int32_t channels;
        int32_t size;
        bool made;
    } cases[] = {{3, 600, true}, {2, 6, true}, {1, 0, false}, {1, -4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.size << " bytes");
        ClearReports();
        auto sound = New<SoundBuffer>();
        CreateSoundBuffer(guest(), sound, c.channels, 8000, c.size, false, nullptr);
        EXPECT_GE(ReportCount(), 1u);
        EXPECT_EQ(bool(sound->buffer_set), c.made);
        // Also runs for the sounds without a buffer set, which release has to accept.
        ReleaseSoundBuffer(guest(), sound);
    }
}

TEST_F(SoundBuffers, FailedAllocationLeavesNoHalfFilledSet) {
    // The title heap takes most of the general heap: buffer 0 fits there, buffer 1 fits nowhere.
    GuestPtr<TitleHeap> title_heap = NewTitleHeap(guest(), 0x02400000);
    ASSERT_TRUE(title_heap);
    auto sound = New<SoundBuffer>();
    const uint32_t with_title_heap = heap().bytes_in_use();
    ClearReports();
    // Each block is 32 MiB. Block 0 fits in the 36 MiB title heap, but block 1 must come from the
    // general heap, which no longer has room, so the creation has to unwind what it already took.
    CreateSoundBuffer(guest(), sound, 2, 44100, 0x02000000, true, title_heap);
    EXPECT_EQ(uint32_t(sound->buffer_set.address()), 0u);
    EXPECT_GE(ReportCount(), 1u);
    EXPECT_EQ(int32_t(title_heap->used_blocks), 0) << "buffer 0 went back to its heap";
    EXPECT_EQ(heap().bytes_in_use(), with_title_heap) << "the set and its array went back";
    // Nothing to play, nothing to lock, nothing to release twice.
    StartAudioVoice(guest(), Voice(0), sound, false, 5);
    EXPECT_EQ(Voice(0)->playing, 0);
    ReleaseSoundBuffer(guest(), sound);
}

TEST_F(SoundBuffers, ReleaseStopsTheVoicesThatPlayIt) {
    GuestPtr<SoundBuffer> sound = WholeSound(1, 22050, 128);
    GuestPtr<SoundBuffer> other = WholeSound(1, 22050, 128);
    StartAudioVoice(guest(), Voice(0), sound, true, 5);
    StartAudioVoice(guest(), Voice(1), other, true, 5);
    // A one-shot beside the looping voice 0 shows that both kinds are stopped, while voice 1 plays
    // another sound and must go on.
    StartAudioVoice(guest(), Voice(2), sound, false, 5);
    ReleaseSoundBuffer(guest(), sound);
    EXPECT_EQ(Voice(0)->playing, 0);
    EXPECT_EQ(Voice(1)->playing, 1);
    EXPECT_EQ(Voice(2)->playing, 0);
    EXPECT_EQ(int32_t(sound->playing_voices), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
