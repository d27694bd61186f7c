/*
 * Drives the voice pool's choice of a voice, its limits on one sound, release, and its start and
 * shutdown. The first group of tests runs on a pool that the fixture has already started. Some of
 * them write voice fields by hand, call one pool function and read the fields and the report count
 * back. Whatever ownership they fake is cleared before the fixture shuts the pool down. The second
 * group starts the pool itself, to see a failed start and a shutdown with the audio thread
 * running.
 */
#include "generated/default/sound/audio_voice_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/sound/sound_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using title::AudioVoice;
using title::kVoiceCount;
using title::SoundBuffer;

class AudioVoicePool : public test::SoundFixture {
  protected:
    // A voice's state as the choice sees it; no engine voice behind it.
    void SetVoice(uint32_t index, bool owned, bool playing, int32_t stamp, GuestPtr<SoundBuffer> sound) {
        GuestPtr<AudioVoice> voice = Voice(index);
        voice->allocated = owned ? 1 : 0;
        voice->playing = playing ? 1 : 0;
        voice->start_stamp = stamp;
        voice->sound = sound;
    }
    int IndexOf(GuestPtr<AudioVoice> voice) {
        for (uint32_t i = 0; i < kVoiceCount; ++i) {
            if (Voice(i) == voice) return int(i);
        }
        // A null voice matches no slot of a started pool, so -1 stands for "no voice was given" in
        // the cases below.
        return -1;
    }
    // The listener index is handed on unchecked, so a test can pass one that is out of range.
    void Play(GuestPtr<SoundBuffer> sound, int32_t max_instances, uint32_t listener = 0) {
        auto position = GuestPtr<be<float>>(Alloc(16));
        title::PlaySoundOnVoice(guest(), sound, max_instances, 0, position, 0, listener, 1.0f, false);
    }
};

