/*
 * Answers the UI framework's requests for textures. LoadUiTexture cuts the prefix off a wide
 * locator, narrows the rest, swaps the extension, and looks the name up among the image resources,
 * adding it when it is not there. It then describes the image from the resource's size and type
 * and from texts found in its name. Failures return before the description or the texture word is
 * written.
 */
#include "generated/default/ui/ui_texture_hook.h"

#include <cstring>
#include <string>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_system_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

constexpr uint32_t kAddFlags = 4;
constexpr uint32_t kSourceTypePairs = 4;
// Pairs are tried in this order and the first hit wins. ".dds" stands in the last pair, so
// "menu_bg.dds" gives 1 for "_bg", and 4 is left for names that hold none of the earlier texts.
constexpr uint32_t kSourceTypeOfPair[kSourceTypePairs] = {3, 1, 2, 4};

struct ImageTypeDescription {
    uint32_t bits_per_pixel;
    uint32_t format;
};

// Writes `out` only when it returns true.
bool DescribeImageType(uint32_t type, ImageTypeDescription& out) {
    switch (type) {
        case kImageArgb32:
        case kImageDds:
            out = {32, 0x18280186};
            return true;
        case kImageRgb565:
            out = {16, 0x28280144};
            return true;
        case kImageArgb1555:
            out = {16, 0x18280143};
            return true;
        case kImageLuminance8:
            out = {8, 0x28000002};
            return true;
        default:
            return false;
    }
}

// The path after the locator's prefix, as narrow characters.
std::string WorkingName(const std::u16string& path) {
    std::string name;
    name.reserve(path.size());
    // One character comes out for each UTF-16 unit, so the length check made on the wide text
    // still holds. A surrogate pair becomes two question marks.
    for (char16_t c : path) name.push_back(c < 0x80 ? char(c) : '?');
    return name;
}

uint32_t SourceTypeOf(Guest& g, const std::string& name, uint32_t name_address) {
    for (uint32_t pair = 0; pair < kSourceTypePairs; ++pair) {
        for (uint32_t k = 0; k < 2; ++k) {
            // Pair 2 with k 1 is text 5, "button", 80 bytes into the table. The search below is
            // case-sensitive and covers the whole path, folders included.
            const uint32_t text = ui_data::kSourceTypeTexts + (2 * pair + k) * ui_data::kSourceTypeTextStride;
            const std::string needle = tern::memory::ReadGuestString(text, ui_data::kSourceTypeTextStride);
            if (name.find(needle) != std::string::npos) return kSourceTypeOfPair[pair];
        }
    }
    AssertMsgValue(g, 0, ui_data::kUnknownSourceTypeMessage, name_address);
    return kUiSourceTypeNone;
}

}  // namespace

uint32_t LoadUiTexture(Guest& g, uint32_t, uint32_t locator, GuestPtr<UiTextureDesc> description,
                       uint32_t texture_out) {
    AssertMsg(g, locator != 0, ui_data::kNullLocatorMessage);
    // The report above does not replace this test, which is what keeps a null locator from being
    // read.
    if (locator == 0) return kUiTextureFailed;
    // Read one character past the working name's room, to tell a path that fits from one that does not.
    const std::u16string text =
        tern::memory::ReadGuestWide(locator, kUiLocatorPrefixLength + kUiTextureNameSize);
    // The length is tested first because the subtraction is unsigned and would wrap for a short
    // text. The longest text accepted has 13 + 1023 = 1036 characters.
    if (text.size() < kUiLocatorPrefixLength ||
        text.size() - kUiLocatorPrefixLength > kUiTextureNameSize - 1) {
        AssertMsgValue(g, 0, ui_data::kBadLocatorMessage, uint32_t(text.size()));
        return kUiTextureFailed;
    }
    std::string name = WorkingName(text.substr(kUiLocatorPrefixLength));
    // "icons/play.png" becomes "icons/play.dds"; a name with no dot stays as it is.
    if (size_t dot = name.rfind('.'); dot != std::string::npos) {
        name.resize(dot);
        name += tern::memory::ReadGuestString(ui_data::kImageExtension, kUiTextureNameSize);
        // The new extension can be longer than the old one: 1023 characters ending in ".tg" would
        // become 1024 and leave no room for the terminator.
        if (name.size() > kUiTextureNameSize - 1) return kUiTextureFailed;
    }
    StackBuffer buffer(g, kUiTextureNameSize);
    tern::memory::WriteGuestString(buffer.address(), name, kUiTextureNameSize);
    const GuestPtr<char> path = buffer.As<char>();

    uint32_t image = FindResourceKind1(g, path);
    if (image == 0) {
        AddResourceKind1(g, path, 0, 0, kAddFlags);
        // The result of the add is not looked at; this second lookup tells whether the image now
        // exists.
        image = FindResourceKind1(g, path);
        if (image == 0) return kUiTextureFailed;
    }
    GuestPtr<RenderTarget> resource(image);
    description->width = uint32_t(resource->width);
    description->height = uint32_t(resource->height);
    description->one = 1;
    description->three = 3;
    ImageTypeDescription type{};
    if (DescribeImageType(resource->image_type, type)) {
        description->bits_per_pixel = type.bits_per_pixel;
        description->format = type.format;
    } else {
        AssertMsgValue(g, 0, ui_data::kUnknownImageTypeMessage, uint32_t(resource->image_type));
    }
    description->source_type = SourceTypeOf(g, name, path.address());
    const uint32_t texture = resource->texture;
    Store32(texture_out, texture);
    // This reference is for the receiver, so its release does not use up one the image resource
    // counts on. A zero texture is passed on with result 0 and no reference.
    if (texture) pgl::AddRef(g, texture);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(LoadUiTexture);

namespace {
// The framework's renderer is set up with the hook's entry as its first word.
const TitleDatum kUiTextureHookData[] = {
    DatumU32("ui: render init word 0 (texture hook)", ui_data::kUiRenderInitWords,
             GuestAddressOf<&LoadUiTexture>(), DataOrigin::Chosen),
};
// StartFramework loads this word for UiRenderInit, so it must be in place before InitUiSystem
// runs.
TITLE_DATA_TABLE(kUiTextureHookData);
}  // namespace

}  // namespace title
