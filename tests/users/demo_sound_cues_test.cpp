// The demo game's cue file and sounds through the title's cue player and
// voice mix into the engine's stereo output, with every user level full: the
// front end's music plays in the music's category and its chime in the
// effects'; the loudest moments of a match (the sounds a minute of play starts
// together) mix with no sample at full scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/system_services.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/sound/sound_resource.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/zip_fixture.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;

// Sound groups and cue groups of the demo's cue file, which pair up by position.
constexpr int32_t kMatchGroup = 0;
constexpr int32_t kChimeGroup = 1;
constexpr int32_t kFrontEndCues = 2;
// The sound categories whose user levels the sound levels scene sets.
constexpr uint32_t kEffects = 0;
constexpr uint32_t kMusic = 1;

class DemoSoundCues : public test::GameFolderFixture {
  protected:
    tern::system::KernelState kernel_{&memory()};

    DemoSoundCues() {
        WriteFile("language.txt", "english");
        demo_game::DemoGameWriter writer(root());
        demo_game::WriteSoundFiles(writer);
        table_ = NamedTablePtr(Alloc(sizeof(NamedTable)));
        InitNamedTable(guest(), table_);
        auto services = New<SystemServices>();
        for (int i = 0; i < 3; ++i) services->gains[i] = 1.0f;
        Store32(system_services_data::kSystemServices, services.address());
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        audio::SetMixMode(audio::MixMode::Manual);
        audio::SetAudioOutput(nullptr);
        StartAudioVoicePool(guest());
        LoadSoundCues(guest(), table_, GuestPtr<char>(GuestText("sound\\cues.txt")));
        BindGroup(kMatchGroup);
        BindGroup(kChimeGroup);
    }
    ~DemoSoundCues() override {
        DestroySoundStreams(guest());
        ShutdownAudioVoicePool(guest());
        DestructNamedTable(guest(), table_);
        Store32(system_services_data::kSystemEventDispatcher, 0);
        Store32(system_services_data::kSystemServices, 0);
    }

    // Every sound of a group loaded whole from its file, as the resource lists
    // register them ("/sound/x.xma" is sound/x.xma).
    void BindGroup(int32_t index) {
        GuestPtr<ResourceGroupNode> group(Load32(table_->resource_groups + 4 * uint32_t(index)));
        for (int32_t i = 0; i < group->ref_count; ++i) {
            GuestPtr<ResourceRefNode> ref(GetGroupResourceRef(guest(), table_, index, i));
            const std::string name = tern::memory::ReadGuestString(ref->resource_name);
            std::ifstream in(root() / name.substr(1), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            ASSERT_FALSE(bytes.empty()) << name;
            const uint32_t data = Alloc(uint32_t(bytes.size()));
            std::memcpy(GuestToHost(data), bytes.data(), bytes.size());
            auto resource = New<SoundResource>();
            ASSERT_TRUE(LoadSoundResource(guest(), resource, GuestPtr<char>(ref->resource_name), data,
                                          uint32_t(bytes.size()), GuestPtr<TitleHeap>()))
                << name;
            ref->resource = resource.address();
        }
    }

    // Starts the cues in one frame and mixes until every sound has played out;
    // the largest sample magnitude of the output.
    int Peak(const std::vector<std::string>& cues) {
        for (const std::string& cue : cues) {
            const int32_t index =
                FindEntryChildByName(guest(), table_, kMatchGroup, GuestPtr<char>(GuestText(cue)));
            EXPECT_GE(index, 0) << cue;
            AddNamedTableEntry(guest(), table_, kMatchGroup, index, 0);
        }
        UpdateSoundCues(guest(), table_, 0.02f);
        int peak = 0;
        // The longest sound (the crowd's) lasts half a second.
        for (int block = 0; block < 70; ++block) {
            for (int16_t s : audio::ConsumeFrames(AudioGlobals()->engine, 480))
                peak = std::max(peak, std::abs(int(s)));
        }
        return peak;
    }

    NamedTablePtr table_;
};

TEST_F(DemoSoundCues, TheFrontEndsMusicFollowsTheMusicLevelAndItsChimeTheEffects) {
    const int32_t cue =
        FindEntryChildByName(guest(), table_, kFrontEndCues, GuestPtr<char>(GuestText("music")));
    ASSERT_GE(cue, 0);
    AddNamedTableEntry(guest(), table_, kFrontEndCues, cue, 0);
    // The chime in the first frame, the music in the next.
    UpdateSoundCues(guest(), table_, 0.02f);
    UpdateSoundCues(guest(), table_, 0.02f);
    GuestPtr<StreamedSound> music;
    for (uint32_t slot = 0; slot < kSoundStreamSlotCount; ++slot) {
        GuestPtr<StreamedSound> stream(Load32(SoundStreamSlot(slot)));
        if (stream && stream->voice && stream->voice->playing) music = stream;
    }
    ASSERT_TRUE(music) << "the music streams";
    EXPECT_EQ(uint32_t(music->voice->category), kMusic);
    int chimes = 0;
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (!voice || !voice->playing || voice == music->voice) continue;
        ++chimes;
        EXPECT_EQ(uint32_t(voice->category), kEffects);
    }
    EXPECT_EQ(chimes, 1);
}

TEST_F(DemoSoundCues, TheLoudestMomentsOfAMatchStayBelowFullScale) {
    // What a minute of play starts together: the crowd's two cues over a
    // block and a pass; a dribble's bounces (two sound at once when it is
    // fast) over a whistle's reset, or over a rebound and the buzzer; the
    // three cues of a period's start. The last row is the most of them at once.
    const std::vector<std::vector<std::string>> moments = {
        {"cheer", "crowd_oh", "block", "pass"},
        {"bounce", "bounce", "reset"},
        {"bounce", "rebound", "buzzer"},
        {"level_early", "level_state", "position"},
        {"cheer", "crowd_oh", "bounce", "bounce", "rebound", "buzzer"},
    };
    for (const auto& moment : moments) {
        std::string names;
        for (const std::string& cue : moment) names += cue + " ";
        SCOPED_TRACE(names);
        const int peak = Peak(moment);
        std::printf("[mix] %s-> peak %d of 32767\n", names.c_str(), peak);
        EXPECT_GT(peak, 0) << "the moment is heard";
        EXPECT_LT(peak, 32767) << "a sample at full scale";
    }
}

}  // namespace
