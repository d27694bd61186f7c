/*
 * Writes layout files as XML text, loads them and checks the resulting image and font references,
 * screens and elements, then what destroying the layout releases. The resource, scene and release
 * calls end in the fixture's fakes, so the tests compare recorded calls and made-up object
 * numbers. Each test destroys the contents of the layout it loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/effects/layout.h"
#include "generated/default/effects/layout_data.h"
#include "generated/default/effects/layout_text.h"
#include "generated/default/ui/front_end_lock.h"
#include "tests/effects/layout_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;
using test::FakeRegistration;

class LayoutFileTest : public test::LayoutFixture {
  protected:
    // The element is only viewed as an image and its kind is not checked here, so a test has to
    // know what stands at that index or compare the kind as well.
    LayoutImagePtr Image(LayoutNodePtr screen, int32_t i) {
        return LayoutImagePtr(screen->elements[i].address());
    }
    LayoutTextPtr TextElement(LayoutNodePtr screen, int32_t i) {
        return LayoutTextPtr(screen->elements[i].address());
    }
};

TEST_F(LayoutFileTest, ResourcesAndScreensLoadInFileOrderAndOnlyUnkeptResourcesAreReleased) {
    const LayoutPtr layout = Load(
        "<layout>\n"
        "  <image path=\"ui/a.png\" keep=\"true\"/>\n"
        "  <image path=\"ui/b.png\"/>\n"
        "  <font path=\"ui/f.fnt\"/>\n"
        "  <screen hold=\"2.5\" fadein=\"0.25\" fadeout=\"0.5\" holdtillstop=\"true\">\n"
        "    <image pos=\"10 20\" image=\"ui/b.png\" region=\"JP\"/>\n"
        "    <text pos=\"3 4\" font=\"ui/f.fnt\" scale=\"0.5\" english=\"Loading\"/>\n"
        "  </screen>\n"
        "  <screen colour=\"1 0.5 0.25 0\"/>\n"
        "</layout>\n");
    ASSERT_EQ(layout->imageRefCount, 2);
    ASSERT_EQ(layout->fontRefCount, 1);
    ASSERT_EQ(layout->screenCount, 2);
    // Each entry is the kind, the path and the keep argument of the call. That argument is 1 for
    // all three, even where the file does not ask to keep the resource; the file's own choice
    // shows in keepLoaded below.
    EXPECT_EQ(Registered(),
              (std::vector<FakeRegistration>{{1, "ui/a.png", 1}, {1, "ui/b.png", 1}, {2, "ui/f.fnt", 1}}));
    EXPECT_EQ(layout->imageRefs[0]->resource, ObjectOf(1, "ui/a.png"));
    EXPECT_EQ(layout->imageRefs[0]->keepLoaded, 1);
    EXPECT_EQ(layout->imageRefs[1]->resource, ObjectOf(1, "ui/b.png"));
    EXPECT_EQ(layout->imageRefs[1]->keepLoaded, 0);
    EXPECT_EQ(layout->fontRefs[0]->kind, 2);
    EXPECT_EQ(layout->fontRefs[0]->resource, ObjectOf(2, "ui/f.fnt"));
    // The current node is only set while a file is being read, so none may be left over after the
    // load.
    EXPECT_EQ(CurrentLayoutNode().address(), 0u);
    EXPECT_EQ(ReportCount(), 0u);

    const LayoutNodePtr first = layout->screens[0];
    EXPECT_EQ(first->holdTime, 2.5f);
    EXPECT_EQ(first->fadeInTime, 0.25f);
    EXPECT_EQ(first->fadeOutTime, 0.5f);
    EXPECT_EQ(first->holdUntilStop, 1);
    EXPECT_EQ(first->hasSceneElement, 0);
    ASSERT_EQ(first->elementCount, 2);
    const LayoutImagePtr image = Image(first, 0);
    EXPECT_EQ(image->element.kind, kLayoutElementImage);
    EXPECT_EQ(image->element.node.parent.address(), first.address());
    EXPECT_EQ(image->x, 10.0f);
    EXPECT_EQ(image->y, 20.0f);
    // The element names its image by path and gets the object registered under that path. The
    // reference has to come earlier in the file, because the fake lookup gives 0 for a path not
    // yet registered.
    EXPECT_EQ(image->image, ObjectOf(1, "ui/b.png"));
    // JP selects bit 3 alone, a mask of 8.
    EXPECT_EQ(image->element.regionMask, 1u << 3);
    const LayoutTextPtr text = TextElement(first, 1);
    EXPECT_EQ(text->element.kind, kLayoutElementText);
    EXPECT_EQ(text->x, 3.0f);
    EXPECT_EQ(text->y, 4.0f);
    EXPECT_EQ(text->scale, 0.5f);
    EXPECT_EQ(text->font, ObjectOf(2, "ui/f.fnt"));
    EXPECT_EQ(Text(text->texts[0].address()), "Loading");

    const LayoutNodePtr second = layout->screens[1];
    // This screen sets nothing but a colour, so its times and flags are the defaults.
    EXPECT_EQ(second->holdTime, LoadF32(effects_data::kLayoutDefaultHoldTime));
    EXPECT_EQ(second->fadeInTime, 1.0f);
    EXPECT_EQ(second->fadeOutTime, 1.0f);
    EXPECT_EQ(second->holdUntilStop, 0);
    EXPECT_EQ(second->elementCount, 0);
    EXPECT_EQ(second->clearColour[0], 1.0f);
    EXPECT_EQ(second->clearColour[1], 0.5f);
    EXPECT_EQ(second->clearColour[2], 0.25f);
    EXPECT_EQ(second->clearColour[3], 0.0f);

    const uint32_t before = heap().bytes_in_use();
    DestroyLayoutContents(guest(), layout);
    // ui/a.png is missing here because it was marked keep. The others are released with images
    // before fonts.
    EXPECT_EQ(Released(), (std::vector<uint32_t>{ObjectOf(1, "ui/b.png"), ObjectOf(2, "ui/f.fnt")}));
    // The fake objects are plain numbers that take no heap, so the drop comes from memory the
    // layout itself held.
    EXPECT_LT(heap().bytes_in_use(), before);
}

// The match's loading screen is the controls card: one screen, held until the
// load stops, its font registered by the layout itself, and every line of the
// card a text element the screen has room for (none refused).
TEST_F(LayoutFileTest, TheDemoMatchLoadingScreenShowsTheControlsCard) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    const std::string body = test::TempDir::Read(folder / "matchscreen");
    const LayoutPtr layout = Load(body);
    ASSERT_EQ(layout->screenCount, 1);
    ASSERT_EQ(layout->fontRefCount, 1);
    const LayoutNodePtr screen = layout->screens[0];
    EXPECT_EQ(screen->holdUntilStop, 1);
    int32_t lines = 0;
    // Counts the opening text tags in the file itself. If the screen had refused one, its element
    // count would fall below this number.
    for (size_t at = body.find("<text "); at != std::string::npos; at = body.find("<text ", at + 1)) ++lines;
    EXPECT_EQ(screen->elementCount, lines);
    EXPECT_GE(lines, 9);
    std::string card;
    for (int32_t i = 0; i < screen->elementCount; ++i) {
        // An element gets a font only when its path matches one the layout has registered;
        // otherwise the lookup gives 0.
        EXPECT_NE(TextElement(screen, i)->font, 0u);
        card += Text(TextElement(screen, i)->texts[0].address()) + "\n";
    }
    for (const char* key : {"Backspace", "Space", "Shift+arrows", "Return", "WASD"})
        EXPECT_NE(card.find(key), std::string::npos) << key;
    EXPECT_EQ(ReportCount(), 0u);
    DestroyLayoutContents(guest(), layout);
}

TEST_F(LayoutFileTest, AScreenInsideAScreenIsRejectedAndWhatFollowsReadsAsTopLevel) {
    const LayoutPtr layout = Load(
        "<layout>\n"
        "  <screen hold=\"4\">\n"
        "    <screen hold=\"9\"/>\n"
        "    <image path=\"ui/late.png\"/>\n"
        "  </screen>\n"
        "  <screen/>\n"
        "</layout>\n");
    // Two and not three: the outer screen and the one after it. The inner screen leaves one assert
    // and no entry, and the image behind it goes to the layout instead of the outer screen, which
    // therefore stays without elements.
    ASSERT_EQ(layout->screenCount, 2);
    EXPECT_EQ(layout->screens[0]->holdTime, 4.0f);
    EXPECT_EQ(layout->screens[0]->elementCount, 0);
    // The element after the rejected one was read at the top level: an image reference.
    ASSERT_EQ(layout->imageRefCount, 1);
    EXPECT_EQ(Registered(), (std::vector<FakeRegistration>{{1, "ui/late.png", 1}}));
    EXPECT_EQ(layout->screens[1]->holdTime, LoadF32(effects_data::kLayoutDefaultHoldTime));
    EXPECT_EQ(CountReports(ReportKind::Assert), 1);
    DestroyLayoutContents(guest(), layout);
}

// Every list gets one entry too many: 17 images for 16 places, 5 fonts for 4, 17 texts for 16 and
// 9 screens for 8. The names carry their index, so the last accepted and the first refused entry
// can be told apart.
TEST_F(LayoutFileTest, EntriesPastEachCapacityAreRefusedWithAReportAndNothingIsWrittenPastTheArrays) {
    std::string body = "<layout>\n";
    for (int i = 0; i < 17; ++i) body += "<image path=\"i" + std::to_string(i) + ".png\"/>\n";
    for (int i = 0; i < 5; ++i) body += "<font path=\"f" + std::to_string(i) + ".fnt\"/>\n";
    body += "<screen>\n";
    for (int i = 0; i < 17; ++i) body += "<text english=\"t" + std::to_string(i) + "\"/>\n";
    body += "</screen>\n";
    for (int i = 1; i < 9; ++i) body += "<screen hold=\"" + std::to_string(i) + "\"/>\n";
    body += "</layout>\n";

    const LayoutPtr layout = Load(body);
    EXPECT_EQ(layout->imageRefCount, kMaxLayoutImageRefs);
    EXPECT_EQ(layout->fontRefCount, kMaxLayoutFontRefs);
    ASSERT_EQ(layout->screenCount, kMaxLayoutScreens);
    // The refused entries' attributes reached nothing.
    EXPECT_EQ(ObjectOf(1, "i16.png"), 0u);
    EXPECT_EQ(ObjectOf(2, "f4.fnt"), 0u);
    // 16 images and 4 fonts; the refused ones were not registered.
    EXPECT_EQ(Registered().size(), 20u);
    const LayoutNodePtr first = layout->screens[0];
    ASSERT_EQ(first->elementCount, kMaxLayoutElements);
    EXPECT_EQ(Text(TextElement(first, 15)->texts[0].address()), "t15");
    // The screen with the texts is number 0, so the one with hold 7 is the last to fit and hold 8
    // is refused.
    EXPECT_EQ(layout->screens[7]->holdTime, 7.0f);
    // One report for each full list: images, fonts, elements and screens.
    EXPECT_EQ(CountReports(ReportKind::AssertMsg, "no room"), 4);
    DestroyLayoutContents(guest(), layout);
}

TEST_F(LayoutFileTest, AFileThatCannotBeLoadedLeavesAnEmptyLayoutThatDestroysNothing) {
    const LayoutPtr layout(Alloc(sizeof(Layout)));
    // Fills the layout with a nonzero pattern, so the counts read 0 only if the load sets them
    // even though it fails. Counts left at the pattern would send the destroy call through
    // pointers that were never set.
    std::memset(static_cast<void*>(layout.get()), 0x5a, sizeof(Layout));
    LoadLayoutFile(guest(), layout, GuestPtr<char>(GuestText("ui\\absent.xml")));
    EXPECT_EQ(layout->imageRefCount, 0);
    EXPECT_EQ(layout->fontRefCount, 0);
    EXPECT_EQ(layout->screenCount, 0);
    EXPECT_GE(CountReports(ReportKind::Assert), 1);
    DestroyLayoutContents(guest(), layout);
    EXPECT_TRUE(Released().empty());
}

TEST_F(LayoutFileTest, TheMarkerIsSetWhileTheFileIsReadAndClearedAfter) {
    const LayoutPtr layout =
        Load("<layout><screen><scene scene=\"loading.xur\" region=\"EU\"/></screen></layout>");
    // Opening and showing a scene share one record. Each of the two fakes reads the marker at the
    // moment it is called, which is how its value during the load can be checked afterwards.
    ASSERT_EQ(SceneCalls().size(), 1u);
    EXPECT_EQ(SceneCalls()[0].open_marker, 1u);
    EXPECT_EQ(SceneCalls()[0].show_marker, 1u);
    EXPECT_EQ(Load8(FrameworkLoadMarkerByte(guest())), 0u);
    DestroyLayoutContents(guest(), layout);
}

}  // namespace
