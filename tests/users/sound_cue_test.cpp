/*
 * Loads small cue definitions into a named table, then plays them update by update and checks both
 * the tree the loaders build and the voices and streams that result. Most playback tests follow
 * one path: load the file, bind a resource to a silent sound where one is needed, start a cue with
 * AddNamedTableEntry, then call UpdateSoundCues. Starting a cue only links an instance into the
 * table's list; sound begins in an update, and cue time moves by the seconds passed to it.
 * Outcomes are read from the voice pool, the stream slots, the instance list and the report count.
 */
#include "generated/default/users/sound_cue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/system_services.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/users/cue_definition_data.h"
#include "generated/default/users/definition_node.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/zip_fixture.h"

namespace {

using namespace title;
using tern::memory::ReadGuestString;

// A cue file in the title's block syntax. Cue group "game" has three levels:
// 0 a one-shot at 500 ms, 1 a looped stream, 2 a level without its item.
std::string CueFile(const std::string& chain_target = "master") {
    // Blocks refer to each other by position, so their order matters. Sound 0 is horn and 1 is
    // theme; layers 0, 1 and 2 are shot, music and broken; cues 0, 1 and 2 are buzzer, anthem and
    // silent, each playing the layer of its own number. Some tests edit this text by searching for
    // exact strings, so spacing and the order of the cues count too. Passing "solo" as the target
    // makes the named level refer to itself.
    return "// test cues\n"
           "FloatSetList\n{\n"
           "  NamedLevel\n  {\n    name = solo;\n    level = -20;\n"
           "    ModeName\n    {\n      name = " +
           chain_target +
           ";\n    }\n  }\n"
           "}\n"
           "SoundGroup\n{\n  name = arena;\n"
           "  Sound\n  {\n    name = horn;\n    file = resource:/horn.wav;\n  }\n"
           "  Sound\n  {\n    name = theme;\n    file = theme.ogg;\n  }\n"
           "}\n"
           "CueGroup\n{\n  name = game;\n"
           "  Layer\n  {\n    name = shot;\n    level = 0;\n    ModeName\n    {\n      name = solo;\n    }\n"
           "    Level\n    {\n      level = 0;\n"
           "      Item\n      {\n        loop = 0;\n"
           "        Delay\n        {\n          ms = 500;\n        }\n"
           "        SoundId\n        {\n          group = 0;\n          index = 0;\n        }\n"
           "      }\n    }\n  }\n"
           "  Layer\n  {\n    name = music;\n    ModeName\n    {\n      name = mix;\n    }\n"
           "    Level\n    {\n"
           "      Item\n      {\n        loop = 1;\n"
           "        Delay\n        {\n          ms = 0;\n        }\n"
           "        SoundId\n        {\n          group = 0;\n          index = 1;\n        }\n"
           "      }\n    }\n  }\n"
           "  Layer\n  {\n    name = broken;\n    ModeName\n    {\n      name = mix;\n    }\n"
           "    Level\n    {\n    }\n  }\n"
           "  Cue\n  {\n    name = buzzer;\n    VarMode\n    {\n      select = 0;\n      repeat = 1;\n    }\n"
           "    Variation\n    {\n      layer = 0;\n    }\n  }\n"
           "  Cue\n  {\n    name = anthem;\n    VarMode\n    {\n      select = 0;\n      repeat = 1;\n    }\n"
           "    Variation\n    {\n      layer = 1;\n    }\n  }\n"
           "  Cue\n  {\n    name = silent;\n    VarMode\n    {\n      select = 0;\n      repeat = 1;\n    }\n"
           "    Variation\n    {\n      layer = 2;\n    }\n  }\n"
           "}\n";
}

// Holds a table, a running voice pool and the services they read for the length of one test. The
// kernel is a member, so it exists before the constructor body starts the pool and is destroyed
// only after the destructor body has shut the pool down.
class SoundCues : public test::GameFolderFixture {
  protected:
    // The pool's audio thread needs the kernel.
    tern::system::KernelState kernel_{&memory()};
    SoundCues() {
        // The cue loader asks for the title language; with an override file the
        // missing-file report of the language query stays out of the counts.
        WriteFile("language.txt", "english");
        // This is plain guest memory that no C++ constructor or destructor touches, hence the
        // explicit InitNamedTable here and DestructNamedTable at the end.
        table_ = NamedTablePtr(Alloc(sizeof(NamedTable)));
        InitNamedTable(guest(), table_);
        // Voices of the user volume categories read the services' settings.
        auto services = New<SystemServices>();
        // A gain of 1.0 leaves volumes unscaled by the user's settings.
        for (int i = 0; i < 3; ++i) services->gains[i] = 1.0f;
        Store32(system_services_data::kSystemServices, services.address());
        // An empty system event dispatcher for the voice chat the audio start-up sets up.
        Store32(system_services_data::kSystemEventDispatcher, Alloc(64));
        audio::SetMixMode(audio::MixMode::Manual);
        StartAudioVoicePool(guest());
    }
    ~SoundCues() override {
        // The streams go before the pool because they hold voices from it, and the service
        // addresses are cleared last, once the pool and the table that may use them are gone. One
        // test has already destroyed the streams itself, so this call may find the slots empty.
        DestroySoundStreams(guest());
        ShutdownAudioVoicePool(guest());
        DestructNamedTable(guest(), table_);
        Store32(system_services_data::kSystemEventDispatcher, 0);
        Store32(system_services_data::kSystemServices, 0);
    }

