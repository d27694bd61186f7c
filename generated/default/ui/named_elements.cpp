/*
 * Connects code to interface elements by name. BindNamedElements clears the variables a table
 * points to, lets FindNamedChildren walk the element tree and store matching handles, and can then
 * assert on names that weren't found. PlayNamedAnimation is independent of this and plays the
 * stretch of an element's timeline between two named frames.
 */
#include "generated/default/ui/named_elements.h"

#include "generated/default/core/assert.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_input_data.h"

namespace title {

using namespace ui_data;

namespace {

constexpr int32_t kEndFrameNameCapacity = 256;  // wide characters

bool SameWideIdentifier(uint32_t a, uint32_t b) {
    // A table row without an identifier names no element.
    if (a == 0 || b == 0) return false;
    // Steps by two bytes, one wide character. The difference is tested before the terminator, so
    // "ab" and "abc" part at the third character and neither string is read past its end. Case
    // matters.
    for (uint32_t i = 0;; i += 2) {
        const uint16_t c = Load16(a + i);
        if (c != Load16(b + i)) return false;
        if (c == 0) return true;
    }
}

void BindMatchingEntries(uint32_t child, uint32_t identifier, GuestPtr<NamedElementEntry> table,
                         int32_t count) {
    // Every equal row is written: no early exit.
    for (int32_t i = 0; i < count; ++i) {
        const NamedElementEntry& entry = table[uint32_t(i)];
        if (SameWideIdentifier(identifier, entry.identifier)) Store32(entry.target, child);
    }
}

}  // namespace

void BindNamedElements(Guest& g, uint32_t parent, GuestPtr<NamedElementEntry> table, int32_t count,
                       uint8_t report, uint8_t recurse) {
    // Cleared before the walk, so a name that isn't found leaves 0 instead of an old handle, and
    // the report below can tell the two apart.
    for (int32_t i = 0; i < count; ++i) Store32(table[uint32_t(i)].target, 0);
    FindNamedChildren(g, parent, table, count, recurse);
    if (report == 0) return;
    // Checked only after the whole walk, because a name may turn up in the last child or deep
    // inside it.
    for (int32_t i = 0; i < count; ++i) {
        const NamedElementEntry& entry = table[uint32_t(i)];
        AssertMsgWide(g, Load32(entry.target) != 0 ? 1u : 0u, kNamedElementMissingMessage,
                      uint32_t(entry.identifier));
    }
}
TITLE_FUNCTION_SYNTHETIC(BindNamedElements);

void FindNamedChildren(Guest& g, uint32_t parent, GuestPtr<NamedElementEntry> table, int32_t count,
                       uint8_t recurse) {
    // Each level of the recursion has its own two words, so a nested walk can't overwrite the
    // child this level is on.
    StackBuffer words(g, 8);
    const uint32_t child_word = words.address();
    const uint32_t identifier_word = words.address() + 4;
    xui::UiGetFirstChild(parent, child_word);
    uint32_t child = Load32(child_word);
    while (child != 0) {
        // Reset for each child; otherwise a failed query could leave the previous sibling's
        // identifier and bind the wrong element.
        Store32(identifier_word, 0);
        const int32_t status = int32_t(xui::UiGetElementId(child, identifier_word));
        const uint32_t identifier = Load32(identifier_word);
        if (identifier == 0) {
            // A child without an identifier is reported but not skipped entirely: its own children
            // are still searched when recursion is on.
            AssertMsgValue(g, identifier, kElementWithoutIdMessage);
        } else if (status >= 0 && count > 0) {
            BindMatchingEntries(child, identifier, table, count);
        }
        // Children are searched after their parent is bound and before its next sibling. If two
        // elements share an identifier, the one met last in this order keeps the target.
        if (recurse != 0) FindNamedChildren(g, child, table, count, recurse);
        xui::UiGetNextSibling(child, child_word);
        child = Load32(child_word);
    }
}
TITLE_FUNCTION_SYNTHETIC(FindNamedChildren);

void PlayNamedAnimation(Guest& g, uint32_t element, uint32_t name, uint8_t recurse) {
    if (element == 0) return;
    StackBuffer table_word(g, 4);
    xui::UiGetTimelineFrames(element, table_word.address());
    const uint32_t frames = Load32(table_word.address());
    if (frames == 0) return;
    // The frame name is the format's argument, never the format.
    StackBuffer end_name(g, 2 * kEndFrameNameCapacity);
    FormatText(g, end_name.address(), kEndFrameNameCapacity, kEndFrameFormat, name);
    const uint32_t start_frame = xui::UiFindNamedFrame(frames, name);
    const uint32_t end_frame = xui::UiFindNamedFrame(frames, end_name.address());
    if (start_frame == 0) return;
    const int32_t start = int32_t(Load32(start_frame + 4));
    // The frame number is read at offset 4 of the frame record. Without a matching end frame the
    // stop equals the start: a start at 40 plays from 40 to 40 and doesn't run on into the frames
    // after it.
    const int32_t stop = end_frame != 0 ? int32_t(Load32(end_frame + 4)) : start;
    xui::UiPlayTimeline(element, start, start, stop, 0, recurse);
}
TITLE_FUNCTION_SYNTHETIC(PlayNamedAnimation);

}  // namespace title
