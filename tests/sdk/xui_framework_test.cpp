// The UI framework stand-in: scene files into element trees, title classes,
// messages, navigation, keystrokes, timelines and drawing.

#include "generated/default/sdk/xui/xui_framework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "generated/default/sdk/xui/xui_inspect.h"
#include "runtime/logging/damaged_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title::xui;

// Two spaces of indent make one level, so play and quit are children of panel. TestScene,
// TestButton and TestList are title classes whose messages the fixture records; the other classes
// here are the framework's own and leave nothing in Seen().
const char* kMenu =
    "# a menu with a nested panel\n"
    "TestScene menu rect=0,0,640,480 timeline=100 frames=intro:10,intro_end:40\n"
    "  Text title rect=10,10,200,30 text=\"Main menu\"\n"
    "  Element panel rect=0,100,640,300\n"
    "    TestButton play rect=20,20,100,40 fill=#FF102030 focusfill=#FFF0E0D0\n"
    "    Button quit rect=20,80,100,40 press=\"other.scn\"\n"
    "  TestList teams rect=300,100,200,200 items=\"Ravens\",\"Hawks\",\"Owls\"\n"
    "  RangeControl volume range=0,10,4\n";

class Xui : public test::XuiFixture {};

// A texture hook and a property setter that note what they were given.
std::vector<std::string> g_hook_calls;

// Stands in for the title's image loader. It checks that all seven words of the description arrive
// as zero, notes the locator with the result, and hands back 0xABC0, the value the tests later
// look for as the element's texture.
uint32_t TestTextureHook(Guest&, uint32_t, uint32_t locator, uint32_t description, uint32_t out) {
    bool zeroed = true;
    for (uint32_t i = 0; i < 7; ++i) zeroed = zeroed && Load32(description + 4 * i) == 0;
    // The locator is narrowed unit by unit below, which keeps the text intact as long as the paths
    // in these tests are plain ASCII.
    std::u16string text = tern::memory::ReadGuestWide(locator);
    g_hook_calls.push_back(std::string(text.begin(), text.end()) + (zeroed ? " zeroed" : " dirty"));
    Store32(out, 0xABC0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TestTextureHook);

// The value block holds the type in its first word and the address of the text in its second. A
// class without a create call has no object, so object is 0 and must be tested before the element
// handle at object + 4 is read.
uint32_t TestSetCue(Guest&, uint32_t object, uint32_t element, uint32_t value) {
    std::u16string text = tern::memory::ReadGuestWide(Load32(value + 4));
    g_hook_calls.push_back(
        "set " + std::to_string(Load32(value)) + " " + std::string(text.begin(), text.end()) +
        (object && Load32(object + 4) == element ? " on its object" : " without an object"));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TestSetCue);

TEST_F(Xui, NestedFileBuildsTheTreeInFileOrderAndTitleClassesLiveWithIt) {
    WriteGameFile("menu.scn", kMenu);
    // Starts at a nonzero value so that the check for 0 proves the open wrote its status.
    uint32_t status = 1;
    const uint32_t menu = OpenScene("menu.scn", 0x12345678, &status);
    ASSERT_EQ(status, 0u);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(DumpTree(menu),
              "TestScene menu\n  Text title\n  Element panel\n    TestButton play\n    Button quit\n"
              "  TestList teams\n  RangeControl volume\n");
    // Both handles are kept past the destruction of the scene, because the end of this test uses
    // them as stale handles.
    const uint32_t play = Element(menu, "play"), teams = Element(menu, "teams");

    // Create got each handle; children heard 19 before the root, whose word is the init word.
    EXPECT_EQ(Calls()[0], "create " + std::to_string(menu));
    // Three inits come from the three title class elements: play, teams and the root. Text,
    // Element, Button and RangeControl also exist in the tree but are not recorded.
    auto inits = std::count_if(Seen().begin(), Seen().end(), [](auto& m) { return m.id == kMsgInit; });
    EXPECT_EQ(inits, 3);
    ASSERT_EQ(Seen().back().id, kMsgInit);
    EXPECT_EQ(Seen().back().element, menu);
    EXPECT_EQ(Seen().back().words, std::vector<uint32_t>{0x12345678u});

    uint32_t object = Alloc(4);
    EXPECT_EQ(UiLookupObject(play, object), 0u);
    // The lookup writes the address of the title's object, and the word at offset 4 of that object
    // is the element it was created for. Hence the two loads.
    EXPECT_EQ(Load32(Load32(object) + 4), play) << "the object the create call made";
    EXPECT_EQ(GetElementState(teams).items, (std::vector<std::string>{"Ravens", "Hawks", "Owls"}));
    EXPECT_EQ(GetElementState(Element(menu, "title")).text, "Main menu");
    EXPECT_EQ(GetElementState(Element(menu, "volume")).value, 4);

    // A send clears handled; the answer comes back in the block.
    Answers()[kMsgSelectedItem] = 77;
    // The recording procedure now marks this message as handled and answers 77, so the list's
    // built-in answer must stay out of the way.
    Handles()[kMsgSelectedItem] = true;
    uint32_t message = Alloc(20), block = Alloc(8);
    UiInitMessage2007(message, block);
    // The word at offset 8 is the handled flag. It is set to a stale 1 here, so the 0 seen on
    // arrival shows that the send cleared it first.
    Store32(message + 8, 1);
    EXPECT_EQ(UiSendMessage(guest(), teams, message), 0u);
    EXPECT_EQ(Seen().back().handled_on_arrival, 0u);
    EXPECT_EQ(Load32(block), 77u);
    Handles()[kMsgSelectedItem] = false;
    // With no answer and no handling by the title, the same message falls through to the list
    // itself. The 77 left in the block has to be overwritten: selection 0, and 3 in the second
    // word, as many as the list has items.
    Answers().clear();
    EXPECT_EQ(UiSendMessage(guest(), teams, message), 0u);
    EXPECT_EQ(Load32(block), 0u) << "the list's own answer: its selection";
    EXPECT_EQ(Load32(block + 4), 3u);

    // Closing: 10 then destroy, children first.
    Calls().clear();
    // Destroying the root takes down all seven elements, as the count of 0 shows, but the list of
    // calls holds the title classes alone. The order is file order among the children, then the
    // root.
    EXPECT_EQ(UiDestroyObject(guest(), menu), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "message 10 " + std::to_string(play), "destroy " + std::to_string(play),
                           "message 10 " + std::to_string(teams), "destroy " + std::to_string(teams),
                           "message 10 " + std::to_string(menu), "destroy " + std::to_string(menu)}));
    EXPECT_EQ(ElementCount(), 0u);

    // A handle of a destroyed element is refused everywhere and calls nothing.
    Calls().clear();
    // The message block is still well formed here, so the refusal can come from the dead handle
    // alone.
    EXPECT_EQ(UiSendMessage(guest(), play, message), kUiInvalidArgument);
    EXPECT_EQ(UiLookupObject(play, object), kUiInvalidArgument);
    // The out word still held the object's address from the earlier lookup, so a failed lookup
    // must clear it or the caller would go on with a dead object.
    EXPECT_EQ(Load32(object), 0u);
    EXPECT_EQ(UiDestroyObject(guest(), menu), kUiInvalidArgument);
    EXPECT_EQ(UiSetText(play, GuestWideText(u"x")), kUiInvalidArgument);
    EXPECT_EQ(UiLookupHandle(play), 0u);
    EXPECT_TRUE(Calls().empty());

    // A new element in the freed slot does not answer to the old handle.
    const uint32_t again = OpenScene("menu.scn");
    EXPECT_NE(again, menu);
    EXPECT_EQ(UiLookupHandle(menu), 0u);
}

