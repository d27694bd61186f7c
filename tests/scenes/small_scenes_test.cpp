// The shared transition handler and the small front-end scenes: the ask
// scene with its message and follow-up, the sink, cue, two-destination,
// passive, caption and banner scenes, and the loading scene's animation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/menu_scene28.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// The Record fakes below append to this log in call order. They are plain functions with no
// fixture at hand, so the log is a global that the fixture's constructor empties for each test.
std::vector<std::string> g_scene_calls;

// The name arrives as a guest address, so it is turned into a host pointer before it is read. The
// two known cues get different children, 4 and 6, so a following "start" entry shows which lookup
// it used; other names give -1.
int32_t RecordFindCue(Guest&, uint32_t, int32_t group, uint32_t name) {
    const std::string cue = std::string(reinterpret_cast<const char*>(GuestToHost(name)));
    g_scene_calls.push_back("find " + std::to_string(group) + " " + cue);
    return cue == "menu_enter" ? 4 : cue == "menu_leave" ? 6 : -1;
}
// Logs the group and the child and ignores the other arguments, so group 7 with child 4 reads
// "start 7 4".
void RecordStartCue(Guest&, uint32_t, int32_t group, int32_t child, uint32_t) {
    g_scene_calls.push_back("start " + std::to_string(group) + " " + std::to_string(child));
}
void RecordStopSounds(Guest&, uint32_t) { g_scene_calls.push_back("stop sounds"); }
void RecordLevelStateCues(Guest&) { g_scene_calls.push_back("level-state cues"); }

// Fixture with a shown base scene to navigate from. It can also swap guest functions for fakes,
// and its destructor puts the earlier ones back.
class SmallScenesTest : public test::SceneKit {
  protected:
    SmallScenesTest() {
        g_scene_calls.clear();
        WriteScene("base.scn", "Scene base\n  Button start rect=0,0,10,10\n");
        base_ = Open("base.scn");
        Show(base_);
        // Comes after the base scene is opened and shown, so the tests do not start with reports
        // from this set-up.
        ClearReports();
    }
    // Opens a scene file of one class over the base scene.
    uint32_t OpenOver(const std::string& file, const std::string& content, uint32_t handle_word = 0) {
        WriteScene(file, content);
        // The handle word is handed on to Open; callers that leave it out pass 0.
        const uint32_t scene = Open(file, 0, handle_word);
        // An ASSERT cannot be used here, because it needs a function that returns void. A failed
        // open is therefore reported and the test goes on with scene 0.
        EXPECT_NE(scene, 0u) << file;
        // The step forward starts at base_ for every scene, even when a test opens several in a
        // row.
        xui::UiNavigateForward(guest(), base_, 1, scene, kAnyUser);
        return scene;
    }
    // A team record of the global team table.
    uint32_t Team(uint32_t index, std::u16string short_name, std::u16string name) {
        // Builds a record whose id equals its table index. Both names are copied whole, with no
        // check against the size of the fields, so a new test must use names that fit.
        auto team = New<RosterTeam>();
        team->id = int32_t(index);
        for (size_t i = 0; i < short_name.size(); ++i) team->short_name[uint32_t(i)] = short_name[i];
        for (size_t i = 0; i < name.size(); ++i) team->name[uint32_t(i)] = name[i];
        // The table holds 4-byte guest addresses, so team 4 goes 16 bytes into it. Calling this
        // again with the same index replaces the entry.
        Store32(kGroupRecordTable + 4 * index, team.address());
        return team.address();
    }

