// The title's audio start-up, shutdown, update and group binding, against
// recorders put in place of the sound engine and the cue player.

#include "generated/default/app/title_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Checks the title's audio control by the order of the calls it makes. The fixture swaps the guest
// functions of the voice pool, cue table and sound streams for recorders that append a line to one
// list, and puts the earlier functions back afterwards. Start-up creates the cue table and
// resolves three groups, whose indices the bind and unbind calls then use. Tests that need this
// state run the start-up first and clear the list, so that only the call under test is compared.
std::vector<std::string> g_audio_calls;
// The answer of the faked cue search: -1 means not found, and a test sets an index to have the cue
// started.
int32_t g_audio_cue_found = -1;

void AudioRecord(std::string call) { g_audio_calls.push_back(std::move(call)); }
std::string AudioText(GuestPtr<char> text) { return text ? text.get() : "(null)"; }

bool AudioFakeStartPool(Guest&) {
    AudioRecord("start pool");
    return true;
}
void AudioFakeInitTable(Guest&, NamedTablePtr) { AudioRecord("init table"); }
void AudioFakeLoadCues(Guest&, NamedTablePtr, GuestPtr<char> path) { AudioRecord("load " + AudioText(path)); }
// The stored pointer is read at the moment of the call, so telling the engine before the table is
// stored is recorded as wrong.
void AudioFakeSetEngineTable(Guest&, uint32_t table) {
    AudioRecord(table == Load32(app_data::kSoundCueTable) ? "engine table" : "engine table: wrong");
}
// The three indices differ, so each later bind or unbind line shows which group it was for.
int32_t AudioFakeFindGroup(Guest&, NamedTablePtr, GuestPtr<char> name) {
    AudioRecord("find " + AudioText(name));
    const std::string n = AudioText(name);
    return n == "match" ? 11 : n == "ui" ? 22 : n == "frontend" ? 33 : -1;
}
// One guest function does both jobs, and a non-zero last argument means bind.
void AudioFakeInvoke(Guest&, NamedTablePtr, int32_t index, uint32_t bind) {
    AudioRecord((bind ? "bind " : "unbind ") + std::to_string(index));
}
void AudioFakeStopAll(Guest&, uint32_t) { AudioRecord("stop all"); }
int32_t AudioFakeFindCue(Guest&, NamedTablePtr, int32_t group, GuestPtr<char> name) {
    AudioRecord("find cue " + std::to_string(group) + " " + AudioText(name));
    return g_audio_cue_found;
}
void AudioFakeStartCue(Guest&, NamedTablePtr, int32_t group, int32_t cue, uint32_t) {
    AudioRecord("start cue " + std::to_string(group) + " " + std::to_string(cue));
}
void AudioFakeDestroyStreams(Guest&) { AudioRecord("destroy streams"); }
void AudioFakeDestructTable(Guest&, NamedTablePtr) { AudioRecord("destruct table"); }
void AudioFakeStopPool(Guest&) { AudioRecord("stop pool"); }
// std::to_string prints a float with six decimals, so 0.5 is recorded as "0.500000".
void AudioFakeUpdateCues(Guest&, NamedTablePtr, float t) { AudioRecord("update cues " + std::to_string(t)); }
void AudioFakeUpdateVoices(Guest&, float t) { AudioRecord("update voices " + std::to_string(t)); }

