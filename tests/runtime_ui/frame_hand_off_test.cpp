// The title's render thread hands each frame to the thread that paints it:
// the recorded draws and UI lists change hands by pointer, and a paint that
// holds a frame never holds up the next one.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "runtime/ui/presenter.h"

namespace frame_hand_off_test {

using tern::ui::GuestDrawList;
using tern::ui::GuestDrawStep;
using tern::ui::GuestFrame;
using tern::ui::UiDrawItem;
using tern::ui::UiDrawList;

// Stands in for a real presenter with no window or painting, so the tests exercise only the base
// class's hand-off. SubmitGuestFrame stores a frame together with the UI lists submitted before
// it, and shared_guest_frame gives the painter shared ownership of the latest one. Comparing
// addresses shows that nothing was copied, and reference counts show when a frame is let go.
class BarePresenter : public tern::ui::Presenter {
  public:
    bool SetWindowFromUIThread(tern::ui::Window*) override { return true; }
    bool PaintFromUIThread() override { return true; }
};

// Leaves a second reference to the list in draws, so a test can compare pointers and count owners
// after the frame has been moved away.
GuestFrame FrameWithOneDraw(uint8_t first_byte, std::shared_ptr<const GuestDrawList>& draws) {
    auto list = std::make_shared<GuestDrawList>();
    GuestDrawStep step;
    step.vertex_bytes = std::vector<uint8_t>(4096, first_byte);
    list->steps.push_back(std::move(step));
    draws = list;
    GuestFrame frame{0, 0, 0, 1, 1280, 720, {}, {}};
    frame.draws = draws;
    return frame;
}

TEST(FrameHandOff, DrawsAndUiListsReachThePainterWithoutACopy) {
    BarePresenter presenter;
    UiDrawList ui;
    ui.items.resize(32, UiDrawItem{});
    // Taken before the move: moving a vector keeps its buffer, so the same address must turn up in
    // the painted frame.
    const UiDrawItem* items = ui.items.data();
    presenter.SubmitUiList(std::move(ui));
    std::shared_ptr<const GuestDrawList> draws;
    presenter.SubmitGuestFrame(FrameWithOneDraw(7, draws));
    const uint8_t* vertex_bytes = draws->steps[0].vertex_bytes.data();

    const auto painted = presenter.shared_guest_frame();
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->draws, draws) << "the list the library made, not a copy";
    EXPECT_EQ(painted->draws->steps[0].vertex_bytes.data(), vertex_bytes);
    ASSERT_EQ(painted->ui_lists.size(), 1u);
    EXPECT_EQ(painted->ui_lists[0].items.data(), items) << "the UI list moved into the frame";
    EXPECT_EQ(presenter.shared_guest_frame(), painted) << "every paint of it reads the same frame";
}

TEST(FrameHandOff, APaintHoldingAFrameDoesNotHoldUpTheNext) {
    BarePresenter presenter;
    std::shared_ptr<const GuestDrawList> first_draws, second_draws;
    presenter.SubmitGuestFrame(FrameWithOneDraw(1, first_draws));

    // taken tells the test that the painter holds the frame; finish keeps it held until the submit
    // has been tried.
    std::promise<void> taken, finish;
    std::shared_future<void> finish_signal = finish.get_future().share();
    std::thread painter([&] {
        const auto frame = presenter.shared_guest_frame();
        taken.set_value();
        finish_signal.wait();  // a long paint
        EXPECT_EQ(frame->draws->steps[0].vertex_bytes[0], 1) << "the frame being painted stays whole";
    });
    taken.get_future().wait();
    // The render thread submits while the paint is under way; were a lock held
    // across the paint, this would wait for it forever.
    auto submitted = std::async(std::launch::async,
                                [&] { presenter.SubmitGuestFrame(FrameWithOneDraw(2, second_draws)); });
    const bool done = submitted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Released and joined before the assertion, which returns on failure: destroying a joinable
    // thread would end the process, and a blocked submit would stall the future's destructor.
    finish.set_value();
    painter.join();
    ASSERT_TRUE(done) << "a submit waited for a paint";
    EXPECT_EQ(presenter.shared_guest_frame()->draws, second_draws);
    // The one owner left is first_draws itself; the painter's reference ended with its thread.
    EXPECT_EQ(first_draws.use_count(), 1) << "the replaced frame is let go once its paint ends";
}

TEST(FrameHandOff, AFrameThatRecordedNothingShowsTheLastDrawsAgain) {
    BarePresenter presenter;
    std::shared_ptr<const GuestDrawList> draws;
    presenter.SubmitGuestFrame(FrameWithOneDraw(3, draws));
    // No draws are set in this frame, so the presenter has to carry over the list from the frame
    // before.
    presenter.SubmitGuestFrame(GuestFrame{0, 0, 0, 1, 1280, 720, {}, {}});
    EXPECT_EQ(presenter.shared_guest_frame()->draws, draws);
    std::shared_ptr<const GuestDrawList> next;
    presenter.SubmitGuestFrame(FrameWithOneDraw(4, next));
    EXPECT_EQ(presenter.shared_guest_frame()->draws, next) << "a frame that drew shows its own";
}

}  // namespace frame_hand_off_test