// A scene file is accepted whole or not at all. Each case must give a failing status, one log line
// with file name and line number, no elements and no call into title code, even when the bad line
// follows good ones.
TEST_F(Xui, BrokenFilesFailWithOneLineAndCreateNothing) {
    std::string deep = "Scene s\n";
    for (int d = 1; d <= 17; ++d)
        deep += std::string(size_t(2 * d), ' ') + "Element e" + std::to_string(d) + "\n";
    std::string many = "Scene s\n";
    for (int i = 0; i < 1024; ++i) many += "  Element e" + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string content;
        int line;
        // A case without a reason searches for an empty string, which is found in any line, so the
        // later check passes for it without a special branch.
        const char* reason = "";  // when given, the logged line names it
    };
    constexpr const char* kTab = "tab character (indent and separate with spaces)";
    // Line numbers count from 1. The name, text and line length cases each push one length far
    // enough to fail on its own, and the two UTF-8 cases use a lead byte without a continuation
    // byte and a two-byte form of a one-byte character.
    const Case cases[] = {
        {"cut line", "TestScene s\n  TestButton b rect=1,2,\n", 2},
        {"cut element line", "TestScene s\n  TestButton\n", 2},
        {"unknown class", "TestScene s\n  Element a\n  Widget w\n", 3},
        {"unknown key", "TestScene s colour=#FF000000\n", 1},
        {"open quote", "TestScene s\n  Text t text=\"never closed\n", 2},
        {"bad escape", "TestScene s text=\"a\\q\"\n", 1},
        {"depth", deep, 18},
        {"line length", "TestScene s text=\"" + std::string(1100, 'x') + "\"\n", 1},
        {"name length", "TestScene " + std::string(65, 'n') + "\n", 1},
        {"text length", "TestScene s text=\"" + std::string(600, 'x') + "\"\n", 1},
        {"element count", many, 1025},
        {"bad UTF-8", "TestScene s\n  Text t text=\"\xC3\x28\"\n", 2},
        {"overlong UTF-8", "TestScene s text=\"\xC0\xAF\"\n", 1},
        {"second root", "TestScene a\nTestScene b\n", 2, "a second root element"},
        {"root not a scene", "Button b\n", 1},
        {"tab", "TestScene s\n\tText t\n", 2, kTab},
        {"tab after spaces", "TestScene s\n  Element e\n  \tText t\n", 3, kTab},
        {"tab in a line", "TestScene s\n  Text\tt\n", 2, kTab},
        {"odd indent", "TestScene s\n   Text t\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGameFile("broken.scn", c.content);
        // The fixture keeps its records across the loop, so they are emptied before each open;
        // otherwise calls from an earlier case would fail the check for this one.
        Calls().clear();
        // Each case is a new file under the same name: a run names a file once.
        tern::ForgetNamedDamagedFilesForTesting();
        test::LogCapture log;
        // Starts as success, so the sign check below fails if the open leaves the status
        // untouched.
        uint32_t status = 0;
        EXPECT_EQ(OpenScene("broken.scn", 0, &status), 0u);
        // Status codes are 32-bit values whose top bit marks failure, so a failing one is negative
        // when read as signed.
        EXPECT_TRUE(int32_t(status) < 0);
        auto lines = log.Texts("xui");
        // This one is an assertion because the lines after it index into the list; an empty log
        // would otherwise be read out of bounds.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("broken.scn:" + std::to_string(c.line) + ":"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(ElementCount(), 0u);
        EXPECT_TRUE(Calls().empty());
    }
    test::LogCapture log;
    uint32_t status = 0;
    EXPECT_EQ(OpenScene("missing.scn", 0, &status), 0u);
    // A file that is not there gets its own status, unlike the broken ones above, which are
    // checked for failure in general. It also logs one line.
    EXPECT_EQ(status, kUiFileNotFound);
    EXPECT_EQ(log.Texts("xui").size(), 1u);
    EXPECT_EQ(OpenScene("..\\..\\etc\\passwd", 0, &status), 0u) << "only the data roots are reachable";
}

// One record is filled, registered, changed and registered again. The first attempt fails because
// the fixture has already registered TestScene, the second because its base is unknown, and the
// third works because the base may itself be a title class.
TEST_F(Xui, RegistrationRefusesDuplicatesAndUnregistersByName) {
    auto record = New<UiClassRecord>();
    record->class_name = GuestWideText(u"TestScene");
    record->base_name = GuestWideText(u"Scene");
    EXPECT_EQ(UiRegisterClass(record.address(), 0), kUiAlreadyExists);
    record->class_name = GuestWideText(u"Other");
    record->base_name = GuestWideText(u"NoSuchBase");
    EXPECT_EQ(UiRegisterClass(record.address(), 0), kUiInvalidArgument);
    record->base_name = GuestWideText(u"TestButton");
    EXPECT_EQ(UiRegisterClass(record.address(), 0), 0u) << "a title class may extend another";
    EXPECT_EQ(UiUnregisterClass(GuestWideText(u"Other")), 0u);
    // The second removal of the same name is refused, which shows that the first one really took
    // the class away.
    EXPECT_EQ(UiUnregisterClass(GuestWideText(u"Other")), kUiInvalidArgument);
    // Refused registrations and the refused second removal leave no entry, so the log holds the
    // one success of each kind.
    EXPECT_EQ(RegistrationLog(),
              (std::vector<std::string>{"register Other : TestButton", "unregister Other"}));
}

// Follows one round trip from scene a to scene b and back, and checks it from four sides: the
// stack, what is shown, where the focus is, and which messages both scenes got and in what order.
TEST_F(Xui, NavigationForwardAndBackTellsBothScenes) {
    WriteGameFile("a.scn", "TestScene a\n  TestButton go rect=0,0,10,10\n");
    WriteGameFile("b.scn", "TestScene b\n  TestButton ok rect=0,0,10,10\n");
    const uint32_t layer = NewLayer();
    const uint32_t a = OpenScene("a.scn"), b = OpenScene("b.scn");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(UiNavigateFirst(guest(), layer, a, 0), 0u);
    ASSERT_EQ(UiSetInitialFocus(guest(), a, 0, 0), 0u);
    const uint32_t go = Element(a, "go"), ok = Element(b, "ok");
    EXPECT_EQ(FocusOf(0), go);
    // The records are emptied after the set-up, so the transitions of the first navigation to a do
    // not show up in the lists compared at the end.
    Seen().clear();
    Calls().clear();
    ClearLogs();

    EXPECT_EQ(UiNavigateForward(guest(), a, 0, b, 0), 0u);
    EXPECT_EQ(SceneStack(layer), (std::vector<uint32_t>{a, b}));
    // a stays on the stack below b but is hidden. Its element is kept alive, which is what allows
    // its focus to be restored later.
    EXPECT_FALSE(GetElementState(a).shown);
    ASSERT_EQ(UiSetInitialFocus(guest(), b, 0, 0), 0u);
    EXPECT_EQ(FocusOf(0), ok);

    // The back target of b is a, the scene it was opened from.
    uint32_t message = Alloc(20), block = Alloc(4);
    // The message is five words: its size in bytes, the id at 4, the handled flag at 8, the size
    // of the data block at 12 and the block's address at 16. The answer is written to the block,
    // here a single word.
    Store32(message, 20);
    Store32(message + 4, kMsgBackTarget);
    Store32(message + 12, 4);
    Store32(message + 16, block);
    EXPECT_EQ(UiSendMessage(guest(), b, message), 0u);
    EXPECT_EQ(Load32(block), a);

    // Going to a scene that is already lower in the stack is a step back: b leaves the stack and
    // is hidden at once, though the element itself lives on until its exit transition is over.
    EXPECT_EQ(UiNavigateToScene(guest(), b, a, 0), 0u);
    EXPECT_EQ(SceneStack(layer), (std::vector<uint32_t>{a}));
    EXPECT_TRUE(GetElementState(a).shown);
    EXPECT_FALSE(GetElementState(b).shown) << "the scene we came back from is hidden at once";
    EXPECT_EQ(FocusOf(0), go) << "the focus comes back to where it was";
    // It closes once its exit transition has run, counted from the timer run
    // after the one of the frame that began it.
    UiRunTimers(guest(), 1.0f);
    EXPECT_TRUE(GetElementState(b).exists) << "the frame that went back still sees it";
    // The run of 1.0 second before this one belongs to the frame that went back and does not
    // count, however long it is. From here on 0.1 second leaves b alive and 0.3 second in total
    // closes it, so the transition lasts somewhere between the two.
    UiRunTimers(guest(), 0.1f);
    EXPECT_TRUE(GetElementState(b).exists) << "its exit transition is still running";
    UiRunTimers(guest(), 0.2f);
    EXPECT_FALSE(GetElementState(b).exists) << "the scene we came back from is closed";

    std::vector<std::pair<uint32_t, uint32_t>> transitions_a, transitions_b;
    for (const auto& m : Seen()) {
        // Messages outside these three kinds, such as focus changes and the back target query,
        // would get in the way of comparing whole sequences.
        if (m.id != kMsgTransitionStart && m.id != kMsgTransitionEnd && m.id != kMsgDestroy) continue;
        if (m.element != a && m.element != b) continue;
        auto& into = m.element == a ? transitions_a : transitions_b;
        // The destroy message carries no words and is entered as 0, which gives the {10, 0} at the
        // end of b's list.
        into.emplace_back(m.id, m.words.empty() ? 0u : m.words[0]);
    }
    using P = std::pair<uint32_t, uint32_t>;
    // In these pairs 29 is the start and 30 the end of a transition, and the second number is its
    // kind: 2 when a is left going forward, 3 when it is returned to. On b's side, 1 is entering
    // going forward and 4 is leaving going back.
    EXPECT_EQ(transitions_a, (std::vector<P>{{29, 2}, {30, 2}, {29, 3}, {30, 3}}));
    EXPECT_EQ(transitions_b, (std::vector<P>{{29, 1}, {30, 1}, {29, 4}, {30, 4}, {10, 0}}));
    // Calls() keeps messages and destructions in one list in the order they happened, so the
    // positions of two entries can be compared to tell which came first.
    const auto returned = std::find(Calls().begin(), Calls().end(), "message 12 " + std::to_string(a));
    const auto destroyed = std::find(Calls().begin(), Calls().end(), "destroy " + std::to_string(b));
    // Both searches must have found something before the order check means anything, since a
    // missing entry is the end position.
    EXPECT_NE(returned, Calls().end()) << "a hears its focus returned";
    EXPECT_NE(destroyed, Calls().end());
    EXPECT_LT(returned, destroyed) << "before b's exit transition ends";
    EXPECT_EQ(NavigationLog(), (std::vector<std::string>{"forward a b user 0", "back b a user 0"}));

    EXPECT_EQ(UiNavigateForward(guest(), a, 0, b, 0), kUiInvalidArgument) << "b is gone";
    EXPECT_EQ(UiNavigateForward(guest(), a, 0, a, 7), kUiInvalidArgument);
    EXPECT_EQ(UiAttachScene(guest(), 0, 0xFF, 1), kUiInvalidArgument);
}