    // Writes the file on the host side and loads it through a guest path with a backslash. The
    // load also fills the stream slots, so call it before using Stream or MarkPlaying.
    void Load(const std::string& text) {
        WriteFile("sound/cues.txt", text);
        LoadSoundCues(guest(), table_, GuestPtr<char>(GuestText("sound\\cues.txt")));
    }
    // Calls the XML reader directly instead of going through LoadSoundCues.
    void LoadXml(const std::string& text) {
        WriteFile("sound/cues.xml", text);
        ReadDefinitionXml(guest(), table_, GuestPtr<char>(GuestText("sound\\cues.xml")));
    }
    // Looks in cue group 0 and gives -1 for an unknown name.
    int32_t CueIndex(const std::string& name) {
        return FindEntryChildByName(guest(), table_, 0, GuestPtr<char>(GuestText(name)));
    }
    // Binds resource `i` of group 0 to a loaded sound (a second of mono
    // silence); returns its sound buffer.
    uint32_t BindSound(int32_t i) {
        auto sound = New<SoundBuffer>();
        // 44100 bytes are 22050 frames of 2 bytes, one second at 22050 Hz.
        CreateSoundBuffer(guest(), sound, 1, 22050, 44100, false, nullptr);
        const uint32_t resource = Alloc(284);
        // The block is a bare stand for a loaded resource: the word at offset 280 holds the sound
        // buffer, and no other field is set here.
        Store32(resource + 280, sound.address());
        GuestPtr<ResourceRefNode>(GetGroupResourceRef(guest(), table_, 0, i))->resource = resource;
        return sound.address();
    }
    // Counts the voices marked as playing. The optional outputs receive the values of the last
    // such voice in index order and stay untouched when there is none, so they identify a sound
    // only when the count is 1.
    int PlayingVoices(uint32_t* buffer = nullptr, float* level = nullptr) {
        int playing = 0;
        for (uint32_t i = 0; i < kVoiceCount; ++i) {
            GuestPtr<AudioVoice> voice = VoiceAt(i);
            if (!voice || !voice->playing) continue;
            ++playing;
            if (buffer) *buffer = voice->sound.address();
            if (level) *level = voice->base_volume;
        }
        return playing;
    }
    // A stream that holds a playing voice, as if started for group `id`.
    void MarkPlaying(uint32_t slot, uint32_t id) {
        GuestPtr<AudioVoice> voice = AllocateAudioVoice(guest(), GuestPtr<SoundBuffer>(), false);
        // In a helper an ASSERT leaves only the helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(voice);
        // The voice has no sound buffer and is not really started; setting the flag by hand is
        // enough to make the stream count as busy.
        voice->playing = 1;
        voice->base_volume = 1.0f;
        voice->volume = 1.0f;
        Stream(slot)->voice = voice;
        Stream(slot)->id = id;
    }
    // A mono 16-bit RIFF/WAVE file of silence.
    static std::string SilentWave(uint32_t rate, uint32_t frames) {
        std::string w;
        // Writes the lowest byte first, as RIFF requires: 22050, or 0x5622, becomes 22 56 00 00.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) w.push_back(char(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            w.push_back(char(v));
            w.push_back(char(v >> 8));
        };
        w += "RIFF";
        // The RIFF size leaves out the first 8 bytes of the file. For 2205 frames that is 36 +
        // 4410 = 4446 in a file of 4454 bytes.
        u32(36 + frames * 2);
        w += "WAVEfmt ";
        u32(16);
        // Format 1 is PCM and the next 1 is the channel count. With 2 bytes a frame, the byte rate
        // is twice the sample rate and the block size is 2.
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        w += "data";
        u32(frames * 2);
        w.append(frames * 2, '\0');
        return w;
    }
    // Reads the slot anew on each call, so the pointer is null once the streams have been
    // destroyed.
    GuestPtr<StreamedSound> Stream(uint32_t slot) {
        return GuestPtr<StreamedSound>(Load32(SoundStreamSlot(slot)));
    }
    // Follows the next links from the table's list head until 0, giving the number of cues still
    // running.
    int Instances() {
        int n = 0;
        for (uint32_t i = table_->instances; i != 0; i = GuestPtr<CueInstance>(i)->next) ++n;
        return n;
    }

