/*
 * Runs a layout screen node and its child elements through their attributes: region masks, scene
 * elements, clear colour, unknown names and text variants. Each test starts from a node
 * constructed in guest memory; Child adds an element to it, an attribute setter acts on that
 * element, and the test reads the element's fields, the scene calls recorded by the fixture's
 * fakes or the counted reports. The text tests build on the same node and set the title language
 * just before each selection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/effects/layout.h"
#include "generated/default/effects/layout_text.h"
#include "generated/default/ui/front_end_lock.h"
#include "tests/effects/layout_fixture.h"

namespace {

using namespace title;

class LayoutScreenTest : public test::LayoutFixture {
  protected:
    LayoutScreenTest() : screen_(Alloc(sizeof(LayoutNode))) {
        // The null definition node leaves the screen without elements, so a test's first Child
        // takes the first slot.
        ConstructLayoutNode(guest(), screen_, effects::DefinitionNodePtr());
    }
    // Runs before the base fixture is torn down, while the guest heap holding the node still
    // exists.
    ~LayoutScreenTest() override { DestroyLayoutNodeBody(guest(), screen_); }

    GuestPtr<char> T(const std::string& text) { return GuestPtr<char>(GuestText(text)); }
    LayoutElementPtr Child(const std::string& name) {
        return CreateLayoutNodeChild(guest(), screen_, T(name));
    }
    void SetNode(const std::string& name, const std::string& value) {
        SetLayoutNodeAttribute(guest(), screen_, T(name), T(value));
    }

    LayoutNodePtr screen_;
};

TEST_F(LayoutScreenTest, RegionTextsGiveTheirMasks) {
    struct Case {
        const char* text;  // null: the element keeps its construction mask
        uint32_t mask;
    };
    // "EU" alone gives 0x02, so the 0x0a of "EU JP" leaves 0x08, bit 3, for JP.
    const Case cases[] = {
        {nullptr, 0x3f},  // the default region text names all six
        {"EU JP", 0x0a},  // two regions
        {"EU,EU", 0x02},  // one keyword twice
        {"", 0},          // none
        {"eu xx", 0},     // case-sensitive
        {"NZ/NA", 0x21},  // any separator, any order
    };
    for (const Case& c : cases) {
        // A new image for each case, so no mask carries over and the null case sees the
        // construction value.
        const LayoutImagePtr image(Child("image").address());
        if (c.text) SetImageAttribute(guest(), image, T("region"), T(c.text));
        EXPECT_EQ(image->element.regionMask, c.mask) << (c.text ? c.text : "(no attribute)");
    }
}

TEST_F(LayoutScreenTest, IsMaskBitSetTestsOnlyRegionsZeroTo31) {
    const LayoutElementPtr element = Child("image");
    // The two names give 0x21, so bits 0 and 5 are set and bit 4 is clear.
    ParseRegionMask(guest(), element, T("NA NZ"));
    EXPECT_EQ(IsMaskBitSet(guest(), element, 5), 1u);
    EXPECT_EQ(IsMaskBitSet(guest(), element, 4), 0u);
    EXPECT_EQ(IsMaskBitSet(guest(), element, 0), 1u);
    EXPECT_EQ(IsMaskBitSet(guest(), element, 32), 0u);  // not bit 0 again
    EXPECT_EQ(IsMaskBitSet(guest(), element, -1), 0u);
}

TEST_F(LayoutScreenTest, ASceneElementOpensItsSceneAndShowsItInLayerOneForAnyUser) {
    const LayoutElementPtr element = Child("scene");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->kind, kLayoutElementScene);
    EXPECT_EQ(screen_->hasSceneElement, 1);
    SetNode("colour", "0.5 0.5 0.5 0.5");
    // Enters through the general attribute function with the element passed as a definition node,
    // so the dispatch on the element's kind is covered too.
    effects::SetAttribute(guest(), effects::DefinitionNodePtr(element.address()), T("scene"),
                          T("ui\\load.xur"));
    ASSERT_EQ(SceneCalls().size(), 1u);
    EXPECT_EQ(SceneCalls()[0].name, u"ui\\load.xur");
    EXPECT_EQ(SceneCalls()[0].handle, 0x5c00u);
    EXPECT_EQ(SceneCalls()[0].layer, 1u);
    EXPECT_EQ(SceneCalls()[0].user, 255u);
    EXPECT_EQ(SceneCalls()[0].open_marker, 1u);
    EXPECT_EQ(SceneCalls()[0].show_marker, 1u);
    // The marker was 1 during both the open and the show, so it is cleared only after the show.
    EXPECT_EQ(Load8(FrameworkLoadMarkerByte(guest())), 0u);

    // A scene that cannot be opened is still shown, with the handle 0.
    SetSceneHandle(0);
    effects::SetAttribute(guest(), effects::DefinitionNodePtr(element.address()), T("scene"),
                          T("absent.xur"));
    ASSERT_EQ(SceneCalls().size(), 2u);
    EXPECT_EQ(SceneCalls()[1].handle, 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(LayoutScreenTest, ASceneNameTooLongForTheWideBufferIsRefusedWithAReport) {
    const LayoutElementPtr element = Child("scene");
    // The limit is 255 characters, 256 with a terminator: one more opens nothing and reports once.
    SetSceneElementAttribute(guest(), element, T("scene"), T(std::string(256, 's')));
    EXPECT_TRUE(SceneCalls().empty());
    EXPECT_EQ(CountReports(ReportKind::AssertMsg, "too long"), 1);
    SetSceneElementAttribute(guest(), element, T("scene"), T(std::string(255, 's')));
    ASSERT_EQ(SceneCalls().size(), 1u);
    EXPECT_EQ(SceneCalls()[0].name, std::u16string(255, u's'));
}

TEST_F(LayoutScreenTest, AFailedSceneAllocationStillMarksTheScreenAndTakesASlot) {
    // Copied to guest memory now, because the full heap below would have no room for it.
    const GuestPtr<char> scene = T("scene");
    // Use up the heap so the element's allocation fails.
    std::vector<uint32_t> blocks;
    // Halving from 16 MiB down to 16 bytes takes the big blocks first and then fills the gaps they
    // leave.
    for (uint32_t size = 1u << 24; size >= 16; size /= 2) {
        while (const uint32_t block = heap().Alloc(size)) blocks.push_back(block);
    }
    const LayoutElementPtr element = CreateLayoutNodeChild(guest(), screen_, scene);
    for (const uint32_t block : blocks) heap().Free(block);
    EXPECT_FALSE(element);
    EXPECT_EQ(screen_->hasSceneElement, 1);
    // The slot counts although its element is null, and the fixture then destroys the node in this
    // state.
    EXPECT_EQ(screen_->elementCount, 1);
}

TEST_F(LayoutScreenTest, ScreenAttributesAndUnknownNames) {
    SetNode("colour", "0 0.5 0.5 0.5");
    // An empty value resets the colour to 1 0 0 0. The value set before differs in all four
    // components, so a leftover would show.
    SetNode("colour", "");
    EXPECT_EQ(screen_->clearColour[0], 1.0f);
    EXPECT_EQ(screen_->clearColour[1], 0.0f);
    EXPECT_EQ(screen_->clearColour[2], 0.0f);
    EXPECT_EQ(screen_->clearColour[3], 0.0f);
    EXPECT_EQ(ReportCount(), 0u);

    SetNode("speed", "3");
    EXPECT_FALSE(Child("video"));
    // An unknown element name takes no slot, unlike a known one whose allocation fails.
    EXPECT_EQ(screen_->elementCount, 0);
    const LayoutImagePtr image(Child("image").address());
    SetImageAttribute(guest(), image, T("image"), T("never/registered.png"));
    EXPECT_EQ(image->image, 0u);
    SetImageAttribute(guest(), image, T("tint"), T("1"));
    EXPECT_EQ(CountReports(ReportKind::Assert), 3);
}

class LayoutTextTest : public LayoutScreenTest {
  protected:
    LayoutTextPtr NewText() { return LayoutTextPtr(Child("text").address()); }
    void Set(LayoutTextPtr text, const std::string& name, const std::string& value) {
        SetLayoutTextAttribute(guest(), text, T(name), T(value));
    }
    // The language must be set first, since SelectVariantEntry takes only the text element and
    // finds the language itself.
    std::string Selected(LayoutTextPtr text, uint32_t language) {
        SetLanguage(language);
        return Text(SelectVariantEntry(guest(), text).address());
    }
};

TEST_F(LayoutTextTest, TheTitleLanguageSelectsItsTextAndFallsBackToTheFirst) {
    const LayoutTextPtr only_first = NewText();
    Set(only_first, "english", "E");
    for (const uint32_t language : {0u, 1u, 4u, 7u, 11u, 16u}) EXPECT_EQ(Selected(only_first, language), "E");

    const LayoutTextPtr two = NewText();
    Set(two, "english", "E");
    Set(two, "german", "G");  // the fifth keyword: slot 4
    EXPECT_EQ(Selected(two, 4), "G");
    // Slot 7 is empty, so slot 0 answers.
    EXPECT_EQ(Selected(two, 7), "E");
    // A language past the slots falls back instead of reading past them.
    EXPECT_EQ(Selected(two, 17), "E");
    // Read as signed this is -1, so the range check has to hold at both ends.
    EXPECT_EQ(Selected(two, 0xffffffffu), "E");
    EXPECT_EQ(ReportCount(), 0u);

    const LayoutTextPtr none = NewText();
    Set(none, "german", "G");
    // Slot 0 is the only fallback: the German text in slot 4 is not used, and the miss is
    // reported.
    EXPECT_EQ(Selected(none, 0), "(null)");
    EXPECT_EQ(CountReports(ReportKind::Assert), 1);
}

TEST_F(LayoutTextTest, EachLanguageKeywordFillsItsSlot) {
    const LayoutTextPtr text = NewText();
    const char* keywords[] = {"english", "japanese", "french", "italian", "german", "spanish"};
    for (const char* k : keywords) Set(text, k, k);
    // Slot for the keyword at the same index above. The orders differ: "italian", fourth here,
    // goes to slot 5 and "spanish", sixth, to slot 3.
    const int32_t slots[] = {0, 1, 2, 5, 4, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(text->texts[slots[i]].address()), keywords[i]);
    for (int32_t s = 6; s < kLayoutTextSlots; ++s) EXPECT_FALSE(text->texts[s]) << s;
}

TEST_F(LayoutTextTest, DestroyingFreesExactlyTheTextsThatWereSet) {
    const LayoutTextPtr text = NewText();
    const GuestPtr<char> english = T("english"), spanish = T("spanish");
    const GuestPtr<char> first = T("first"), second = T("segundo"), replaced = T("replaced");
    // Taken after the names and values are in guest memory, so only the copies made by the setter
    // count against it.
    const uint32_t empty = heap().bytes_in_use();
    SetLayoutTextAttribute(guest(), text, english, first);
    SetLayoutTextAttribute(guest(), text, spanish, second);
    SetLayoutTextAttribute(guest(), text, english, replaced);  // the replaced text is freed at once
    EXPECT_EQ(Text(text->texts[0].address()), "replaced");
    DestroyLayoutTextBody(guest(), text);
    EXPECT_EQ(heap().bytes_in_use(), empty);
    // The element is still a child of screen_, which the fixture destroys later; null slots leave
    // nothing to free twice.
    for (int32_t s = 0; s < kLayoutTextSlots; ++s) EXPECT_FALSE(text->texts[s]) << s;
}

}  // namespace