// B and Back that the title leaves alone cancel the scene: a press on its
// cancel button (the first shown, enabled element whose press goes back), or,
// without one, the scene's own way back when its root line says so.
TEST_F(Xui, BAndBackPressTheScenesCancelButtonOrGoBackFromAScene) {
    WriteGameFile("a.scn", "TestScene a\n  TestButton go rect=0,0,10,10\n");
    // The hidden button no comes first in the file and also goes back, so taking the first match
    // without looking at shown would pick the wrong one.
    WriteGameFile("ask.scn",
                  "TestScene ask\n  TestButton no rect=100,0,10,10 press=\"back\" shown=0\n"
                  "  TestButton cancel rect=50,0,10,10 press=\"back\"\n  TestButton yes rect=0,0,10,10\n");
    WriteGameFile("plain.scn", "TestScene plain\n  TestButton ok rect=0,0,10,10\n");
    WriteGameFile("leave.scn", "TestScene leave press=\"back\"\n  TestButton ok rect=0,0,10,10\n");
    const uint32_t layer = NewLayer();
    const uint32_t a = OpenScene("a.scn");
    ASSERT_EQ(UiNavigateFirst(guest(), layer, a, 0), 0u);
    ASSERT_EQ(UiSetInitialFocus(guest(), a, 0, 0), 0u);
    const uint32_t go = Element(a, "go");
    constexpr uint16_t kB = 0x5801, kBack = 0x5815;

    // Scene a has neither a cancel button nor a back press on its root line, so B is accepted
    // without an error and changes nothing.
    EXPECT_EQ(InjectKeystroke(guest(), 0, kB), 0u);
    EXPECT_EQ(FocusOf(0), go) << "the first scene has nowhere to go back to";

    const uint32_t ask = OpenScene("ask.scn");
    ASSERT_EQ(UiNavigateForward(guest(), a, 1, ask, 0), 0u);
    // The focus is put on yes, away from the cancel button, so a press on cancel can come only
    // from the B key and not from the focused element.
    ASSERT_EQ(UiSetFocus(guest(), Element(ask, "yes"), 0), 0u);
    Seen().clear();
    EXPECT_EQ(InjectKeystroke(guest(), 0, kB), 0u);
    // The first notification after the key is the press; its word 0 is the kind and its word 1 the
    // element that was pressed.
    auto press = std::find_if(Seen().begin(), Seen().end(), [](auto& m) { return m.id == kMsgNotify; });
    ASSERT_NE(press, Seen().end());
    EXPECT_EQ(press->words[1], Element(ask, "cancel"))
        << "the shown cancel button is pressed, not the hidden one";
    EXPECT_EQ(SceneStack(layer), (std::vector<uint32_t>{a})) << "its press went back";
    EXPECT_EQ(FocusOf(0), go);

    const uint32_t plain = OpenScene("plain.scn");
    ASSERT_EQ(UiNavigateForward(guest(), a, 0, plain, 0), 0u);
    ASSERT_EQ(UiSetInitialFocus(guest(), plain, 0, 0), 0u);
    EXPECT_EQ(InjectKeystroke(guest(), 0, kBack), 0u);
    EXPECT_EQ(SceneStack(layer), (std::vector<uint32_t>{a, plain})) << "no cancel, no way back: it stays";
    // While the title marks key-down messages as handled, the framework's own reaction to B must
    // not run. Scene leave would otherwise go back by its root line, as it does below once the
    // flag is off.
    Handles()[kMsgKeyDown] = true;
    const uint32_t leave = OpenScene("leave.scn");
    ASSERT_EQ(UiNavigateForward(guest(), plain, 0, leave, 0), 0u);
    ASSERT_EQ(UiSetInitialFocus(guest(), leave, 0, 0), 0u);
    EXPECT_EQ(InjectKeystroke(guest(), 0, kB), 0u);
    EXPECT_EQ(SceneStack(layer), (std::vector<uint32_t>{a, plain, leave})) << "the title handled B itself";
    Handles()[kMsgKeyDown] = false;
    EXPECT_EQ(InjectKeystroke(guest(), 0, kBack), 0u);
    EXPECT_EQ(SceneStack(layer), (std::vector<uint32_t>{a, plain})) << "the root's own way back";
    EXPECT_EQ(FocusOf(0), Element(plain, "ok"));
}

// Scene b holds nothing but a Text, which cannot take the focus, and no initial focus is set for
// it. User 0's focus therefore stays on go in the hidden scene a, and a key must then reach
// nobody: not even a key-down message is sent.
TEST_F(Xui, AFocusLeftOnAHiddenSceneTakesNoKeys) {
    WriteGameFile("a.scn", "TestScene a\n  TestButton go rect=0,0,10,10\n");
    WriteGameFile("b.scn", "TestScene b\n  Text words rect=0,0,10,10\n");
    const uint32_t layer = NewLayer();
    const uint32_t a = OpenScene("a.scn"), b = OpenScene("b.scn");
    ASSERT_EQ(UiNavigateFirst(guest(), layer, a, 0), 0u);
    ASSERT_EQ(UiSetInitialFocus(guest(), a, 0, 0), 0u);
    ASSERT_EQ(UiNavigateForward(guest(), a, 0, b, 0), 0u);
    ASSERT_EQ(FocusOf(0), Element(a, "go")) << "b has nothing to take the focus";
    Seen().clear();
    EXPECT_EQ(InjectKeystroke(guest(), 0, kKeyA), 0u);
    EXPECT_TRUE(Seen().empty()) << "the hidden button is not pressed";
}

// Two users have separate focuses in one scene. A key goes to the focus of the user who pressed
// it, climbs through the parents to the scene while it is unhandled, and then becomes a press that
// is announced along the same way.
TEST_F(Xui, KeysGoToTheUsersOwnFocusAndAPressReachesTheScene) {
    WriteGameFile("pad.scn",
                  "TestScene pad\n"
                  "  Element row rect=0,0,400,100\n"
                  "    TestButton left rect=0,0,100,50\n"
                  "    TestButton right rect=200,0,100,50\n"
                  "  Button below rect=0,200,100,50\n");
    const uint32_t layer = NewLayer();
    const uint32_t pad = OpenScene("pad.scn");
    // User 0xFF stands for all users, so the scene is not tied to one of them and both users can
    // be given a focus in it.
    ASSERT_EQ(UiNavigateFirst(guest(), layer, pad, 0xFF), 0u);
    const uint32_t left = Element(pad, "left"), right = Element(pad, "right"), below = Element(pad, "below");
    ASSERT_EQ(UiSetFocus(guest(), left, 0), 0u);
    ASSERT_EQ(UiSetFocus(guest(), right, 1), 0u);
    EXPECT_EQ(UiSetFocus(guest(), right, 9), kUiInvalidArgument);
    Seen().clear();

    EXPECT_EQ(InjectKeystroke(guest(), 1, kKeyA), 0u);
    EXPECT_EQ(IdsOf(left), std::vector<uint32_t>{}) << "user 0's focus hears nothing";
    // The button gets the key down and then the notification of its own press. The row between
    // button and scene is a plain Element and leaves no record.
    ASSERT_EQ(IdsOf(right), (std::vector<uint32_t>{kMsgKeyDown, kMsgNotify}));
    EXPECT_EQ(Seen()[0].words[0], kKeyA);
    // User number 1 sits in byte 12, the first byte of the fourth word. Guest words are
    // big-endian, so that byte is the top one and is reached by shifting 24 bits down.
    EXPECT_EQ(Seen()[0].words[3] >> 24, 1u) << "byte 12 is the user";
    const auto& press = Seen().back();
    EXPECT_EQ(press.element, pad);
    EXPECT_EQ(press.id, kMsgNotify);
    EXPECT_EQ(press.words[0], kNotifyPress);
    EXPECT_EQ(press.words[1], right);
    EXPECT_EQ(IdsOf(pad), (std::vector<uint32_t>{kMsgKeyDown, kMsgNotify}));

    // A handled key goes no further.
    Seen().clear();
    Handles()[kMsgKeyDown] = true;
    InjectKeystroke(guest(), 1, kKeyA);
    // A single entry means that the button saw the key, while the scene saw neither the key nor a
    // press.
    EXPECT_EQ(Seen().size(), 1u);
    Handles()[kMsgKeyDown] = false;

    // Directions move a user's focus to the neighbour that way.
    Seen().clear();
    InjectKeystroke(guest(), 0, 0x5813);  // right
    EXPECT_EQ(FocusOf(0), right);
    // Two users may stand on the same element. User 0 arriving at right leaves user 1's focus
    // there as it was.
    EXPECT_EQ(FocusOf(1), right);
    auto moved = std::find_if(Seen().begin(), Seen().end(), [](auto& m) { return m.id == kMsgNotify; });
    ASSERT_NE(moved, Seen().end());
    EXPECT_EQ(moved->words[0], kNotifyFocusMoved);
    InjectKeystroke(guest(), 0, 0x5811);  // down
    EXPECT_EQ(FocusOf(0), below);
    InjectKeystroke(guest(), 0, 0x5811);
    EXPECT_EQ(FocusOf(0), below) << "nothing further down";

    // A key of a user without focus, or of no user, changes nothing.
    EXPECT_EQ(InjectKeystroke(guest(), 2, kKeyA), 0u);
    EXPECT_EQ(InjectKeystroke(guest(), 4, kKeyA), kUiInvalidArgument);
}