TEST_F(AudioVoicePool, VoiceChoiceAndStealing) {
    auto s = WholeSound(1, 48000, 48000);
    auto other = WholeSound(1, 48000, 48000);
    struct Voice {
        uint32_t index;
        bool owned, playing;
        int32_t stamp;
        bool same_sound;
    };
    // Without give_sound the allocator gets a null sound, and same_sound_first becomes its last
    // argument.
    struct Case {
        const char* name;
        bool others_owned;  // voices not listed: owned, else stealable playing `other` at stamp 1
        std::vector<Voice> voices;
        bool give_sound, same_sound_first;
        int expected;
    };
    // An idle voice wins over a playing one whatever the stamps: voice 5 at 9 beats voice 2 at 0.
    // Stamps compare as signed numbers: read unsigned, -2 would be 4294967294 and voice 3 would
    // win. With same_sound_first even idle voice 40 is passed over, and the least of the stamps 5,
    // 2 and 7 picks voice 20. In the last case voice 20 wins at stamp 40 although the unlisted
    // voices have stamp 1, because those play `other`.
    const Case cases[] = {
        {"all owned", true, {}, true, false, -1},
        {"idle beats an earlier stealable",
         true,
         {{2, false, true, 0, false}, {5, false, false, 9, false}},
         false,
         false,
         5},
        {"equal stamps take the lower index",
         true,
         {{9, false, true, 3, false}, {3, false, true, 3, false}},
         false,
         false,
         3},
        {"older stamp wins, signed",
         true,
         {{3, false, true, 5, false}, {9, false, true, -2, false}},
         false,
         false,
         9},
        {"same sound first takes its oldest",
         true,
         {{10, false, true, 5, true},
          {20, false, true, 2, true},
          {30, false, true, 7, true},
          {40, false, false, 0, false}},
         true,
         true,
         20},
        {"same sound before older voices of others",
         false,
         {{10, false, true, 50, true}, {20, false, true, 40, true}, {30, false, true, 60, true}},
         true,
         false,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The background goes in first and the listed voices overwrite it; the other order would
        // wipe the case out.
        for (uint32_t i = 0; i < kVoiceCount; ++i) {
            SetVoice(i, c.others_owned, !c.others_owned, 1, c.others_owned ? GuestPtr<SoundBuffer>() : other);
        }
        for (const Voice& v : c.voices) {
            SetVoice(v.index, v.owned, v.playing, v.stamp, v.same_sound ? s : other);
        }
        auto chosen = title::AllocateAudioVoice(guest(), c.give_sound ? s : GuestPtr<SoundBuffer>(),
                                                c.same_sound_first);
        EXPECT_EQ(IndexOf(chosen), c.expected);
        if (chosen) {
            EXPECT_EQ(chosen->allocated, 1);
            EXPECT_EQ(chosen->playing, 0);  // taken from its sound
        }
        // Drops the faked flags and the ownership just granted, so the fixture's shutdown does not
        // meet them after the last case.
        for (uint32_t i = 0; i < kVoiceCount; ++i) SetVoice(i, false, false, 0, GuestPtr<SoundBuffer>());
    }
}

TEST_F(AudioVoicePool, AllOwnedPlaysNothing) {
    auto s = WholeSound(1, 48000, 4800);
    // Only ownership is set; the voices are silent, so it is ownership alone that keeps them from
    // being taken.
    for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->allocated = 1;
    Play(s, 4);
    for (uint32_t i = 0; i < kVoiceCount; ++i) EXPECT_EQ(Voice(i)->playing, 0);
    EXPECT_EQ(s->playing_voices, 0);
    // Running out of voices is an ordinary outcome: the sound is dropped without a report, and its
    // count of playing voices is never raised.
    EXPECT_EQ(ReportCount(), 0u);
    for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->allocated = 0;
}

TEST_F(AudioVoicePool, InstanceLimitRestartsTheOldestOfItsVoicesAndLeavesIdleOnesAlone) {
    auto s = WholeSound(1, 48000, 48000);
    for (int k = 0; k < 4; ++k) Play(s, 4);
    ASSERT_EQ(s->playing_voices, 4);
    // Kept before the next line overwrites it. Stamps count starts from 1, so voice 1 has 2 here
    // and then gets 1 - 10 = -9.
    const int32_t second = Voice(1)->start_stamp;
    Voice(1)->start_stamp = Voice(0)->start_stamp - 10;  // voice 1 is now the oldest
    Play(s, 4);
    EXPECT_EQ(s->playing_voices, 4);
    // Comparing with the old stamp rather than with -9 shows that a new start took place, since a
    // later start gets a higher number.
    EXPECT_GT(int32_t(Voice(1)->start_stamp), second);  // restarted
    EXPECT_EQ(Voice(1)->allocated, 0);                  // a one-shot has no owner
    // Idle voices would normally be preferred; at the limit the sound has to give up one of its
    // own, which keeps its count at 4.
    for (uint32_t i = 4; i < kVoiceCount; ++i) EXPECT_EQ(Voice(i)->playing, 0) << i;
}

TEST_F(AudioVoicePool, ListenerOutOfRangePlaysWithListenerZeroAfterOneReport) {
    auto s = WholeSound(1, 48000, 4800);
    Play(s, 4, 7);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Voice(0)->playing, 1);
    // The voice stores the guest address of the listener's transform, not the listener's index.
    EXPECT_EQ(uint32_t(Voice(0)->listener), title::AudioListenerTransform(0));
}

TEST_F(AudioVoicePool, ReleasingAnUnownedOrLoopingVoiceIsReportedAndCompletes) {
    title::ReleaseAudioVoice(guest(), GuestPtr<AudioVoice>());
    EXPECT_EQ(ReportCount(), 0u);
    // Releasing null was silent, but a real voice that nobody owns earns one report.
    title::ReleaseAudioVoice(guest(), Voice(3));
    EXPECT_EQ(ReportCount(), 1u);
    SetVoice(4, true, true, 0, GuestPtr<SoundBuffer>());
    Voice(4)->loop = 1;
    ClearReports();
    title::ReleaseAudioVoice(guest(), Voice(4));
    EXPECT_EQ(ReportCount(), 1u);
    // The report does not cut the release short: ownership is gone afterwards.
    EXPECT_EQ(Voice(4)->allocated, 0);
    SetVoice(4, false, false, 0, GuestPtr<SoundBuffer>());
    Voice(4)->loop = 0;
}