    NamedTablePtr table_;
};

TEST_F(SoundCues, BlockFileBuildsTheIndexedTree) {
    Load(CueFile());
    EXPECT_EQ(table_->resource_group_count, 1);
    EXPECT_EQ(table_->cue_group_count, 1);
    EXPECT_EQ(FindChildByName(guest(), table_, GuestPtr<char>(GuestText("arena"))), 0);
    EXPECT_EQ(FindEntryByName(guest(), table_, GuestPtr<char>(GuestText("game"))), 0);
    EXPECT_EQ(CueIndex("anthem"), 1);
    EXPECT_EQ(CueIndex("nothing"), -1);
    GuestPtr<ResourceRefNode> horn(GetGroupResourceRef(guest(), table_, 0, 0));
    // The loader dropped the "resource:" prefix and changed ".wav" to ".xma". The name "theme.ogg"
    // has neither and is stored as written.
    EXPECT_EQ(ReadGuestString(horn->resource_name), "/horn.xma");
    EXPECT_EQ(
        ReadGuestString(GuestPtr<ResourceRefNode>(GetGroupResourceRef(guest(), table_, 0, 1))->resource_name),
        "theme.ogg");
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) EXPECT_TRUE(Stream(i)) << "stream slot " << i;
    // Only the unknown mode name of a level is reported: "mix" is a mode, "solo" is a mode and a level.
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SoundCues, DelayedItemFiresOnceInTheUpdateThatReachesItsDelay) {
    Load(CueFile());
    const uint32_t sound = BindSound(0);
    AddNamedTableEntry(guest(), table_, 0, CueIndex("buzzer"), 0);
    // 125 ms frames: elapsed -1, 124, 249, 374, 499, 624: the fifth update crosses 500.
    for (int update = 1; update <= 4; ++update) {
        UpdateSoundCues(guest(), table_, 0.125f);
        EXPECT_EQ(PlayingVoices(), 0) << "update " << update;
    }
    UpdateSoundCues(guest(), table_, 0.125f);
    uint32_t buffer = 0;
    float level = 0;
    EXPECT_EQ(PlayingVoices(&buffer, &level), 1);
    EXPECT_EQ(buffer, sound);
    // -20 dB is 10^(-20/20) = 0.1, and the two levels of 0 dB are factors of 1.0.
    EXPECT_FLOAT_EQ(level, 0.1f) << "level 0 dB x group 0 dB x named level -20 dB";
    // A second firing would show up as a second playing voice.
    for (int update = 6; update <= 10; ++update) UpdateSoundCues(guest(), table_, 0.125f);
    EXPECT_EQ(PlayingVoices(), 1) << "fired exactly once";
    EXPECT_EQ(Instances(), 0) << "a single variation in mode 0 ends the cue";
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SoundCues, StreamedItemOfAGroupReusesThatGroupsPlayingStream) {
    Load(CueFile());
    WriteFile("theme.ogg", SilentWave(22050, 2205));  // the reader goes by the stream's tag, not its name
    // Slot 2 now plays for group 3 while slots 0, 1 and 3 are idle, so a choice by group can be
    // told from a choice of the first idle slot.
    MarkPlaying(2, 3);
    AddNamedTableEntry(guest(), table_, 0, CueIndex("anthem"), 3);
    UpdateSoundCues(guest(), table_, 0.016f);
    // MarkPlaying gives a stream a voice but no source, so a source here means that this stream
    // was really started.
    EXPECT_TRUE(Stream(2)->source);
    EXPECT_EQ(Stream(2)->base.flag, 1) << "loops";
    EXPECT_EQ(Stream(2)->id, 3u);
    EXPECT_TRUE(IsStreamedSoundPlaying(guest(), Stream(2)));
    EXPECT_FALSE(Stream(0)->source) << "no free slot is taken";

    // Without a group the first idle stream plays; the slot-1 call gives it the item's group.
    AddNamedTableEntry(guest(), table_, 0, CueIndex("anthem"), 0);
    UpdateSoundCues(guest(), table_, 0.016f);
    EXPECT_TRUE(Stream(0)->source);
    EXPECT_EQ(Stream(0)->id, 0u);

    // With every stream busy and no group match nothing starts, with a report.
    MarkPlaying(1, 7);
    // Slots 0 and 2 still play from the steps above. With these two the slots hold groups 0, 7, 3
    // and 8, and the group 9 asked for next matches none.
    MarkPlaying(3, 8);
    ClearReports();
    AddNamedTableEntry(guest(), table_, 0, CueIndex("anthem"), 9);
    UpdateSoundCues(guest(), table_, 0.016f);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_FALSE(Stream(1)->source);
    EXPECT_FALSE(Stream(3)->source);
}