// Left and right move a focused value control by its step, up to its range's
// ends, and tell the scene each change; up and down still move the focus.
TEST_F(Xui, LeftAndRightMoveAValueControlByItsStepWithinItsRange) {
    // The four numbers of a range are minimum, maximum, value and step. Music starts at 80 with a
    // step of 10; plain names just its ends, which leaves value and step to their defaults.
    WriteGameFile("levels.scn",
                  "TestScene levels\n"
                  "  RangeControl music rect=0,0,100,20 range=0,100,80,10\n"
                  "  RangeControl plain rect=0,50,100,20 range=-5,5\n"
                  "  Button done rect=0,100,100,20\n");
    const uint32_t layer = NewLayer();
    const uint32_t scene = OpenScene("levels.scn");
    ASSERT_EQ(UiNavigateFirst(guest(), layer, scene, 0xFF), 0u);
    const uint32_t music = Element(scene, "music"), plain = Element(scene, "plain");
    ASSERT_EQ(UiSetFocus(guest(), music, 0), 0u);
    // Reads the value through the call a title would use. The load is cast to signed because a
    // range can go below zero, as plain does.
    const auto value_of = [&](uint32_t control) {
        const uint32_t out = Alloc(4);
        EXPECT_EQ(UiGetElementValue(control, out), 0u);
        return int32_t(Load32(out));
    };
    const auto changes = [&] {
        return std::count_if(Seen().begin(), Seen().end(),
                             [](auto& m) { return m.id == kMsgNotify && m.words[0] == kNotifyValueChanged; });
    };
    constexpr uint32_t kLeft = 0x5812, kRight = 0x5813, kStickRight = 0x5822, kDown = 0x5811;
    struct Step {
        uint32_t key;
        int32_t value;
        bool told;
    };
    // The steps build on each other: 80 goes to 90, then to 100 with the stick, stays at 100
    // because that is the maximum, and goes back to 90. The step that changes nothing must send no
    // notification.
    for (const Step& step : {Step{kRight, 90, true}, Step{kStickRight, 100, true}, Step{kRight, 100, false},
                             Step{kLeft, 90, true}}) {
        Seen().clear();
        EXPECT_EQ(InjectKeystroke(guest(), 0, step.key), 0u);
        EXPECT_EQ(value_of(music), step.value) << std::hex << step.key;
        EXPECT_EQ(changes(), step.told ? 1 : 0) << "the scene hears each change";
        EXPECT_EQ(FocusOf(0), music) << "the focus stays on the control";
    }
    // A change the title handles as a key is not made again by the framework.
    Handles()[kMsgKeyDown] = true;
    InjectKeystroke(guest(), 0, kRight);
    EXPECT_EQ(value_of(music), 90);
    Handles()[kMsgKeyDown] = false;

    InjectKeystroke(guest(), 0, kDown);
    // Down still moves the focus although a value control has it; this also sets up plain for the
    // checks that follow.
    ASSERT_EQ(FocusOf(0), plain);
    // Already at -5, the minimum, so Left has nothing to do; the Right after it goes up by 1 to
    // -4.
    InjectKeystroke(guest(), 0, kLeft);
    EXPECT_EQ(value_of(plain), -5) << "a range without a value starts at its minimum";
    InjectKeystroke(guest(), 0, kRight);
    EXPECT_EQ(value_of(plain), -4) << "a step of 1 by default";
}

