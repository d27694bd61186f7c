/*
 * Checks LoadUiTexture, which turns a wide file locator into a texture pointer and a seven-word
 * description. The fixture fills both outputs with a marker before each load, so a test can tell a
 * word that was written from one that was left alone. Image resources come from the base fixture's
 * registry, where the name decides the image type or a failure, so the paths here are made up to
 * select a case. Results are read from the description, the registry and the texture's reference
 * count.
 */
#include "generated/default/ui/ui_texture_hook.h"

#include <gtest/gtest.h>

#include <string>

#include "generated/default/gfx/render_target.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/ui/ui_test_fixture.h"

namespace {

using namespace title;

constexpr uint32_t kUnset = 0xEEEEEEEE;

class UiTextureHook : public test::UiSystemFixture {
  protected:
    UiTextureHook() {
        description_ = New<UiTextureDesc>();
        texture_ = Alloc(4);
    }
    uint32_t Load(const std::u16string& path, const std::u16string& prefix = u"file://media/") {
        for (uint32_t k = 0; k < 7; ++k) Store32(description_.address() + 4 * k, kUnset);
        Store32(texture_, kUnset);
        return LoadUiTexture(guest(), 0, GuestWideText(prefix + path), description_, texture_);
    }
    uint32_t Word(uint32_t k) { return Load32(description_.address() + 4 * k); }
    std::string ResourceName(uint32_t texture_object) {
        return tern::memory::ReadGuestString(texture_object + offsetof(RenderTarget, name));
    }

    GuestPtr<UiTextureDesc> description_;
    uint32_t texture_ = 0;
};

// The digit after "_t" selects bits and format, while the rest of the name selects the source type
// on its own. So a_t2_fnt.png and g_t2 share 32 bits and one format, yet give 3 and
// kUiSourceTypeNone.
TEST_F(UiTextureHook, DescriptionByImageTypeAndSourceTypeByName) {
    const struct {
        std::u16string path;
        uint32_t bits;    // kUnset: not written
        uint32_t format;  // kUnset: not written
        uint32_t source_type;
    } cases[] = {
        {u"a_t2_fnt.png", 32, 0x18280186, 3},
        {u"b_t3_bg.png", 16, 0x28280144, 1},
        {u"c_t4_button.png", 16, 0x18280143, 2},
        {u"d_t5.png", 32, 0x18280186, 4},
        {u"e_t7_img", 8, 0x28000002, 4},
        {u"f_t9_font", kUnset, kUnset, 3},
        {u"g_t2", 32, 0x18280186, kUiSourceTypeNone},
    };
    for (const auto& c : cases) {
        const std::string name(c.path.begin(), c.path.end());
        ClearReports();
        ASSERT_EQ(Load(c.path), 0u) << name;
        EXPECT_EQ(Word(0), 64u) << name;
        EXPECT_EQ(Word(1), 32u) << name;
        EXPECT_EQ(Word(2), c.bits) << name;
        EXPECT_EQ(Word(3), 1u) << name;
        EXPECT_EQ(Word(4), c.source_type) << name;
        EXPECT_EQ(Word(5), c.format) << name;
        EXPECT_EQ(Word(6), 3u) << name;
        EXPECT_NE(Load32(texture_), 0u) << name;
        // One report is due when the image type yields no bits and format (f_t9_font) or the name
        // yields no source type (g_t2).
        const bool unusual = c.bits == kUnset || c.source_type == kUiSourceTypeNone;
        EXPECT_EQ(ReportCount(), unusual ? 1u : 0u) << name;
    }
}

TEST_F(UiTextureHook, OnlyTheLastDotIsReplaced) {
    ASSERT_EQ(Load(u"menu.v2.png"), 0u);
    // The image is registered as menu.v2.dds: the part after the last dot is swapped and the
    // earlier dot survives. A name without a dot is registered unchanged.
    EXPECT_NE(FindResourceKind1(guest(), GuestPtr<char>(GuestText("menu.v2.dds"))), 0u);
    ASSERT_EQ(Load(u"plain"), 0u);
    EXPECT_NE(FindResourceKind1(guest(), GuestPtr<char>(GuestText("plain"))), 0u);
}

TEST_F(UiTextureHook, TwoLoadsOfOnePathRegisterOnceAndAddTwoReferences) {
    const uint32_t used = ResourceUsedCount();
    ASSERT_EQ(Load(u"same.png"), 0u);
    const uint32_t texture = Load32(texture_);
    ASSERT_EQ(Load(u"same.png"), 0u);
    // Load resets this word to the marker first, so the equal pointer was written by the second
    // load and is not left over.
    EXPECT_EQ(Load32(texture_), texture);
    EXPECT_EQ(ResourceUsedCount(), used + 1);
    // Created with one reference, two added by the hook, one more now.
    EXPECT_EQ(pgl::AddRef(guest(), texture), 4u);
}

TEST_F(UiTextureHook, RefusedLocatorsAndMissingImagesTouchNothing) {
    const uint32_t used = ResourceUsedCount();
    const struct {
        std::u16string prefix;
        std::u16string path;
    } cases[] = {
        {u"file://media", u""},                                    // 12 characters
        {u"file://media/", std::u16string(1024, u'x')},            // one past the working name
        {u"file://media/", std::u16string(2000, u'x') + u".png"},  // far past it
        {u"file://media/", u"missing.png"},                        // no such image
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.path, c.prefix), kUiTextureFailed) << c.path.size();
        EXPECT_EQ(Word(0), kUnset);
        EXPECT_EQ(Load32(texture_), kUnset);
    }
    // Called directly because Load always builds a text, and this case needs a null locator
    // address.
    EXPECT_EQ(LoadUiTexture(guest(), 0, 0, description_, texture_), kUiTextureFailed);
    EXPECT_EQ(ResourceUsedCount(), used);
}

}  // namespace