    ~SmallScenesTest() override {
        // Undone newest first: if one address was replaced twice, the function saved first is put
        // back last and is the one that stays. Without this the fakes would remain in the function
        // table after the test.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // OverrideFunction hands back the function that was in place, and the destructor needs it
    // together with the address.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    uint32_t base_ = 0;
    // Guest address and earlier function of each replacement, in the order they were made.
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(SmallScenesTest, TransitionStartMakesTheSceneCurrentOnlyEnteringOrComingBack) {
    const uint32_t scene = OpenOver("sink.scn", "MenuScene24 sink\n  Button Ok rect=0,0,10,10\n");
    for (uint32_t direction : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(direction);
        // Set back in each round. Otherwise direction 2 would still find the scene that direction
        // 1 had made current, and the check for base_ would fail.
        SetCurrentSceneHandle(guest(), base_);
        // With the log empty before the send, front() is the first timeline this message started.
        xui::ClearLogs();
        uint32_t handled = 0;
        EXPECT_EQ(Send(scene, xui::kMsgTransitionStart, {direction}, &handled), 0u);
        // The handler acts on the message but leaves it unhandled, for entering and leaving
        // directions alike.
        EXPECT_EQ(handled, 0u);
        const bool enters = direction == 1 || direction == 3;
        EXPECT_EQ(GetCurrentSceneHandle(guest()), enters ? scene : base_);
        if (enters) {
            ASSERT_FALSE(xui::TimelineLog().empty());
            EXPECT_EQ(xui::TimelineLog().front(), "play sink 0 0 10000 loop");
        } else {
            EXPECT_TRUE(xui::TimelineLog().empty());
        }
    }
    // The sink scene takes its own button's press and nothing else.
    uint32_t handled = 0;
    Press(scene, Element(scene, "Ok"), 0, &handled);
    EXPECT_EQ(handled, 1u);
    // Still 1 from the press before, so it must be cleared to show that the next press is left
    // alone.
    handled = 0;
    // Here the scene itself is named as the pressed element, which does not match its button.
    Press(scene, scene, 0, &handled);
    EXPECT_EQ(handled, 0u);
    // Direction 1 goes first because direction 2 sets the flag, after which a false flag could no
    // longer be seen.
    Send(scene, xui::kMsgTransitionEnd, {1});
    EXPECT_FALSE(State(scene).flag);
    Send(scene, xui::kMsgTransitionEnd, {2});
    EXPECT_TRUE(State(scene).flag);
}

TEST_F(SmallScenesTest, AskSceneOpensAKindOneMessageThenItsFollowUpOnceAfterTheFirstButton) {
    WriteStringTable({{"MSG_ASK", "Really %s? 100%"}, {"MSG_YES", "Yes"}, {"MSG_NO", "No"}});
    // The message scene's file must exist before Ask is pressed, since that press opens it. The
    // same holds for the follow-up's file and the later focus return.
    WriteScene(SceneText::kMessageSceneFile,
               "MenuScene08 msg\n"
               "  RangeControl MessageText rect=0,0,300,40\n"
               "  Button ButtonA rect=0,50,100,40\n"
               "  Button ButtonB rect=120,50,100,40\n"
               "  Element Busy rect=0,100,20,20\n");
    WriteScene(SceneText::kAskFollowUpSceneFile, "TestScene done\n");
    const uint32_t scene =
        OpenOver("ask.scn", "MenuScene09 ask\n  Button Ask rect=0,0,10,10\n  Button other\n");

    // A press elsewhere records the user and stays unhandled.
    uint32_t handled = 0;
    Press(scene, Element(scene, "other"), 2, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(SceneHandle(guest(), SceneHandleName::kMessage), 0u);

    // handled is still 0 after the press on the other button, so the 1 comes from this press.
    Press(scene, Element(scene, "Ask"), 2, &handled);
    EXPECT_EQ(handled, 1u);
    const uint32_t message = SceneHandle(guest(), SceneHandleName::kMessage);
    ASSERT_NE(message, 0u);
    EXPECT_EQ(State(message).class_name, "MenuScene08");
    // The kind of message is read back from the front-end's global word, where the ask scene
    // leaves it for the message scene.
    EXPECT_EQ(GetFrontEndGlobalWord(guest()), uint32_t(kMessageTwoButtons));
    // The localized text is shown as it stands, never read as a format.
    EXPECT_EQ(State(Element(message, "MessageText")).text, "Really %s? 100%");

    // No answer yet: the focus coming back opens nothing.
    Send(scene, xui::kMsgFocusReturned, {scene, 0});
    EXPECT_EQ(SceneHandle(guest(), SceneHandleName::kPopup), 0u);

    // The answer is given on the message scene, not on the ask scene. The ask scene acts on it
    // when the focus next returns.
    Press(message, Element(message, "ButtonA"));
    // Emptied just before the follow-up opens, so the search below does not go through earlier
    // messages.
    Seen().clear();
    Send(scene, xui::kMsgFocusReturned, {scene, 0});
    const uint32_t follow_up = SceneHandle(guest(), SceneHandleName::kPopup);
    ASSERT_NE(follow_up, 0u);
    uint32_t record = 0;
    // The address of the follow-up's start record is not kept in a scene word the test could read,
    // so it is taken from the first word of the init message sent to that scene.
    for (const auto& m : Seen()) {
        if (m.element == follow_up && m.id == xui::kMsgInit && !m.words.empty()) record = m.words[0];
    }
    // Stops the test here if no init message was found; the load below would otherwise read guest
    // address 0.
    ASSERT_NE(record, 0u);
    // Guest memory is big-endian, so the first byte of the record is the highest of the word. The
    // 2 in the third byte is the user who made both presses on the ask scene.
    EXPECT_EQ(Load32(record), 0x00000201u);  // {0, 0, user 2, 1}
    ASSERT_FALSE(xui::NavigationLog().empty());
    EXPECT_EQ(xui::NavigationLog().back(), "forward ask done user 254");

    // The flag was taken: a second focus return opens nothing more.
    Store32(SceneHandleWord(guest(), SceneHandleName::kPopup), 0);
    // The popup word has just been zeroed by hand. A follow-up opened a second time would fill it
    // again, so a word that stays 0 shows that nothing was opened.
    Send(scene, xui::kMsgFocusReturned, {scene, 0});
    EXPECT_EQ(SceneHandle(guest(), SceneHandleName::kPopup), 0u);

    // Its transition start makes it current without a timeline.
    xui::ClearLogs();
    // Direction 1 is an entering one. The sink scene plays its timeline on the same message, while
    // this scene becomes current and plays none.
    Send(scene, xui::kMsgTransitionStart, {1});
    EXPECT_EQ(GetCurrentSceneHandle(guest()), scene);
    EXPECT_TRUE(xui::TimelineLog().empty());
}

TEST_F(SmallScenesTest, CueScenePlaysItsFirstCueOnOpenAndTheModeCueOnDestroy) {
    // The fakes go in before the scene is opened, because its first cue is played during the
    // opening. TranslatedEntry gives each C++ fake the PPCFunc form that the function table takes.
    Replace(GuestAddressOf<&FindEntryChildByName>(), &TranslatedEntry<&RecordFindCue>);
    Replace(GuestAddressOf<&AddNamedTableEntry>(), &TranslatedEntry<&RecordStartCue>);
    Replace(GuestAddressOf<&StopAllSounds>(), &TranslatedEntry<&RecordStopSounds>);
    Replace(GuestAddressOf<&FireLevelStateCue>(), &TranslatedEntry<&RecordLevelStateCues>);
    // The fakes ignore the table argument, so a block of 64 bytes with no cue entries in it is
    // enough here.
    Store32(app_data::kSoundCueTable, Alloc(64));
    // This bank index comes back as the group in the log, which is why the lookups and starts
    // below carry a 7.
    Store32(feed_data::kSecondaryCueBankIndex, 7);

    const uint32_t scene = OpenOver("cue.scn", "MenuScene32 cue\n");
    ASSERT_EQ(State(scene).class_name, "MenuScene32");
    // The order matters: sounds are stopped before the cue starts, and the start uses the child 4
    // that the lookup of "menu_enter" returned.
    EXPECT_EQ(g_scene_calls, (std::vector<std::string>{"stop sounds", "find 7 menu_enter", "start 7 4"}));
    // Indexed by run mode. Mode 0 plays the leaving cue, modes 1 and 2 hand over to the
    // level-state cue, and mode 3 makes no sound call at all.
    const std::vector<std::string> by_mode[] = {
        {"stop sounds", "find 7 menu_leave", "start 7 6"},
        {"level-state cues"},
        {"level-state cues"},
        {},
    };
    for (int32_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        // The same scene gets the destroy message in every round, so the calls of the mode before
        // must be dropped first.
        g_scene_calls.clear();
        SetAppRunMode(mode);
        EXPECT_EQ(Send(scene, xui::kMsgDestroy), 0u);
        EXPECT_EQ(g_scene_calls, by_mode[mode]);
    }
    uint32_t handled = 0;
    Press(scene, scene, 0, &handled);
    EXPECT_EQ(handled, 0u);
}

TEST_F(SmallScenesTest, TwoDestinationMenuOpensTheSecondSceneFromButtonsTwoAndThreeIntoOneSlot) {
    WriteScene(SceneText::kTwoDestinationFirstSceneFile, "TestScene one\n");
    WriteScene(SceneText::kTwoDestinationSecondSceneFile, "TestScene two\n");
    const uint32_t scene = OpenOver("menu20.scn",
                                    "MenuScene20 menu\n"
                                    "  Button First rect=0,0,10,10\n"
                                    "  Button Second rect=0,20,10,10\n"
                                    "  Button Third rect=0,40,10,10\n"
                                    "  Button Other rect=0,60,10,10\n");
    // Kept as an address, not a value, because both buttons are expected to write their scene's
    // handle into this one word.
    const uint32_t second_word = SceneHandleWord(guest(), SceneHandleName::kTwoDestinationSecond);
    for (const char* button : {"Second", "Third"}) {
        SCOPED_TRACE(button);
        // Zeroed for each button; otherwise the handle stored for Second would let Third pass
        // without opening anything.
        Store32(second_word, 0);
        uint32_t handled = 0;
        Press(scene, Element(scene, button), 0, &handled);
        EXPECT_EQ(handled, 1u);
        ASSERT_NE(Load32(second_word), 0u);
        EXPECT_EQ(State(Load32(second_word)).identifier, "two");
        ASSERT_FALSE(xui::NavigationLog().empty());
        EXPECT_EQ(xui::NavigationLog().back(), "forward menu two user 255");
        // Goes back to the menu, so that Third is pressed from the same place and its log entry
        // again starts at "menu".
        xui::UiNavigateToScene(guest(), Load32(second_word), scene, kAnyUser);
    }
    uint32_t handled = 0;
    Press(scene, Element(scene, "First"), 0, &handled);
    EXPECT_EQ(handled, 1u);
    // The first destination has a scene word of its own, apart from the one shared by the other
    // two buttons.
    EXPECT_EQ(State(SceneHandle(guest(), SceneHandleName::kTwoDestinationFirst)).identifier, "one");
    handled = 0;
    Press(scene, Element(scene, "Other"), 0, &handled);
    EXPECT_EQ(handled, 0u);
}

TEST_F(SmallScenesTest, PassiveSceneUnderEachOfItsNamesLeavesEveryPress) {
    // The class name is also used as the file name, so each of the names gets a separate scene
    // file and a scene of its own.
    for (const char* name : {"MenuScene21", "MenuScene21B", "MenuScene21C", "MenuScene21D"}) {
        SCOPED_TRACE(name);
        const uint32_t scene = OpenOver(std::string(name) + ".scn",
                                        std::string(name) + " passive\n  Button any rect=0,0,10,10\n");
        uint32_t handled = 0;
        EXPECT_EQ(Press(scene, Element(scene, "any"), 0, &handled), 0u);
        EXPECT_EQ(handled, 0u);
        // Direction 3 also counts as entering, and direction 2 below sets the flag, just as for
        // the sink scene. Ignoring presses does not exempt this scene from the shared transition
        // rules.
        Send(scene, xui::kMsgTransitionStart, {3});
        EXPECT_EQ(GetCurrentSceneHandle(guest()), scene);
        Send(scene, xui::kMsgTransitionEnd, {2});
        EXPECT_TRUE(State(scene).flag);
    }
}

TEST_F(SmallScenesTest, CaptionSceneWritesBothTeamsShortNamesAndTheEmptySceneHandlesNothing) {
    GuestPtr<UiManager> manager = GetUiManager(guest());
    // Side 0 supplies the home captions and side 1 the away captions. The titles show the short
    // name, with "@ " before the away one, and the codes put it in brackets; the long names do not
    // appear.
    SideTeamRecord(*manager, 0) = Team(3, u"RAV", u"Ravens");
    SideTeamRecord(*manager, 1) = Team(5, u"HAW", u"Hawks");
    const std::string file =
        "MenuScene22 caption\n"
        "  Text HomeTitle rect=0,0,10,10\n"
        "  Text AwayTitle rect=0,0,10,10\n"
        "  Text HomeCode rect=0,0,10,10\n"
        "  Text AwayCode rect=0,0,10,10\n";
    // The same file is opened twice, so a caption that kept something from the first opening would
    // differ in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const uint32_t scene = OpenOver("caption.scn", file);
        EXPECT_EQ(State(Element(scene, "HomeTitle")).text, "RAV");
        EXPECT_EQ(State(Element(scene, "HomeCode")).text, "(RAV)");
        EXPECT_EQ(State(Element(scene, "AwayTitle")).text, "@ HAW");
        EXPECT_EQ(State(Element(scene, "AwayCode")).text, "(HAW)");
    }
    // With no side-1 team its captions keep the scene file's texts.
    SideTeamRecord(*manager, 1) = 0;
    const uint32_t scene = OpenOver("caption2.scn",
                                    "MenuScene22 caption2\n  Text AwayTitle text=\"away\"\n  Text AwayCode\n"
                                    "  Text HomeTitle\n  Text HomeCode\n");
    // "away" comes from the scene file. With the side's record word at 0, the caption is left
    // alone and not blanked.
    EXPECT_EQ(State(Element(scene, "AwayTitle")).text, "away");

    const uint32_t empty = OpenOver("empty.scn", "MenuScene23 empty\n  Button b rect=0,0,10,10\n");
    // The same words go out under each id, with the button's handle as the second one, and the
    // scene must leave all of them unhandled.
    for (uint32_t id : {uint32_t(xui::kMsgRender), uint32_t(xui::kMsgNotify), uint32_t(xui::kMsgInit)}) {
        uint32_t handled = 0;
        EXPECT_EQ(Send(empty, id, {1, Element(empty, "b"), 0, 0}, &handled), 0u);
        EXPECT_EQ(handled, 0u);
    }
}

TEST_F(SmallScenesTest, BannerShowsThePickedTeamAndKeepsItsTextsForAnEmptyOrOutOfRangePick) {
    // The "%d%%" after the team name checks that the splice ends with the first conversion: it
    // must come out unchanged.
    WriteStringTable({{"BANNER_TEAM", "Playing as %s today (%d%%)"}});
    Team(4, u"OWL", u"Night Owls");
    GuestPtr<UiManager> manager = GetUiManager(guest());
    const std::string file =
        "MenuScene34 banner\n"
        "  RangeControl BannerText text=\"keep\"\n"
        "  Text BannerCode text=\"keep\"\n"
        "  Text BannerCodeShadow text=\"keep\"\n";
    // The pick must be set before the scene opens, because the texts are written during the
    // opening.
    SelectedItemIndex(*manager) = 4;
    uint32_t scene = OpenOver("banner.scn", file);
    // The sentence takes the long name, while the code and its shadow take the short one.
    EXPECT_EQ(State(Element(scene, "BannerText")).text, "Playing as Night Owls today (%d%%)");
    EXPECT_EQ(State(Element(scene, "BannerCode")).text, "OWL");
    EXPECT_EQ(State(Element(scene, "BannerCodeShadow")).text, "OWL");
    // A later pick changes nothing until the next message 19.
    Team(6, u"FOX", u"Foxes");
    SelectedItemIndex(*manager) = 6;
    EXPECT_EQ(State(Element(scene, "BannerCode")).text, "OWL");

    // Slot 7 is one this test never fills, so it stands for an empty entry; -1 and 32 are the
    // picks out of range. In each case the file's "keep" must survive.
    for (int32_t pick : {7, -1, 32}) {
        SCOPED_TRACE(pick);
        SelectedItemIndex(*manager) = pick;
        // The scene is opened afresh for each pick, since changing the pick alone does not touch
        // an open banner.
        scene = OpenOver("banner.scn", file);
        EXPECT_EQ(State(Element(scene, "BannerText")).text, "keep");
        EXPECT_EQ(State(Element(scene, "BannerCode")).text, "keep");
    }
}

TEST_F(SmallScenesTest, LocalizedTextsAreCopiedOrSplicedWithinTheirLimit) {
    // capacity counts 16-bit units and includes the terminating zero.
    struct Case {
        std::u16string text;
        uint32_t capacity;
        std::u16string expected;
    };
    // The first conversion is replaced whatever its type, along with its flags and width, so
    // "%-10ls" gives "Ann" without padding. "%%" is passed over and keeps both signs, and a lone
    // "%" at the end stays. In the last case 8 units hold the 7 characters of "Hello A" and the
    // zero.
    const Case cases[] = {
        {u"Hello %s!", 64, u"Hello Ann!"},
        {u"%-10ls end", 64, u"Ann end"},
        {u"100%% sure %d", 64, u"100%% sure Ann"},
        {u"no conversion", 64, u"no conversion"},
        {u"trailing %", 64, u"trailing %"},
        {u"%s and %s", 64, u"Ann and %s"},
        {u"Hello %s!", 8, u"Hello A"},
    };
    const uint32_t argument = GuestWideText(u"Ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // Two bytes for each unit, so the buffer is exactly as large as the limit the splice is
        // told.
        const uint32_t buffer = Alloc(2 * c.capacity);
        SpliceLocalizedText(buffer, c.capacity, GuestWideText(c.text), argument);
        EXPECT_EQ(tern::memory::ReadGuestWide(buffer, c.capacity), c.expected);
    }
    const uint32_t buffer = Alloc(16);
    // A limit of 4 leaves room for three characters and the zero, so "%s%n!" is cut to "%s%". The
    // percent signs are copied like other characters.
    CopyLocalizedText(buffer, 4, GuestWideText(u"%s%n!"));
    EXPECT_EQ(tern::memory::ReadGuestWide(buffer, 8), u"%s%");
    // A source address of 0 writes an empty text; the "%s%" from the call before must not remain.
    CopyLocalizedText(buffer, 4, 0);
    EXPECT_EQ(tern::memory::ReadGuestWide(buffer, 8), u"");
}

TEST_F(SmallScenesTest, LoadingScenePlaysItsSaveAnimationUnderTheFrontEndLock) {
    const uint32_t scene = OpenOver("loading.scn",
                                    "MenuScene28 loading timeline=50 frames=saving:10,saving_end:20\n"
                                    "  Element LoadingIcon\n");
    // Drops whatever the opening logged, so the first entry comes from the direct call below.
    xui::ClearLogs();
    MenuScene28PlayAnimation(guest(), ObjectOf(scene));
    ASSERT_FALSE(xui::TimelineLog().empty());
    // The frame names in the scene file resolve to numbers: "saving" is 10 and "saving_end" is 20,
    // and both appear in the play entry.
    EXPECT_EQ(xui::TimelineLog().front(), "play loading 10 10 20");
}

}  // namespace