// A list showing one row at a time is a box: Left and Right change its value
// (the scene hears of the new selection and of the focus on the new row), Up
// and Down move on to the next box. A list showing several rows moves its
// selection with Up and Down.
TEST_F(Xui, ABoxChangesItsValueWithLeftAndRightAndAListItsRowWithUpAndDown) {
    // Lists side and length hold one ListRow each and so act as boxes, while games shows two of
    // its three items at once. That difference decides which pair of keys changes the selection
    // and which pair moves on.
    WriteGameFile("boxes.scn",
                  "TestScene boxes\n"
                  "  TestList side rect=0,0,100,20 items=\"Home\",\"Away\"\n"
                  "    ListRow sideRow rect=0,0,100,20\n"
                  "  TestList length rect=0,50,100,20 items=\"Short\",\"Normal\",\"Long\"\n"
                  "    ListRow lengthRow rect=0,0,100,20\n"
                  "  TestList games rect=0,100,100,60 items=\"a\",\"b\",\"c\"\n"
                  "    ListRow g0 rect=0,0,100,20\n"
                  "    ListRow g1 rect=0,20,100,20\n"
                  "  Button done rect=200,100,100,20\n");
    const uint32_t layer = NewLayer();
    const uint32_t scene = OpenScene("boxes.scn");
    ASSERT_EQ(UiNavigateFirst(guest(), layer, scene, 0xFF), 0u);
    const uint32_t side = Element(scene, "side"), length = Element(scene, "length"),
                   games = Element(scene, "games");
    ASSERT_EQ(UiSetFocus(guest(), side, 0), 0u);
    constexpr uint32_t kUp = 0x5810, kDown = 0x5811, kLeft = 0x5812, kRight = 0x5813, kStickLeft = 0x5823;
    // What the scene heard (each notification reaches the list first, then its scene).
    const auto codes = [&] {
        std::vector<uint32_t> out;
        for (const auto& m : Seen())
            if (m.id == kMsgNotify && m.element == scene) out.push_back(m.words[0]);
        return out;
    };
    // The focus, the three selections and the notifications are the state expected after the key,
    // not before it. Every step starts from where the last one ended, so inserting or moving a
    // step changes what the later ones must expect.
    struct Step {
        uint32_t key;
        uint32_t focus;
        int32_t side, length, games;
        std::vector<uint32_t> told;
    };
    // In games, the first Down arrives on row 0 and only moves the focus; the second goes to row
    // 1. Going up again, the first Up returns to row 0 and the next one leaves for length. The
    // focus column names the list throughout, although moving between rows is also told as a moved
    // focus.
    const std::vector<Step> steps = {
        {kRight, side, 1, 0, 0, {kNotifySelectionChanged, kNotifyFocusMoved}},
        {kRight, side, 1, 0, 0, {}},  // the last value: nothing changes
        {kStickLeft, side, 0, 0, 0, {kNotifySelectionChanged, kNotifyFocusMoved}},
        {kDown, length, 0, 0, 0, {kNotifyFocusMoved}},  // on to the next box, its value kept
        {kRight, length, 0, 1, 0, {kNotifySelectionChanged, kNotifyFocusMoved}},
        {kLeft, length, 0, 0, 0, {kNotifySelectionChanged, kNotifyFocusMoved}},
        {kLeft, length, 0, 0, 0, {}},
        {kDown, games, 0, 0, 0, {kNotifyFocusMoved}},
        {kDown, games, 0, 0, 1, {kNotifySelectionChanged, kNotifyFocusMoved}},
        {kRight, Element(scene, "done"), 0, 0, 1, {kNotifyFocusMoved}},  // a list's Right moves on
        {kLeft, games, 0, 0, 1, {kNotifyFocusMoved}},
        {kUp, games, 0, 0, 0, {kNotifySelectionChanged, kNotifyFocusMoved}},
        {kUp, length, 0, 0, 0, {kNotifyFocusMoved}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // Emptied for each step, so the codes compared below belong to this key alone.
        Seen().clear();
        EXPECT_EQ(InjectKeystroke(guest(), 0, step.key), 0u);
        EXPECT_EQ(FocusOf(0), step.focus) << "step " << i;
        EXPECT_EQ(UiGetCurrentSelection(side, 0), step.side) << "step " << i;
        EXPECT_EQ(UiGetCurrentSelection(length, 0), step.length) << "step " << i;
        EXPECT_EQ(UiGetCurrentSelection(games, 0), step.games) << "step " << i;
        EXPECT_EQ(codes(), step.told) << "step " << i;
    }
}

// A on an item of a grid presses the grid that holds it (as a row presses its
// list); an item standing alone in its scene presses nothing.
TEST_F(Xui, AOnAGridItemPressesItsGrid) {
    // The holder choose is a plain Element; it acts as a grid because its children are grid items.
    // Item alone has the scene itself as parent and therefore no grid to press.
    WriteGameFile("grid.scn",
                  "TestScene grid\n"
                  "  Element choose rect=0,0,400,100\n"
                  "    GridItem one rect=0,0,100,50\n"
                  "    GridItem two rect=200,0,100,50\n"
                  "  GridItem alone rect=0,200,100,50\n");
    const uint32_t layer = NewLayer();
    const uint32_t scene = OpenScene("grid.scn");
    ASSERT_EQ(UiNavigateFirst(guest(), layer, scene, 0xFF), 0u);
    const uint32_t grid = Element(scene, "choose");
    ASSERT_EQ(UiSetFocus(guest(), Element(scene, "two"), 0), 0u);
    Seen().clear();
    EXPECT_EQ(InjectKeystroke(guest(), 0, kKeyA), 0u);
    ASSERT_EQ(IdsOf(scene), (std::vector<uint32_t>{kMsgKeyDown, kMsgNotify}));
    EXPECT_EQ(Seen().back().words[0], kNotifyPress);
    // The focus is on item two, but the pressed element named in word 1 is its parent.
    EXPECT_EQ(Seen().back().words[1], grid) << "the grid is pressed";
    EXPECT_EQ(FocusOf(0), Element(scene, "two")) << "the cursor stays on the item";

    ASSERT_EQ(UiSetFocus(guest(), Element(scene, "alone"), 0), 0u);
    Seen().clear();
    InjectKeystroke(guest(), 0, kKeyA);
    // The key down still climbs to the scene, but no notification follows it.
    EXPECT_EQ(IdsOf(scene), std::vector<uint32_t>{kMsgKeyDown});
}

// When nobody handles the press on go, the framework opens the file named in its press key,
// navigates to it and sets the focus there. The test makes no call of its own for any of these
// steps.
TEST_F(Xui, AnUnhandledPressOpensThePressTarget) {
    WriteGameFile("a.scn", "TestScene a\n  Button go press=\"b.scn\"\n");
    WriteGameFile("b.scn", "TestScene b\n  TestButton ok\n");
    const uint32_t layer = NewLayer();
    const uint32_t a = OpenScene("a.scn");
    UiNavigateFirst(guest(), layer, a, 0);
    UiSetInitialFocus(guest(), a, 0, 0);
    InjectKeystroke(guest(), 0, kKeyA);
    auto stack = SceneStack(layer);
    // Asserted, because the next line reads the second entry of the stack.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(GetElementState(stack[1]).identifier, "b");
    EXPECT_EQ(GetElementState(FocusOf(0)).identifier, "ok");
    Handles()[kMsgNotify] = true;
    InjectKeystroke(guest(), 0, kKeyA);
    EXPECT_EQ(SceneStack(layer).size(), 2u) << "ok is a TestButton whose press the scene handles";
}

// The value "back" in a press key is no file name but a step back in the stack. The question scene
// is used twice: above the menu, where the step works, and alone in a layer, where there is
// nothing to return to.
TEST_F(Xui, AnUnhandledBackPressReturnsToTheSceneBelowWithItsFocus) {
    WriteGameFile("menu.scn", "TestScene menu\n  Button ask press=\"question.scn\"\n");
    WriteGameFile(
        "question.scn",
        "TestScene question\n  Button yes rect=0,0,40,20\n  Button no rect=60,0,40,20 press=\"back\"\n");
    const uint32_t layer = NewLayer();
    const uint32_t menu = OpenScene("menu.scn");
    UiNavigateFirst(guest(), layer, menu, 0);
    UiSetInitialFocus(guest(), menu, 0, 0);
    InjectKeystroke(guest(), 0, kKeyA);
    ASSERT_EQ(SceneStack(layer).size(), 2u);
    // The focus starts on yes at x 0 and moves to no at x 60, which lies to its right.
    InjectKeystroke(guest(), 0, 0x5813);  // right, onto "no"
    ASSERT_EQ(GetElementState(FocusOf(0)).identifier, "no");
    InjectKeystroke(guest(), 0, kKeyA);
    ASSERT_EQ(SceneStack(layer), std::vector<uint32_t>{menu});
    EXPECT_EQ(GetElementState(FocusOf(0)).identifier, "ask");

    // With nothing below, a back press stays where it is.
    const uint32_t lone_layer = NewLayer();
    const uint32_t lone = OpenScene("question.scn");
    // The second half uses user 1 and a layer of its own, so the stack and the focus of the first
    // half play no part in it.
    UiNavigateFirst(guest(), lone_layer, lone, 1);
    UiSetInitialFocus(guest(), lone, 1, 0);
    InjectKeystroke(guest(), 1, 0x5813);
    InjectKeystroke(guest(), 1, kKeyA);
    EXPECT_EQ(SceneStack(lone_layer), std::vector<uint32_t>{lone});
}

// A scene that takes the focus before it is navigated to (while it is set up)
// leaves the scene below remembering where the focus was; going back gives
// that element the focus again, even after the scene below gave the focus to
// its own element as it came back.
TEST_F(Xui, GoingBackReturnsTheFocusAScenesSetUpTookAway) {
    WriteGameFile("menu.scn",
                  "TestScene menu\n  Button first rect=0,0,40,20\n  Button second rect=0,40,40,20\n");
    WriteGameFile("next.scn", "TestScene next\n  Button item rect=0,0,40,20\n");
    const uint32_t layer = NewLayer();
    const uint32_t menu = OpenScene("menu.scn");
    UiNavigateFirst(guest(), layer, menu, 0);
    ASSERT_EQ(UiSetFocus(guest(), Element(menu, "second"), 0), 0u);
    const uint32_t next = OpenScene("next.scn");
    // This takes the focus away from second while menu is still the current scene. Looking up the
    // focus at the time of the navigation would find item, so the scene below has to remember
    // second from this moment on.
    ASSERT_EQ(UiSetFocus(guest(), Element(next, "item"), 0), 0u);
    ASSERT_EQ(UiNavigateForward(guest(), menu, 0, next, 0xFE), 0u);
    ASSERT_EQ(UiSetFocus(guest(), menu, 0xFF), 0u) << "the scene takes every user's focus as it comes back";
    ASSERT_EQ(UiNavigateToScene(guest(), next, menu, 0), 0u);
    // The focus set on the menu itself just before must not win over the remembered element; the
    // result has to be second, not first or the scene.
    EXPECT_EQ(GetElementState(FocusOf(0)).identifier, "second");
}

// Plays the stretch between two named frames and follows it by running the timers. Timelines
// advance 60 frames in a second, so the run from 10 to 40 takes half a second, and the end message
// must come once, exactly when frame 40 is reached.
TEST_F(Xui, ATimelineFromANamedFrameSendsFifteenOnceAtItsEnd) {
    WriteGameFile("t.scn", "TestScene t timeline=100 frames=intro:10,intro_end:40\n");
    const uint32_t t = OpenScene("t.scn");
    uint32_t table_out = Alloc(4);
    ASSERT_EQ(UiGetTimelineFrames(t, table_out), 0u);
    const uint32_t table = Load32(table_out);
    const uint32_t intro = UiFindNamedFrame(table, GuestWideText(u"intro"));
    const uint32_t end = UiFindNamedFrame(table, GuestWideText(u"intro_end"));
    // Both must be found before they are used as addresses; the search answers 0 for a name that
    // is not in the table.
    ASSERT_TRUE(intro && end);
    EXPECT_EQ(UiFindNamedFrame(table, GuestWideText(u"outro")), 0u);
    // The word at offset 4 of a named frame's entry is its frame number.
    const int32_t start = int32_t(Load32(intro + 4)), stop = int32_t(Load32(end + 4));
    EXPECT_EQ(start, 10);
    EXPECT_EQ(stop, 40);
    ASSERT_EQ(UiPlayTimeline(t, start, start, stop, 0, 0), 0u);
    Seen().clear();
    UiRunTimers(guest(), 0.25f);  // 15 frames
    EXPECT_TRUE(IdsOf(t).empty());
    // 0.25 second is 15 frames, so the play that began at 10 stands at 25. The same time again
    // brings it to 40, the stop frame.
    EXPECT_EQ(GetElementState(t).timeline_frame, 25);
    UiRunTimers(guest(), 0.25f);
    ASSERT_EQ(IdsOf(t), std::vector<uint32_t>{kMsgTimelineEnd});
    EXPECT_EQ(Seen()[0].words[0], t);
    UiRunTimers(guest(), 1.0f);
    EXPECT_EQ(IdsOf(t).size(), 1u) << "once";
    EXPECT_EQ(TimelineLog(), (std::vector<std::string>{"play t 10 10 40", "end t"}));

    // A looping play never ends.
    UiPlayTimeline(t, 0, 0, 9, 1, 0);
    // Ten seconds are 600 frames over a stretch from 0 to 9, so the play has wrapped many times.
    // The count of messages stays at the one from the first play, and the frame stays within the
    // stretch.
    UiRunTimers(guest(), 10.0f);
    EXPECT_EQ(IdsOf(t).size(), 1u);
    EXPECT_TRUE(GetElementState(t).timeline_playing);
    EXPECT_LE(GetElementState(t).timeline_frame, 9);
}

// Loading a scene calls back into the title in two ways: the texture hook for an image, and the
// set handler for a property that a title class has declared. Both write to g_hook_calls, so their
// order can be checked as well.
TEST_F(Xui, PropertiesAndImagesGoThroughTheTitlesCallbacks) {
    g_hook_calls.clear();
    ASSERT_EQ(UiRenderInit(0, title::GuestAddressOf<&TestTextureHook>(), 0), 0u);
    auto property = New<UiPropertyDef>();
    property->name = GuestWideText(u"cue");
    property->type = kPropertyString;
    // The record gets no create call, so elements of this class have no title object and the
    // handler is given 0 in its place.
    property->set_handler = title::GuestAddressOf<&TestSetCue>();
    auto record = New<UiClassRecord>();
    record->class_name = GuestWideText(u"CueElement");
    record->base_name = GuestWideText(u"TestButton");
    record->properties = property.address();
    record->property_count = 1;
    ASSERT_EQ(UiRegisterClass(record.address(), 0), 0u);
    WriteGameFile("p.scn",
                  "TestScene p\n"
                  "  Image logo image=\"art/logo.png\"\n"
                  "  CueElement c cue=\"buzzer\"\n");
    const uint32_t p = OpenScene("p.scn");
    ASSERT_NE(p, 0u);
    EXPECT_EQ(GetElementState(Element(p, "logo")).texture, 0xABC0u);
    ASSERT_EQ(g_hook_calls.size(), 2u);
    EXPECT_EQ(g_hook_calls[0], "file://media/art/logo.png zeroed") << "file order";
    EXPECT_EQ(g_hook_calls[1], "set 5 buzzer without an object") << "a class without create has none";

    uint32_t id = Alloc(4);
    const uint32_t c = Element(p, "c");
    EXPECT_EQ(UiGetPropertyId(c, GuestWideText(u"cue"), id), 0u);
    // The id is the property's place in the class's table, 0 for the single entry cue. That is why
    // setting id 1 is refused below.
    EXPECT_EQ(Load32(id), 0u);
    EXPECT_EQ(UiGetPropertyId(c, GuestWideText(u"other"), id), kUiFail);
    uint32_t value = Alloc(8);
    // The same layout the handler reads: type first, then the address of the text. The type
    // arrives there as 5, as in the call made while the file was loaded.
    Store32(value, kPropertyString);
    Store32(value + 4, GuestWideText(u"horn"));
    EXPECT_EQ(UiSetProperty(guest(), c, 0, 0, value), 0u);
    EXPECT_EQ(g_hook_calls.back(), "set 5 horn without an object");
    EXPECT_EQ(UiSetProperty(guest(), c, 1, 0, value), kUiInvalidArgument);

    // CueElement knows cue and the keys of its base, and volume is neither. Unknown keys fail the
    // whole file, as in the broken file cases.
    WriteGameFile("q.scn", "TestScene q\n  CueElement c volume=\"3\"\n");
    uint32_t status = 0;
    EXPECT_EQ(OpenScene("q.scn", 0, &status), 0u) << "a key that is no property is an error";
}

// A picture element shows the picture its text names in its folder. A new
// text loads on the next timer run, where title code may run, in place of the
// picture shown; an empty text shows none; an image without a folder keeps
// its text as a name only.
TEST_F(Xui, APictureElementLoadsThePictureItsTextNames) {
    g_hook_calls.clear();
    ASSERT_EQ(UiRenderInit(0, title::GuestAddressOf<&TestTextureHook>(), 0), 0u);
    WriteGameFile("r.scn",
                  "TestScene r\n"
                  "  Image face folder=\"media/players\"\n"
                  "  Image plain\n");
    const uint32_t r = OpenScene("r.scn");
    ASSERT_NE(r, 0u);
    const uint32_t face = Element(r, "face"), plain = Element(r, "plain");
    EXPECT_TRUE(g_hook_calls.empty()) << "no picture at rest";

    EXPECT_EQ(UiSetText(face, GuestWideText(u"Carl_Grant.png")), 0u);
    EXPECT_EQ(UiSetText(plain, GuestWideText(u"Carl_Grant.png")), 0u);
    EXPECT_TRUE(g_hook_calls.empty()) << "not from inside the text's setter";
    // No time has to pass; the run itself is what triggers the loading.
    UiRunTimers(guest(), 0.0f);
    EXPECT_EQ(g_hook_calls, std::vector<std::string>{"file://media/media/players/Carl_Grant.png zeroed"});
    EXPECT_EQ(GetElementState(face).texture, 0xABC0u);
    EXPECT_EQ(GetElementState(plain).texture, 0u);

    EXPECT_EQ(UiSetText(face, GuestWideText(u"Carl_Grant.png")), 0u);
    UiRunTimers(guest(), 0.0f);
    // The count stays at one: setting the same name again is not taken as a change.
    EXPECT_EQ(g_hook_calls.size(), 1u) << "the same name loads nothing again";

    EXPECT_EQ(UiSetText(face, GuestWideText(u"")), 0u);
    UiRunTimers(guest(), 0.0f);
    EXPECT_EQ(g_hook_calls.size(), 1u);
    // Clearing the name drops the texture without asking the hook, as the unchanged count above
    // shows.
    EXPECT_EQ(GetElementState(face).texture, 0u) << "an empty name shows no picture";
}

// A create call that makes no object and reports failure. The top bit of the returned status marks
// the error, and the test expects exactly this value as the status of the open.
uint32_t FailingCreate(Guest&, uint32_t, uint32_t out) {
    Store32(out, 0);
    return 0x8007000E;
}
TITLE_FUNCTION_SYNTHETIC(FailingCreate);

// When one element cannot be created, those already made are taken down again. The failing element
// stands between a and b, so the test sees both an element that needs cleaning up and one that
// must not be created any more.
TEST_F(Xui, AFailedCreateTakesTheWholeSceneBack) {
    auto record = New<UiClassRecord>();
    record->class_name = GuestWideText(u"Failing");
    record->base_name = GuestWideText(u"Button");
    record->create = title::GuestAddressOf<&FailingCreate>();
    ASSERT_EQ(UiRegisterClass(record.address(), 0), 0u);
    WriteGameFile("f.scn", "TestScene s\n  TestButton a\n  Failing f\n  TestButton b\n");
    Calls().clear();
    uint32_t status = 0;
    EXPECT_EQ(OpenScene("f.scn", 0, &status), 0u);
    EXPECT_EQ(status, 0x8007000Eu);
    EXPECT_EQ(ElementCount(), 0u);
    // The six entries are the creation of the scene and of a, then a message 10 and a destroy for
    // a, and the same two for the scene. The failed element adds nothing of its own.
    ASSERT_EQ(Calls().size(), 6u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the handle, which is not known here, out of it.
    EXPECT_EQ(Calls()[2].rfind("message 10 ", 0), 0u) << "a goes first, then the scene; b was never made";
    EXPECT_EQ(Calls()[3].rfind("destroy ", 0), 0u);
    EXPECT_EQ(Calls()[5].rfind("destroy ", 0), 0u);
}

// A procedure that asks the framework from another thread while it runs: it
// only gets an answer when the framework holds no lock of its own meanwhile.
std::atomic<int> g_answers_from_other_thread{0};

// If a framework lock were held during this call, the lookup in the second thread would wait for
// it. The wait here ends after 20 seconds, so the test would then fail on the count and not hang.
uint32_t AskFromAnotherThread(Guest&, uint32_t element, uint32_t, uint32_t) {
    // Shared ownership is needed because the thread is detached: after a timeout this function
    // returns while the thread may still be waiting, and it must be able to set the flag later.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([element, done] {
        // Counted before the flag is set, so a caller that saw the flag also sees the count. The
        // handle must still be valid during the destroy message too, or the second count would be
        // missing.
        if (UiLookupHandle(element) == element) ++g_answers_from_other_thread;
        *done = true;
    }).detach();
    test::WaitUntil([&] { return done->load(); }, std::chrono::seconds(20));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(AskFromAnotherThread);

TEST_F(Xui, NoFrameworkLockIsHeldWhileTitleCodeRuns) {
    auto record = New<UiClassRecord>();
    record->class_name = GuestWideText(u"Asking");
    // The class extends Scene so that it can stand as the root of a file; a root of another kind
    // is refused.
    record->base_name = GuestWideText(u"Scene");
    record->procedure = title::GuestAddressOf<&AskFromAnotherThread>();
    ASSERT_EQ(UiRegisterClass(record.address(), 0), 0u);
    WriteGameFile("ask.scn", "Asking ask\n");
    // The counter is global and must start from 0, since the two checks expect exact totals: one
    // message when the scene is set up and one more when it is destroyed.
    g_answers_from_other_thread = 0;
    const uint32_t ask = OpenScene("ask.scn");
    ASSERT_NE(ask, 0u);
    EXPECT_EQ(g_answers_from_other_thread.load(), 1) << "message 19";
    UiDestroyObject(guest(), ask);
    EXPECT_EQ(g_answers_from_other_thread.load(), 2) << "message 10";
}

// The init call fills in the whole message, including its id and the value 1 in the block. The
// dispatch then has the layer take over the value and set the handled flag at offset 8.
TEST_F(Xui, LayersTakeTheirValueMessage) {
    const uint32_t layer = NewLayer();
    uint32_t message = Alloc(20), block = Alloc(4);
    UiInitValueMessage(message, block, 1);
    EXPECT_EQ(Load32(message + 4), kMsgLayerValue);
    EXPECT_EQ(UiDispatchMessage(guest(), layer, message), 0u);
    EXPECT_EQ(LayerValue(layer), 1u);
    EXPECT_EQ(Load32(message + 8), 1u) << "handled";
}

TEST_F(Xui, ListsAnswerTheirQueries) {
    // Three items on two rows, so one item is always out of view and the list has to scroll.
    WriteGameFile("l.scn", "TestScene s\n  List l items=\"a\",\"b\",\"c\"\n    ListRow r0\n    ListRow r1\n");
    const uint32_t s = OpenScene("l.scn");
    const uint32_t l = Element(s, "l");
    // Sends one message to the list and returns the block as it stands afterwards, with the status
    // added behind it. An index below the number of words sent reads an answer, and the index
    // equal to that number reads the status.
    auto send = [&](uint32_t id, std::vector<uint32_t> words) {
        uint32_t message = Alloc(20), block = Alloc(uint32_t(4 * words.size()));
        Store32(message, 20);
        Store32(message + 4, id);
        Store32(message + 12, uint32_t(4 * words.size()));
        Store32(message + 16, block);
        for (size_t i = 0; i < words.size(); ++i) Store32(block + 4 * uint32_t(i), words[i]);
        uint32_t status = UiSendMessage(guest(), l, message);
        for (size_t i = 0; i < words.size(); ++i) words[i] = Load32(block + 4 * uint32_t(i));
        words.push_back(status);
        return words;
    };
    EXPECT_EQ(send(kMsgItemCount, {0, 0})[1], 3u);
    // One word was sent, so index 1 is the status.
    EXPECT_EQ(send(kMsgSelectRow, {2})[1], 0u);
    EXPECT_EQ(UiGetCurrentSelection(l, 0), 2);
    EXPECT_EQ(send(kMsgFirstVisible, {0})[0], 1u) << "two rows show: row 2 scrolled into view";
    EXPECT_EQ(UiIsItemVisible(l, 0), 0u);
    EXPECT_EQ(UiIsItemVisible(l, 2), 1u);
    // With item 1 at the top, item 2 stands on the second row, r1.
    EXPECT_EQ(send(kMsgRowElement, {2, 0})[1], Element(s, "r1"));
    // The words are position and count: two empty items go in before b, giving five. The removal
    // that follows takes three from position 0 and leaves b and c.
    send(kMsgInsertItems, {1, 2});
    EXPECT_EQ(GetElementState(l).items, (std::vector<std::string>{"a", "", "", "b", "c"}));
    send(kMsgRemoveItems, {0, 3});
    EXPECT_EQ(GetElementState(l).items, (std::vector<std::string>{"b", "c"}));
    // Five items from position 1 reach past the end of a list of two, so the call is refused. Two
    // words were sent, which puts the status at index 2.
    EXPECT_EQ(send(kMsgRemoveItems, {1, 5})[2], kUiInvalidArgument);
    // Of the ten words, the first is the item and the fourth the address of the new text.
    send(kMsgSetText, {1, 0, 1, GuestWideText(u"z"), 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(GetElementState(l).items[1], "z");
    send(kMsgEnable, {0});
    send(kMsgDisable, {1});
    EXPECT_TRUE(GetElementState(l).disabled);
    EXPECT_EQ(UiGetCurrentSelection(s, 0), -1) << "a scene has no selection";
    EXPECT_EQ(UiSetControlText(l, GuestWideText(u"x")), kUiNotControl);
}

// Texts come back as data: the escaped quotes are resolved, but percent signs are left alone and
// nothing is formatted.
TEST_F(Xui, StringTablesGiveTextsBackVerbatim) {
    WriteGameFile("strings.txt",
                  "# texts\ngreeting = \"Hello\"\nformat = \"%s %n\"\nquoted = \"say \\\"hi\\\"\"\n");
    uint32_t out = Alloc(4);
    const uint32_t table = UiLoadStringTable(guest(), GuestWideText(u"game:\\strings.txt"), out);
    ASSERT_NE(table, 0u);
    EXPECT_EQ(Load32(out), table);
    EXPECT_EQ(tern::memory::ReadGuestWide(UiFindString(table, GuestWideText(u"format"))), u"%s %n");
    EXPECT_EQ(tern::memory::ReadGuestWide(UiFindString(table, GuestWideText(u"quoted"))), u"say \"hi\"");
    EXPECT_EQ(UiFindString(table, GuestWideText(u"missing")), 0u);
    EXPECT_EQ(UiReleaseStringTable(table), 0u);
    // After the release the old table handle finds nothing, not even a name that was there before.
    EXPECT_EQ(UiFindString(table, GuestWideText(u"greeting")), 0u);

    // The first line is good and the second never closes its quote. The file must give no table at
    // all, and the out word, which still holds the first table, must be set to 0.
    WriteGameFile("bad.txt", "a = \"fine\"\nb = \"open\n");
    test::LogCapture log;
    EXPECT_EQ(UiLoadStringTable(guest(), GuestWideText(u"game:\\bad.txt"), out), 0u);
    EXPECT_EQ(Load32(out), 0u);
    ASSERT_EQ(log.Texts("xui").size(), 1u);
    EXPECT_NE(log.Texts("xui")[0].find("bad.txt:2:"), std::string::npos);
}

// A title list that names its text query is asked with that one only (the
// other may be for columns it does not have); rows show where its row
// elements stand, and a disabled list draws its texts dimmed.
TEST_F(Xui, AListAsksItsOneTextQueryAndShowsItsItemsOnItsRows) {
    // List named has three items but two row elements, so two texts are needed for it. List plain
    // has no row elements and names no query, so it is asked both ways in turn.
    WriteGameFile("rows.scn",
                  "TestScene rows\n"
                  "  TestList named rect=0,0,200,100 items=\"a\",\"b\",\"c\" textquery=2017\n"
                  "    ListRow r0 rect=0,0,200,40\n"
                  "    ListRow r1 rect=0,50,200,40\n"
                  "  TestList plain rect=300,0,200,20 items=\"x\" disabled=1\n");
    const uint32_t layer = NewLayer();
    const uint32_t scene = OpenScene("rows.scn");
    UiNavigateFirst(guest(), layer, scene, 0);
    const uint32_t context_out = Alloc(4);
    ASSERT_EQ(UiCreateDrawContext(context_out), 0u);
    const uint32_t context = Load32(context_out);
    ASSERT_EQ(UiRenderBegin(context, 0), 0u);
    Seen().clear();
    const uint32_t message = Alloc(20), block = Alloc(20);
    // Size, block size and block address are written and the id word is left as allocated; the
    // layer takes this as the message to draw itself. The first word of the block is the draw
    // context.
    Store32(message, 20);
    Store32(message + 12, 20);
    Store32(message + 16, block);
    Store32(block, context);
    EXPECT_EQ(UiSendMessage(guest(), layer, message), 0u);
    EXPECT_EQ(UiRenderPresent(context, 0, 0, 0), 0u);

    const auto asked = [&](uint32_t list, uint32_t id) {
        return std::count_if(Seen().begin(), Seen().end(),
                             [&](const auto& m) { return m.element == list && m.id == id; });
    };
    const uint32_t named = Element(scene, "named"), plain = Element(scene, "plain");
    EXPECT_EQ(asked(named, kMsgItemText), 0) << "never asked the other query";
    EXPECT_EQ(asked(named, kMsgItemText2), 2) << "one question for each row shown";
    EXPECT_EQ(asked(plain, kMsgItemText), 1) << "without a query named: 2015 first";
    EXPECT_EQ(asked(plain, kMsgItemText2), 1) << "then 2017, left unanswered";

    std::vector<std::pair<std::string, float>> texts;
    uint32_t dimmed = 0;
    for (const auto& item : LastPresentedList().items) {
        // Selection marks are rectangles in the same list, so they are skipped to leave the texts
        // in drawing order.
        if (item.kind != tern::ui::UiDrawItem::Kind::kText) continue;
        texts.emplace_back(item.text, item.y0);
        if (item.text == "x") dimmed = item.argb;
    }
    // The selected first item carries its mark; the texts are the items' own.
    ASSERT_EQ(texts.size(), 3u);
    // The title answers neither query, so the items of the file are drawn. Each text takes the y
    // of its row element, 0 for r0 and 50 for r1, and c has no row and is not drawn.
    EXPECT_EQ(texts[0], (std::pair<std::string, float>{"a", 0.0f}));
    EXPECT_EQ(texts[1], (std::pair<std::string, float>{"b", 50.0f})) << "on the second row";
    EXPECT_EQ(texts[2].first, "x");
    EXPECT_NE(dimmed, 0xFFFFFFFFu) << "a disabled list's text is dimmed";
}

// Draws one layer twice, with and without the focus on button one, and looks at the recorded
// items. They show which fill wins, that a hidden button is left out, and that the view transform
// is already applied to the coordinates.
TEST_F(Xui, RenderingALayerTellsTitleScenesAndRecordsThroughTheViewTransform) {
    // The skin gives a fill to buttons that name none themselves. Button one relies on it when it
    // does not have the focus.
    WriteGameFile("skin.txt", "Button default fill=#FF0000FF\n");
    ASSERT_EQ(UiLoadVisuals(guest(), GuestWideText(u"game:\\skin.txt"), 0), 0u);
    WriteGameFile("d.scn",
                  "TestScene d\n"
                  "  Button one rect=10,20,30,40 focusfill=#FF00FF00\n"
                  "  Button two rect=100,20,30,40 fill=#FFFF0000 shown=0\n"
                  "  Text label rect=10,100,50,10 text=\"%n %s\"\n");
    const uint32_t layer = NewLayer();
    const uint32_t d = OpenScene("d.scn");
    UiNavigateFirst(guest(), layer, d, 0);
    UiSetFocus(guest(), Element(d, "one"), 0);
    uint32_t context_out = Alloc(4);
    ASSERT_EQ(UiCreateDrawContext(context_out), 0u);
    const uint32_t context = Load32(context_out);
    uint32_t matrix = Alloc(64);
    // Doubles x and y. Values stand on the diagonal alone, so the result would be the same whether
    // rows or columns come first.
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Guest memory is written in words, so the bits of each float are passed on unchanged instead
    // of converting its value.
    for (int i = 0; i < 16; ++i) Store32(matrix + 4 * uint32_t(i), std::bit_cast<uint32_t>(scale[i]));

    ASSERT_EQ(UiRenderBegin(context, 0xFF202040), 0u);
    ASSERT_EQ(UiSetViewTransform(context, matrix), 0u);
    Seen().clear();
    uint32_t message = Alloc(20), block = Alloc(20);
    Store32(message, 20);
    Store32(message + 12, 20);
    Store32(message + 16, block);
    Store32(block, context);
    EXPECT_EQ(UiSendMessage(guest(), layer, message), 0u);
    // One render message for the title scene; the buttons and the text are framework classes and
    // are drawn without asking the title.
    EXPECT_EQ(IdsOf(d), std::vector<uint32_t>{kMsgRender});
    EXPECT_EQ(UiRenderEnd(context), 0u);
    EXPECT_EQ(UiRenderPresent(context, 0, 0, 0), 0u);

    auto list = LastPresentedList();
    EXPECT_EQ(list.background_argb, 0xFF202040u);
    ASSERT_EQ(list.items.size(), 2u) << "the focused button and the text; the hidden one draws nothing";
    EXPECT_EQ(list.items[0].argb, 0xFF00FF00u) << "focus fill while focused";
    // The rectangle 10,20,30,40 is position and size, so it spans x 10 to 40 and y 20 to 60.
    // Doubled by the view transform that becomes 20 to 80 and 40 to 120.
    EXPECT_EQ(list.items[0].x0, 20.0f);
    EXPECT_EQ(list.items[0].y0, 40.0f);
    EXPECT_EQ(list.items[0].x1, 80.0f);
    EXPECT_EQ(list.items[0].y1, 120.0f);
    EXPECT_EQ(list.items[1].text, "%n %s") << "texts are data";

    // Element 0 takes the focus away from user 0. The second frame sets no view transform and is
    // checked for its colour alone.
    UiSetFocus(guest(), 0, 0);
    UiRenderBegin(context, 0);
    UiSendMessage(guest(), layer, message);
    UiRenderPresent(context, 0, 0, 0);
    ASSERT_FALSE(LastPresentedList().items.empty());
    EXPECT_EQ(LastPresentedList().items[0].argb, 0xFF0000FFu) << "the skin's fill without focus";
    // An address that is not a context made by UiCreateDrawContext is refused.
    EXPECT_EQ(UiRenderBegin(context + 1, 0), kUiInvalidArgument);
}

// What a player sees of focus, animation and lists: the focus of the user at
// the keys only, an element keyed to frames only while its timeline stands in
// them, and a mark on a list's selected item while it shows several.
TEST_F(Xui, TheDrawnFocusIsTheActiveUsersAndFramedElementsShowInTheirFramesOnly) {
    // Every element that matters here has a fill of its own, so a colour in the output tells which
    // element was drawn. The two lists cannot take the focus; one is high enough for two rows and
    // the other for one.
    WriteGameFile("f.scn",
                  "TestScene f timeline=21 frames=show:1,show_end:20\n"
                  "  Button one rect=0,0,10,10 focusfill=#FF00FF00\n"
                  "  Button two rect=20,0,10,10 focusfill=#FF0000FF\n"
                  "  Visual mark rect=40,0,10,10 fill=#FF112233 showframes=1,19\n"
                  "  List l rect=0,40,100,40 focusable=0 items=\"a\",\"b\"\n"
                  "  List box rect=0,90,100,20 focusable=0 items=\"x\",\"y\"\n");
    const uint32_t layer = NewLayer();
    const uint32_t f = OpenScene("f.scn");
    UiNavigateFirst(guest(), layer, f, 0);
    UiSetFocus(guest(), Element(f, "one"), 0);
    UiSetFocus(guest(), Element(f, "two"), 1);
    uint32_t context_out = Alloc(4);
    ASSERT_EQ(UiCreateDrawContext(context_out), 0u);
    const uint32_t context = Load32(context_out);
    uint32_t message = Alloc(20), block = Alloc(20);
    Store32(message, 20);
    Store32(message + 12, 20);
    Store32(message + 16, block);
    Store32(block, context);
    // Draws a complete frame and returns the colours of its rectangles. Texts are left out, since
    // white text would be mistaken for the selection mark that is counted below.
    auto colours = [&] {
        UiRenderBegin(context, 0);
        UiSendMessage(guest(), layer, message);
        UiRenderPresent(context, 0, 0, 0);
        std::vector<uint32_t> out;
        for (const auto& item : LastPresentedList().items) {
            if (item.kind == tern::ui::UiDrawItem::Kind::kRect) out.push_back(item.argb);
        }
        return out;
    };
    auto has = [](const std::vector<uint32_t>& v, uint32_t c) { return std::count(v.begin(), v.end(), c); };

    auto drawn = colours();
    EXPECT_EQ(has(drawn, 0xFF00FF00u), 1) << "user 0's focus before any key";
    EXPECT_EQ(has(drawn, 0xFF0000FFu), 0) << "user 1's focus unseen";
    EXPECT_EQ(has(drawn, 0xFF112233u), 0) << "the mark at rest";
    EXPECT_EQ(has(drawn, 0xFFFFFFFFu), 1) << "the list's selected item is marked, a one-row box's not";

    // Button two has no neighbour to the right, so the focus does not move. What changes is the
    // active user, and with it whose focus is drawn.
    InjectKeystroke(guest(), 1, 0x5813);  // user 1 takes the keys
    drawn = colours();
    EXPECT_EQ(has(drawn, 0xFF00FF00u), 0);
    EXPECT_EQ(has(drawn, 0xFF0000FFu), 1);

    UiPlayTimeline(f, 1, 1, 20, 0, 0);
    // 0.1 second is 6 frames, so the timeline stands at 7, inside the mark's frames 1 to 19. The
    // second run takes it to its stop at 20, just outside them.
    UiRunTimers(guest(), 0.1f);
    EXPECT_EQ(has(colours(), 0xFF112233u), 1) << "the mark while its animation runs";
    UiRunTimers(guest(), 1.0f);
    EXPECT_EQ(has(colours(), 0xFF112233u), 0) << "and gone at its end";
}

// A TrueType font directory with one table that lies inside the file.
std::string TinyFontFile() {
    return std::string(
        "\0\1\0\0\0\1\0\0\0\0\0\0head\0\0\0\0\0\0\0\x1c\0\0\0\x04"
        "abcd",
        32);
}

struct TypefaceCase {
    const char* name;
    std::string file;  // written as game:\ui\face.ttf; empty: no file
    const char* locator;
    bool has_face;
};

class XuiTypeface : public test::XuiFixture, public testing::WithParamInterface<TypefaceCase> {};

// Registers two typefaces and marks the second as the default, then draws a text that names none.
// The drawn item must carry the default's name and file contents, or no typeface at all when the
// file cannot be used.
TEST_P(XuiTypeface, TextsCarryTheDefaultTypefaceReadFromItsFileOnce) {
    const TypefaceCase& c = GetParam();
    // An empty string means the case wants the file to be missing, so nothing is written.
    if (!c.file.empty()) WriteGameFile("ui/face.ttf", c.file);
    const uint32_t descriptor = Alloc(20);
    Store32(descriptor, GuestWideText(u"Heading"));
    Store32(descriptor + 4, GuestWideText(u"file://game:/ui/other.ttf"));
    ASSERT_EQ(UiRegisterTypeface(descriptor, 0), 0u);
    Store32(descriptor, GuestWideText(u"Body"));
    std::u16string locator(c.locator, c.locator + std::strlen(c.locator));
    // The descriptor holds the address of the name and then the address of the locator. It is
    // refilled for the second typeface, and the 1 in the next call makes that one the default.
    Store32(descriptor + 4, GuestWideText(locator));
    ASSERT_EQ(UiRegisterTypeface(descriptor, 1), 0u) << "the default one";

    WriteGameFile("t.scn", "TestScene t\n  Text label rect=0,0,50,10 text=\"hello\"\n");
    const uint32_t layer = NewLayer();
    const uint32_t t = OpenScene("t.scn");
    ASSERT_NE(t, 0u);
    UiNavigateFirst(guest(), layer, t, 0);
    uint32_t context_out = Alloc(4);
    ASSERT_EQ(UiCreateDrawContext(context_out), 0u);
    const uint32_t context = Load32(context_out);
    uint32_t message = Alloc(20), block = Alloc(20);
    Store32(message, 20);
    Store32(message + 12, 20);
    Store32(message + 16, block);
    Store32(block, context);
    // Capturing starts just before drawing, so the complaint about an unusable file has to come
    // from drawing a text and not from the registration.
    test::LogCapture log;
    // Two frames, because with one the check that the problem is logged once could not fail.
    for (int frame = 0; frame < 2; ++frame) {
        UiRenderBegin(context, 0);
        UiSendMessage(guest(), layer, message);
        UiRenderPresent(context, 0, 0, 0);
    }
    const auto list = LastPresentedList();
    ASSERT_EQ(list.items.size(), 1u);
    ASSERT_EQ(bool(list.items[0].typeface), c.has_face);
    if (c.has_face) {
        EXPECT_EQ(list.items[0].typeface->name, "Body");
        EXPECT_EQ(list.items[0].typeface->file_bytes, c.file);
    } else {
        EXPECT_EQ(log.Texts("xui").size(), 1u) << "said once, not every frame";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, XuiTypeface,
    testing::Values(TypefaceCase{"font", TinyFontFile(), "file://game:/ui/face.ttf", true},
                    TypefaceCase{"missing", "", "file://game:/ui/face.ttf", false},
                    TypefaceCase{"text", "plain text, long enough to be a directory",
                                 "file://game:/ui/face.ttf", false},
                    TypefaceCase{"cut", TinyFontFile().substr(0, 30), "file://game:/ui/face.ttf", false},
                    TypefaceCase{"nofile", TinyFontFile(), "game:/ui/face.ttf", false}),
    [](const testing::TestParamInfo<TypefaceCase>& info) { return std::string(info.param.name); });

}  // namespace
