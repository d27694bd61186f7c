// The SDL audio output on the dummy driver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "runtime/audio/sdl_audio_system.h"
#include "tests/support/wait_until.h"

namespace {

using tern::audio::sdl::SDLAudioSystem;

template <class F>
bool WaitFor(F done) {
    return test::WaitUntil(done, std::chrono::seconds(10));
}

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

TEST_F(AudioTest, OpensOnTheDummyDriverAndPlaysWhatIsSubmitted) {
    auto created = SDLAudioSystem::Create(nullptr);
    ASSERT_TRUE(created);
    auto* audio = static_cast<SDLAudioSystem*>(created.get());
    EXPECT_EQ(audio->sample_rate(), 48000u);
    EXPECT_EQ(audio->channel_count(), 2u);

    std::vector<int16_t> tone(4800 * 2, 1000);
    EXPECT_EQ(audio->SubmitFrames(tone.data(), 4800), 4800u);
    ASSERT_TRUE(WaitFor([&] { return audio->queued_frames() == 0; })) << "the device takes the frames";
    ASSERT_TRUE(WaitFor([&] { return audio->frames_rendered() >= 4800; }));
}

TEST_F(AudioTest, PausedItKeepsTheQueueAndAFullQueueTakesOnlyWhatFits) {
    auto created = SDLAudioSystem::Create(nullptr);
    ASSERT_TRUE(created);
    auto* audio = static_cast<SDLAudioSystem*>(created.get());
    audio->Pause();
    EXPECT_TRUE(audio->is_paused());
    std::vector<int16_t> frames((SDLAudioSystem::kQueueFrames + 100) * 2, 7);
    EXPECT_EQ(audio->SubmitFrames(frames.data(), SDLAudioSystem::kQueueFrames + 100),
              SDLAudioSystem::kQueueFrames);
    EXPECT_EQ(audio->SubmitFrames(frames.data(), 10), 0u);
    EXPECT_EQ(audio->SubmitFrames(nullptr, 10), 0u);
    // The device's thread goes round a few of its periods meanwhile.
    // The device starts its thread as it opens, and names it a moment later.
    pid_t device = 0;
    ASSERT_TRUE(WaitFor([&] { return (device = test::ThreadNamed("SDLAudio")) != 0; }))
        << "no thread of the audio device";
    const size_t periods = test::ThreadSleeps(device);
    EXPECT_TRUE(WaitFor([&] { return test::ThreadSleeps(device) >= periods + 5; }));
    EXPECT_EQ(audio->queued_frames(), SDLAudioSystem::kQueueFrames) << "nothing is played while paused";
    audio->Resume();
    EXPECT_FALSE(audio->is_paused());
    ASSERT_TRUE(WaitFor([&] { return audio->queued_frames() < SDLAudioSystem::kQueueFrames; }));
}

// An under-run is the device asking while nothing is queued, once frames have
// begun to arrive: the silence before the first frame is not one.
TEST_F(AudioTest, CountsUnderRunsOnlyOnceFramesHaveBegunToArrive) {
    auto created = SDLAudioSystem::Create(nullptr);
    ASSERT_TRUE(created);
    auto* audio = static_cast<SDLAudioSystem*>(created.get());
    EXPECT_EQ(audio->device_rate(), 48000u);
    EXPECT_EQ(audio->device_channels(), 2u);
    const uint64_t rendered = audio->frames_rendered();
    ASSERT_TRUE(WaitFor([&] { return audio->frames_rendered() > rendered + 2048; }));
    EXPECT_EQ(audio->underruns(), 0u) << "nothing fed the device yet";

    std::vector<int16_t> frames(100 * 2, 5);
    EXPECT_EQ(audio->SubmitFrames(frames.data(), 100), 100u);
    ASSERT_TRUE(WaitFor([&] { return audio->underruns() > 0; }))
        << "the device drained 100 frames and asked on";
}

}  // namespace