TEST_F(AudioVoicePool, StopAllStopsEveryVoice) {
    auto s = WholeSound(1, 48000, 48000);
    // Three plays stay below the limit of 4, so three separate voices are running when the stop
    // comes.
    for (int k = 0; k < 3; ++k) Play(s, 4);
    title::StopAllAudioVoices(guest());
    for (uint32_t i = 0; i < kVoiceCount; ++i) EXPECT_EQ(Voice(i)->playing, 0);
    EXPECT_EQ(s->playing_voices, 0);
}

// The pool without the fixture's start.
class AudioVoicePoolStart : public test::GuestFixture {
  protected:
    AudioVoicePoolStart() { title::audio::SetMixMode(title::audio::MixMode::Manual); }
    // The refusal is set without naming a guest, so it could outlast this test; the destructor
    // lifts it even when an assertion ends the test early.
    ~AudioVoicePoolStart() override { title::audio::RefuseMasteringVoices(false); }
    tern::system::KernelState kernel_{&memory()};
};

TEST_F(AudioVoicePoolStart, RefusedOutputVoiceLeavesNoPool) {
    title::ShutdownAudioVoicePool(guest());  // before any start: nothing
    title::StopAllAudioVoices(guest());
    title::audio::RefuseMasteringVoices(true);
    EXPECT_FALSE(title::StartAudioVoicePool(guest()));
    EXPECT_EQ(ReportCount(), 1u);
    // A start that fails midway has to undo its earlier steps, leaving lock, engine and voices all
    // null.
    EXPECT_EQ(title::AudioVoicePool()->lock, 0u);
    EXPECT_EQ(title::AudioGlobals()->engine, 0u);
    for (uint32_t i = 0; i < kVoiceCount; ++i) EXPECT_FALSE(title::VoiceAt(i));
    EXPECT_FALSE(title::AllocateAudioVoice(guest(), GuestPtr<SoundBuffer>(), false));
    title::StopAllAudioVoices(guest());
    title::UpdateAudioVoices(guest(), 1.0f / 60);
    title::ShutdownAudioVoicePool(guest());
    // Still the one report from the failed start: allocating, stopping, updating and shutting down
    // without a pool are silent.
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(AudioVoicePoolStart, ShutdownEndsTheAudioThreadBeforeTearingThePoolDown) {
    // Taken before the start, so that a thread missing from this list must have appeared since.
    const std::vector<pid_t> before = test::ThreadsOfThisProcess();
    ASSERT_TRUE(title::StartAudioVoicePool(guest()));
    EXPECT_NE(title::AudioVoicePool()->thread, 0u);
    // The thread is under way (it sleeps between voices): shutdown must wait
    // for it, or it would go on to take a freed lock.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            for (pid_t tid : test::ThreadsOfThisProcess()) {
                if (std::find(before.begin(), before.end(), tid) == before.end() && test::ThreadAsleep(tid))
                    return true;
            }
            return false;
        },
        std::chrono::seconds(20)))
        << "a new thread sleeps between voices";
    title::ShutdownAudioVoicePool(guest());
    EXPECT_EQ(title::AudioVoicePool()->lock, 0u);
    EXPECT_EQ(title::AudioVoicePool()->thread, 0u);
    for (uint32_t i = 0; i < kVoiceCount; ++i) EXPECT_FALSE(title::VoiceAt(i));
    EXPECT_EQ(title::AudioGlobals()->engine, 0u);
    title::ShutdownAudioVoicePool(guest());  // a second shutdown finds nothing
}

}  // namespace