class TitleAudioTest : public test::GuestFixture {
  protected:
    TitleAudioTest() {
        // The list and the cue answer are globals that outlive a fixture, so each test has to
        // start by resetting them.
        g_audio_calls.clear();
        g_audio_cue_found = -1;
        Replace(GuestAddressOf<&StartAudioVoicePool>(), &TranslatedEntry<&AudioFakeStartPool>);
        Replace(GuestAddressOf<&InitNamedTable>(), &TranslatedEntry<&AudioFakeInitTable>);
        Replace(GuestAddressOf<&LoadSoundCues>(), &TranslatedEntry<&AudioFakeLoadCues>);
        Replace(GuestAddressOf<&SetSoundEngineCueTable>(), &TranslatedEntry<&AudioFakeSetEngineTable>);
        Replace(GuestAddressOf<&FindChildByName>(), &TranslatedEntry<&AudioFakeFindGroup>);
        Replace(GuestAddressOf<&InvokeTableEntry>(), &TranslatedEntry<&AudioFakeInvoke>);
        Replace(GuestAddressOf<&StopAllSounds>(), &TranslatedEntry<&AudioFakeStopAll>);
        Replace(GuestAddressOf<&FindEntryChildByName>(), &TranslatedEntry<&AudioFakeFindCue>);
        Replace(GuestAddressOf<&AddNamedTableEntry>(), &TranslatedEntry<&AudioFakeStartCue>);
        Replace(GuestAddressOf<&DestroySoundStreams>(), &TranslatedEntry<&AudioFakeDestroyStreams>);
        Replace(GuestAddressOf<&DestructNamedTable>(), &TranslatedEntry<&AudioFakeDestructTable>);
        Replace(GuestAddressOf<&ShutdownAudioVoicePool>(), &TranslatedEntry<&AudioFakeStopPool>);
        Replace(GuestAddressOf<&UpdateSoundCues>(), &TranslatedEntry<&AudioFakeUpdateCues>);
        Replace(GuestAddressOf<&UpdateAudioVoices>(), &TranslatedEntry<&AudioFakeUpdateVoices>);
    }
    ~TitleAudioTest() override {
        // Undone in reverse, so an address replaced twice would end on its first function and not
        // on the earlier fake.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    void Replace(uint32_t address, PPCFunc* fake) {
        // A failure returns from this helper only; the address is then neither overridden nor
        // remembered for the destructor.
        ASSERT_NE(address, 0u) << "the callee has an entry";
        // OverrideFunction returns the function it displaces, which is kept for the restore.
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    // Started, the three groups resolved (11, 22, 33) and the recorder cleared.
    void StartAudio() {
        InitTitleAudio(guest());
        g_audio_calls.clear();
    }

    // Each replaced address with the function it had before, in the order of replacement.
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

using Calls = std::vector<std::string>;

TEST_F(TitleAudioTest, StartUpStoresTheTableAndResolvesTheGroupsInOrder) {
    InitTitleAudio(guest());
    const uint32_t table = GetSoundCueTable(guest());
    EXPECT_NE(table, 0u);
    EXPECT_EQ(Load32(0x822c50b4), table);
    // The group searches come after the cue file is loaded.
    EXPECT_EQ(g_audio_calls, (Calls{"start pool", "init table", "load sound\\cues.txt", "engine table",
                                    "find match", "find ui", "find frontend"}));
    // Three consecutive words hold the match, ui and frontend indices, in the order of the
    // searches.
    EXPECT_EQ(int32_t(Load32(0x82292d50)), 11);
    EXPECT_EQ(int32_t(Load32(0x82292d54)), 22);
    EXPECT_EQ(int32_t(Load32(0x82292d58)), 33);
}

TEST_F(TitleAudioTest, UnbindingStopsAllSoundsOnlyForTheFrontEndGroups) {
    StartAudio();
    // An argument of 0 stops all sounds before unbinding the frontend and ui groups and leaves the
    // match group alone.
    UnbindSoundGroups(guest(), 0);
    EXPECT_EQ(g_audio_calls, (Calls{"stop all", "unbind 33", "unbind 22"}));
    g_audio_calls.clear();
    // A non-zero argument also unbinds the match group and stops no sounds.
    UnbindSoundGroups(guest(), 1);
    EXPECT_EQ(g_audio_calls, (Calls{"unbind 33", "unbind 22", "unbind 11"}));
}

TEST_F(TitleAudioTest, BindingStartsTheFrontEndCueOnlyWhenGroupThreeHoldsIt) {
    StartAudio();
    // With 1 the match group is bound too and no cue is looked up.
    BindSoundGroups(guest(), 1);
    EXPECT_EQ(g_audio_calls, (Calls{"bind 33", "bind 22", "bind 11"}));
    g_audio_calls.clear();
    BindSoundGroups(guest(), 0);
    // The search ran but found -1, so no start follows it.
    EXPECT_EQ(g_audio_calls, (Calls{"bind 33", "bind 22", "find cue 33 music"}));
    g_audio_calls.clear();
    // With cue 4 found in group 33, the same call ends by starting it.
    g_audio_cue_found = 4;
    BindSoundGroups(guest(), 0);
    EXPECT_EQ(g_audio_calls, (Calls{"bind 33", "bind 22", "find cue 33 music", "start cue 33 4"}));
}

TEST_F(TitleAudioTest, UpdateRunsTheCuesThenTheVoices) {
    StartAudio();
    UpdateTitleAudio(guest(), 0.5f);
    EXPECT_EQ(g_audio_calls, (Calls{"update cues 0.500000", "update voices 0.500000"}));
}

TEST_F(TitleAudioTest, ShutdownFreesTheTableAndStillStopsEverythingWithoutOne) {
    StartAudio();
    ShutdownTitleAudio(guest());
    EXPECT_EQ(g_audio_calls, (Calls{"destroy streams", "destruct table", "stop pool"}));
    // The pointer must be cleared, or the second shutdown would destruct the same table again.
    EXPECT_EQ(GetSoundCueTable(guest()), 0u);
    g_audio_calls.clear();
    ShutdownTitleAudio(guest());
    EXPECT_EQ(g_audio_calls, (Calls{"destroy streams", "stop pool"}));
}

// A start-up whose table could not be allocated leaves no table; what needs the
// table is skipped rather than run on guest address 0.
TEST_F(TitleAudioTest, WithoutATableOnlyTheTableFreeStepsRun) {
    // Nothing has started the audio here, so there is no table. The cue update and every bind and
    // unbind drop out, and BindSoundGroups adds no line at all.
    UpdateTitleAudio(guest(), 0.25f);
    UnbindSoundGroups(guest(), 0);
    BindSoundGroups(guest(), 0);
    EXPECT_EQ(g_audio_calls, (Calls{"update voices 0.250000", "stop all"}));
}

}  // namespace
