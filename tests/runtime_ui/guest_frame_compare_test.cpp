// When a frame counts as a repeat of the one before, so that the plugin may
// show its picture again instead of drawing it: equal values count, shared
// parts need not be the same objects, and a frame whose draws read a texture
// it resolves into only later never repeats. And when two draws may be drawn
// as one: only their vertices and indices differ.

#include "runtime/ui/guest_frame_compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tern::ui::GuestDrawList;
using tern::ui::GuestDrawStep;
using tern::ui::GuestFrame;

GuestDrawStep Draw(float matrix_x) {
    GuestDrawStep s;
    s.kind = GuestDrawStep::Kind::kDraw;
    s.color = {1, 1280, 720};
    s.vertex_shader = {1, true, nullptr};
    s.pixel_shader = {2, false, nullptr};
    s.vertex_bytes = {0x3F, 0x80, 0, 0};
    s.stride = 4;
    s.vertex_constants =
        std::make_shared<const tern::ui::GuestConstants>(tern::ui::GuestConstants{{matrix_x, 0, 0, 1}});
    return s;
}

GuestDrawStep Resolve(uint32_t texture_id) {
    GuestDrawStep s;
    s.kind = GuestDrawStep::Kind::kResolve;
    s.color = {1, 1280, 720};
    s.resolve_texture = 0x100 + texture_id;
    s.resolve_texture_id = texture_id;
    return s;
}

// A menu frame: a list with a rectangle and a text over a model.
GuestFrame MenuFrame() {
    GuestFrame f{0.1f, 0.1f, 0.1f, 1.0f, 1280, 720, {}, {}};
    tern::ui::UiDrawList list;
    list.background_argb = 0xFF000000;
    tern::ui::UiDrawItem rect;
    rect.x1 = 100, rect.y1 = 40, rect.argb = 0xFF00FF00;
    tern::ui::UiDrawItem text;
    text.kind = tern::ui::UiDrawItem::Kind::kText;
    text.text = "PLAY";
    text.text_size = 20;
    list.items = {rect, text};
    f.ui_lists.push_back(list);
    auto draws = std::make_shared<GuestDrawList>();
    draws->steps = {Draw(0.0f)};
    f.draws = draws;
    return f;
}

// The frame's draws, copied so that a case may change them.
GuestDrawList& OwnDraws(GuestFrame& f) {
    auto copy = std::make_shared<GuestDrawList>(*f.draws);
    f.draws = copy;
    return *copy;
}

TEST(GuestFrameCompare, EqualValuesRepeatAndAnyChangeDoesNot) {
    struct Case {
        const char* what;
        std::function<void(GuestFrame&)> change;
        bool repeats;
    };
    const std::vector<Case> cases = {
        {"the same values, all copied", [](GuestFrame& f) { OwnDraws(f); }, true},
        {"equal constants in a new snapshot",
         [](GuestFrame& f) { OwnDraws(f).steps[0].vertex_constants = Draw(0.0f).vertex_constants; }, true},
        {"the clear colour", [](GuestFrame& f) { f.red = 0.2f; }, false},
        {"the size", [](GuestFrame& f) { f.width = 640; }, false},
        {"a list's text", [](GuestFrame& f) { f.ui_lists[0].items[1].text = "PLAX"; }, false},
        {"a rectangle moved", [](GuestFrame& f) { f.ui_lists[0].items[0].x0 = 1; }, false},
        {"a list more", [](GuestFrame& f) { f.ui_lists.push_back(f.ui_lists[0]); }, false},
        {"a draw's constants",
         [](GuestFrame& f) { OwnDraws(f).steps[0].vertex_constants = Draw(0.5f).vertex_constants; }, false},
        {"a draw's vertices",
         [](GuestFrame& f) {
             GuestDrawStep& draw = OwnDraws(f).steps[0];
             std::vector<uint8_t> bytes = draw.vertex_bytes.ToVector();
             bytes[1] = 0x81;
             draw.vertex_bytes = bytes;
         },
         false},
        {"a draw's render state", [](GuestFrame& f) { OwnDraws(f).steps[0].render_states[0] = 2; }, false},
        {"a draw's pixel shader", [](GuestFrame& f) { OwnDraws(f).steps[0].pixel_shader.id = 3; }, false},
        {"a draw more", [](GuestFrame& f) { OwnDraws(f).steps.push_back(Draw(0.0f)); }, false},
        {"no draws", [](GuestFrame& f) { f.draws = nullptr; }, false},
    };
    const GuestFrame before = MenuFrame();
    for (const Case& c : cases) {
        GuestFrame frame = before;
        c.change(frame);
        EXPECT_EQ(tern::ui::FrameRepeats(frame, before), c.repeats) << c.what;
    }
}

TEST(GuestFrameCompare, AFrameThatReadsWhatItResolvesLaterNeverRepeats) {
    GuestFrame frame = MenuFrame();
    GuestDrawList& draws = OwnDraws(frame);
    // Draws the last paint's texture 7, then resolves into texture 7.
    draws.steps[0].samplers[0].texture = 0x107;
    draws.steps[0].samplers[0].texture_id = 7;
    draws.steps.push_back(Resolve(7));
    EXPECT_FALSE(tern::ui::FrameRepeats(frame, frame));

    // Resolved first and sampled after: the same each paint.
    std::swap(draws.steps[0], draws.steps[1]);
    EXPECT_TRUE(tern::ui::FrameRepeats(frame, frame));
    const GuestFrame copy = frame;
    EXPECT_TRUE(tern::ui::FrameRepeats(copy, frame));
}

TEST(GuestFrameCompare, DrawsThatDifferOnlyInTheirVerticesShareTheirState) {
    const GuestDrawStep first = Draw(0.0f);
    GuestDrawStep other_vertices = Draw(0.0f);
    other_vertices.vertex_bytes = {0x40, 0, 0, 0, 0x40, 0x40, 0, 0};
    other_vertices.indices = {1, 0};
    EXPECT_TRUE(tern::ui::SameDrawState(first, other_vertices));
    EXPECT_FALSE(tern::ui::SameDrawState(first, Draw(0.5f))) << "another matrix";
    GuestDrawStep other_texture = Draw(0.0f);
    other_texture.samplers[0].texture = 0x108;
    EXPECT_FALSE(tern::ui::SameDrawState(first, other_texture));
    GuestDrawStep blended = Draw(0.0f);
    blended.render_states[1] = 1;
    EXPECT_FALSE(tern::ui::SameDrawState(first, blended));
}

}  // namespace