TEST_F(SoundCues, StreamGroupsTakeTheirVolumeAndStopTogether) {
    Load(CueFile());
    const uint32_t groups[] = {3, 5, 3, 5};
    for (uint32_t i = 0; i < 4; ++i) MarkPlaying(i, groups[i]);
    // Slots 1 and 3 belong to group 5 and drop to 0.5; slots 0 and 2 keep the 1.0 that MarkPlaying
    // gave them.
    ApplyVolumeToRegisteredSounds(guest(), 5, 0.5f, 0.0f);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(float(Stream(i)->voice->volume), groups[i] == 5 ? 0.5f : 1.0f) << "stream " << i;
    StopAllSounds(guest(), table_.address());
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(IsStreamedSoundPlaying(guest(), Stream(i)));
    DestroySoundStreams(guest());
    // Destroying also zeroes the slots, so the fixture's destructor can make the same call again.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Load32(SoundStreamSlot(i)), 0u);
    StopAllSounds(guest(), 0);  // only the voices are left to stop
}

TEST_F(SoundCues, SelfNamingLevelChainEndsWithAReport) {
    // The level "solo" now names itself as the next link, so following the chain without a limit
    // would not end.
    Load(CueFile("solo"));
    BindSound(0);
    AddNamedTableEntry(guest(), table_, 0, CueIndex("buzzer"), 0);
    // Five updates of 125 ms are needed to pass the 500 ms delay of the item, as in the delayed
    // item test.
    for (int update = 0; update < 5; ++update) UpdateSoundCues(guest(), table_, 0.125f);
    EXPECT_EQ(PlayingVoices(), 1) << "the sound still starts";
    // The count covers the load and all five updates, so the broken chain is reported once and not
    // on each update.
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(SoundCues, ItemWithoutItsChildrenCountsAsFiredWithAReport) {
    Load(CueFile());
    // The cue "silent" plays layer 2, whose only level block is empty.
    AddNamedTableEntry(guest(), table_, 0, CueIndex("silent"), 0);
    UpdateSoundCues(guest(), table_, 0.016f);
    EXPECT_EQ(ReportCount(), 1u) << "a level needs exactly one item";
    // Since the item counted as fired, this update has nothing left to wait for and removes the
    // instance.
    UpdateSoundCues(guest(), table_, 0.016f);
    EXPECT_EQ(Instances(), 0);
    EXPECT_EQ(PlayingVoices(), 0);
}

TEST_F(SoundCues, CueWithAnUnknownSelectionModeEnds) {
    std::string text = CueFile();
    // The first match belongs to buzzer, the first cue in the file. The search text is 10
    // characters long, and the other cues keep their mode.
    text.replace(text.find("select = 0"), 10, "select = 7");
    Load(text);
    // Drops whatever the load itself may have reported, so the check below concerns the update
    // alone.
    ClearReports();
    AddNamedTableEntry(guest(), table_, 0, CueIndex("buzzer"), 0);
    UpdateSoundCues(guest(), table_, 0.016f);
    EXPECT_EQ(Instances(), 0) << "index -1 is never used";
    EXPECT_GE(ReportCount(), 1u);
}

TEST_F(SoundCues, CueWithoutItsVariationModePlaysItsFirstVariation) {
    std::string text = CueFile();
    const std::string mode_block = "    VarMode\n    {\n      select = 0;\n      repeat = 1;\n    }\n";
    // The block must match the text of CueFile exactly: if find fails, erase throws
    // std::out_of_range. Only the first match, in the first cue, is removed.
    text.erase(text.find(mode_block), mode_block.size());  // buzzer's
    Load(text);
    EXPECT_EQ(ReportCount(), 1u) << "the missing mode is reported once, at load";
    const uint32_t sound = BindSound(0);
    AddNamedTableEntry(guest(), table_, 0, CueIndex("buzzer"), 0);
    for (int update = 1; update <= 5; ++update) UpdateSoundCues(guest(), table_, 0.125f);
    uint32_t buffer = 0;
    EXPECT_EQ(PlayingVoices(&buffer), 1) << "variation 0 played";
    EXPECT_EQ(buffer, sound);
    for (int update = 6; update <= 10; ++update) UpdateSoundCues(guest(), table_, 0.125f);
    EXPECT_EQ(Instances(), 0) << "like mode 0, a single variation ends the cue";
    // Still the one report from the load; playing the cue adds none.
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(SoundCues, PropertyValuesStayOnTheirLine) {
    // A value spread over lines keeps its first line; the rest up to the terminator is dropped.
    std::string text = CueFile();
    // The 13 characters replaced are the sound group's own name line. The value now runs over
    // three lines, and its semicolon comes only after "end".
    text.replace(text.find("name = arena;"), 13, "name = are\n  still the value\n  end;");
    Load(text);
    EXPECT_EQ(FindChildByName(guest(), table_, GuestPtr<char>(GuestText("are"))), 0);
    // Still one group under the shortened name: the dropped lines were not read as blocks of their
    // own.
    EXPECT_EQ(table_->resource_group_count, 1);
}

TEST_F(SoundCues, ValueThatWouldBeginPastTheLineEndIsEmpty) {
    // With a bare "=" as separator, the value of "name=" would start at the very end of its line.
    // Reading on from there would pick up characters left in the buffer by the long comment line.
    tern::memory::WriteGuestString(cue_data::kPropertySeparator, "=", 4);
    Load(
        "// a long comment that leaves old characters in the line buffer\n"
        "SoundGroup\n{\n  name=\n}\n");
    ASSERT_EQ(table_->resource_group_count, 1);
    // The table holds the address of an array of group addresses, so its first word is group 0.
    GuestPtr<ResourceGroupNode> group(Load32(table_->resource_groups));
    EXPECT_EQ(ReadGuestString(group->name), "");
}

TEST_F(SoundCues, OverlongStreamNameOpensNothingAndIsReported) {
    Load(CueFile());
    // A marker value: finding 42 again afterwards shows that the refused call left the stream's
    // group alone.
    Stream(1)->id = 42;
    ClearReports();
    PlayStreamedSound(guest(), Stream(1), GuestPtr<char>(GuestText(std::string(300, 'n'))), false);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_FALSE(Stream(1)->source);
    EXPECT_FALSE(Stream(1)->voice);
    EXPECT_EQ(Stream(1)->id, 42u);
    EXPECT_FALSE(IsStreamedSoundPlaying(guest(), Stream(1)));
}

TEST_F(SoundCues, XmlDefinitionFileBuildsTheExpectedTree) {
    LoadXml(R"(<Defs>
  <SoundGroup name="arena"><Sound name="horn" file="resource:/horn.wav"/></SoundGroup>
  <CueGroup name="game">
    <Layer name="main" level="-6"><ModeName name="solo"/>
      <Level level="0"><Item loop="0"><Delay ms="250"/><SoundId group="0" index="0"/></Item></Level>
    </Layer>
    <Cue name="buzzer"><VarMode select="0" repeat="1"/><Variation layer="0" low="0.25" high="0.75"/></Cue>
    <Cue name="chant"><VarMode select="2" repeat="1"/><Variation layer="0"/><Variation layer="0"/></Cue>
  </CueGroup>
</Defs>)");
    EXPECT_EQ(ReportCount(), 0u);
    ASSERT_EQ(table_->resource_group_count, 1);
    ASSERT_EQ(table_->cue_group_count, 1);
    EXPECT_EQ(
        ReadGuestString(GuestPtr<ResourceRefNode>(GetGroupResourceRef(guest(), table_, 0, 0))->resource_name),
        "/horn.xma");
    GuestPtr<CueGroupNode> group(Load32(table_->cue_groups));
    EXPECT_EQ(ReadGuestString(group->name), "game");
    ASSERT_EQ(group->level_count, 1);
    ASSERT_EQ(group->cue_count, 2);
    GuestPtr<GroupLevelNode> layer(Load32(group->levels));
    EXPECT_EQ(layer->mode, 1);
    // -6 dB is 10^(-6/20) = 10^-0.3, about 0.501.
    EXPECT_FLOAT_EQ(float(layer->level), float(std::pow(10.0, -0.3)));
    GuestPtr<LevelNode> level(FirstChildOfKind(guest(), layer.address(), cue_data::kKeyLevel));
    EXPECT_EQ(float(level->level), 1.0f) << "a level of 0 dB is 1.0";
    const uint32_t item = FirstChildOfKind(guest(), level.address(), cue_data::kKeyIntItem);
    // The delay is kept in whole milliseconds, just as the file gives it.
    EXPECT_EQ(GuestPtr<IntValueNode>(FirstChildOfKind(guest(), item, cue_data::kKeyIntValue))->value, 250);
    GuestPtr<IdPairNode> id(FirstChildOfKind(guest(), item, cue_data::kKeyIdPair));
    EXPECT_EQ(id->group, 0);
    EXPECT_EQ(id->index, 0);
    // The loaded array holds the cues in file order; the flags are set afterwards.
    GuestPtr<CueNode> buzzer(Load32(group->cues)), chant(Load32(group->cues + 4));
    EXPECT_EQ(ReadGuestString(buzzer->name), "buzzer");
    EXPECT_EQ(ReadGuestString(chant->name), "chant");
    EXPECT_EQ(buzzer->sorted_last, 0) << "one variation, repeat mode 1";
    EXPECT_EQ(chant->sorted_last, 1) << "two variations";
    GuestPtr<CueVariationNode> variation(Load32(buzzer->variations));
    // The variation carries the address of its cue group, not that of the cue it sits in.
    EXPECT_EQ(variation->group, group.address());
    EXPECT_EQ(float(variation->low), 0.25f);
    EXPECT_EQ(float(variation->high), 0.75f);
}

}  // namespace

namespace {

TEST_F(SoundCues, EmptyTableFindsNothing) {
    const uint32_t name = GuestText("game");
    EXPECT_EQ(FindChildByName(guest(), table_, GuestPtr<char>(name)), -1);
    EXPECT_EQ(FindEntryByName(guest(), table_, GuestPtr<char>(name)), -1);
    EXPECT_EQ(FindNamedLevelNode(guest(), table_, GuestPtr<char>(name)), 0u);
    EXPECT_EQ(ReportCount(), 0u);
    // The searches by name above miss quietly. This one takes a group index, and with no groups
    // even 0 is out of range, which is reported.
    EXPECT_EQ(FindEntryChildByName(guest(), table_, 0, GuestPtr<char>(name)), -1);
    EXPECT_EQ(ReportCount(), 1u) << "group 0 of none";
}

TEST_F(SoundCues, StartedCuesListMostRecentFirstAndBadIndexesAddNothing) {
    Load(CueFile());
    // Each start gets its own stream group, 1 to 3, so that the instances can be told apart in the
    // list.
    AddNamedTableEntry(guest(), table_, 0, 0, 1);
    AddNamedTableEntry(guest(), table_, 0, 1, 2);
    AddNamedTableEntry(guest(), table_, 0, 2, 3);
    // The newest instance is at the head with prev 0; next leads to older ones and ends in 0, and
    // prev must mirror it so that an instance can be unlinked from the middle.
    GuestPtr<CueInstance> c(table_->instances);
    GuestPtr<CueInstance> b(c->next);
    GuestPtr<CueInstance> a(b->next);
    EXPECT_EQ(uint32_t(c->stream_group), 3u);
    EXPECT_EQ(uint32_t(b->stream_group), 2u);
    EXPECT_EQ(uint32_t(a->stream_group), 1u);
    EXPECT_EQ(c->prev, 0u);
    EXPECT_EQ(b->prev, c.address());
    EXPECT_EQ(a->prev, b.address());
    EXPECT_EQ(a->next, 0u);
    // No update has run yet, so no variation has been picked; -1 says so.
    EXPECT_EQ(a->variation, -1);
    EXPECT_EQ(float(a->vector[3]), 1.0f);

    EXPECT_EQ(ReportCount(), 0u);
    AddNamedTableEntry(guest(), table_, 1, 0, 0);  // group index equal to the count
    AddNamedTableEntry(guest(), table_, 0, 3, 0);  // cue index equal to the count
    EXPECT_EQ(ReportCount(), 2u);
    // A refused start reports once and links nothing, so the three valid instances remain.
    EXPECT_EQ(Instances(), 3);
    EXPECT_EQ(FindEntryChildByName(guest(), table_, 1, GuestPtr<char>(GuestText("buzzer"))), -1);
    EXPECT_EQ(ReportCount(), 3u);
}

TEST_F(SoundCues, UnbindingClearsEveryReferenceAndBadGroupsAreRefused) {
    Load(CueFile());
    BindSound(0);
    for (int32_t i = 0; i < 2; ++i)
        GuestPtr<ResourceRefNode>(GetGroupResourceRef(guest(), table_, 0, i))->not_loaded = 1;
    // With 0 as the last argument, every reference of the group loses its resource and its
    // not_loaded mark, including reference 1, which had no sound bound.
    InvokeTableEntry(guest(), table_, 0, 0);
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<ResourceRefNode> ref(GetGroupResourceRef(guest(), table_, 0, i));
        EXPECT_EQ(ref->resource, 0u);
        EXPECT_EQ(ref->not_loaded, 0);
    }
    EXPECT_EQ(ReportCount(), 0u);
    InvokeTableEntry(guest(), table_, 1, 0);
    EXPECT_EQ(GetGroupResourceRef(guest(), table_, -1, 0), 0u);
    EXPECT_EQ(GetGroupResourceRef(guest(), table_, 0, 2), 0u);
    // One report each for group 1, group -1 and index 2 in a group of two resources. The valid
    // unbinding before them made none.
    EXPECT_EQ(ReportCount(), 3u);
}

}  // namespace
