// A second person on a game controller, from the team selection into the
// match, in one process: the runtime's SDL input driver sees an SDL virtual
// controller beside the keyboard; the selection gives side B to it; the match
// is then set up from what the selection left (the match options text the
// application writes from the side words, the input mode the selection passes
// on, the controllers it chose) and the match takes that controller's stick
// through the game pads, the session's sampling and the input log.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/app/match_input_log.h"
#include "generated/default/app/match_options_text.h"
#include "generated/default/app/network_session.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/match/driver_data.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/match/match_record.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/game_pad.h"
#include "runtime/input/input_system.h"
#include "runtime/input/sdl_input_driver.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/menus/selection_scene_fixture.h"
#include "tests/sim/sim_step_world.h"
#include "tests/support/virtual_controller.h"

namespace second_player_match_test {

using namespace title;

constexpr uint16_t kA = 0x5800;
constexpr int32_t kLivePlay = 3;

// The one SDL driver both stages read: it opens a controller only when SDL
// announces it, so a second driver made later would never see the one
// already plugged in.
class SharedDriver : public tern::system::IInputSystem {
  public:
    explicit SharedDriver(tern::system::IInputSystem& driver) : driver_(driver) {}
    void HandleHostEvent(const void* event) override { driver_.HandleHostEvent(event); }
    uint32_t GetState(uint32_t user, tern::input::X_INPUT_STATE* out) override {
        return driver_.GetState(user, out);
    }
    uint32_t GetTitleState(uint32_t user, tern::input::X_INPUT_STATE* out) override {
        return driver_.GetTitleState(user, out);
    }
    uint32_t SetState(uint32_t user, const tern::input::X_INPUT_VIBRATION* v) override {
        return driver_.SetState(user, v);
    }
    uint32_t GetKeystroke(uint32_t user, uint32_t flags, tern::input::X_INPUT_KEYSTROKE* out) override {
        return driver_.GetKeystroke(user, flags, out);
    }
    void ClearKeystrokes() override { driver_.ClearKeystrokes(); }
    uint16_t TakeUnreadPresses(uint32_t user) override { return driver_.TakeUnreadPresses(user); }
    uint16_t ButtonsOfKey(uint32_t key, bool shift) override { return driver_.ButtonsOfKey(key, shift); }

  private:
    tern::system::IInputSystem& driver_;
};

// What the selection leaves for the match.
struct SelectionResult {
    uint32_t side_words[2] = {0xEE, 0xEE};
    int32_t controllers[2] = {-1, -1};
    std::vector<uint32_t> next_scene_values;  // the creation value the options scene gets: the input mode
    std::string options_text;
};

// The selection stage: the keyboard is player 1, the controller joins with
// Start and confirms side B with A, the keyboard's A advances; then the
// application writes its match options text from the side words.
class SelectionStage : public test::SelectionSceneFixture {
  public:
    void TestBody() override {}

    SelectionResult Run(tern::ui::SDLWindowedAppContext& context, tern::ui::Window& window,
                        tern::system::IInputSystem& sdl, SDL_Joystick* joystick) {
        EXPECT_TRUE(Input().AddDriver(std::make_unique<SharedDriver>(sdl)));
        Input().AttachWindow(&window);
        EXPECT_TRUE(PumpUntil(context, [&] { return ControllerButtons() == 0; }))
            << "the controller never joined as user 1";

        xapi::SetSigninState(1, xapi::kSignedInLocally);
        GuestPtr<UiManager> manager = GetUiManager(guest());
        ActiveUserIndex(*manager) = 0;
        OpenSelection(0, 0, 0, 0);
        SetUserInputRedirect(guest(), 1);
        PressController(context, joystick, SDL_CONTROLLER_BUTTON_START, tern::input::kButtonStart);
        ClearUserInputRedirect(guest(), 1);
        PressKey(0, kA);
        PumpKeys();
        PressController(context, joystick, SDL_CONTROLLER_BUTTON_A, tern::input::kButtonA);
        PressKey(0, kA);
        PumpKeys();

        SelectionResult r;
        r.side_words[0] = Load32(control_words_);
        r.side_words[1] = Load32(control_words_ + 4);
        r.controllers[0] = manager->controller[0];
        r.controllers[1] = manager->controller[1];
        r.next_scene_values = ProbeValues();
        StackBuffer word(guest(), 4);
        WriteMatchOptionsText(guest(), 0, GuestPtr<be<uint32_t>>(word.address()));
        for (uint32_t at = Load32(word.address()); at != 0 && Load8(at) != 0; ++at)
            r.options_text += char(Load8(at));

        Input().DetachWindow();
        xapi::ResetConsoleConfig();
        return r;
    }
};

// The match stage: the match set up from the selection's text, the game pads
// and the input log as the application makes them, the log's frames the
// ones the match takes.
class MatchStage : public test::SimStepWorld {
  public:
    MatchStage() : SimStepWorld(true) {}

    void SetUp(const SelectionResult& selection, int32_t input_mode) {
        StartMatchFromOptions(selection.options_text);
        GuestPtr<UiManager> ui = GetUiManager(guest());
        ui->controller[0] = selection.controllers[0];
        ui->controller[1] = selection.controllers[1];
        pads_ = Alloc(16);
        CreateGamePads(guest(), GuestPtr<GuestPtr<GamePad>>(pads_));
        log_ = Alloc(match_input_log::kSize);
        ConstructMatchInputLog(guest(), log_);
        SetMatchInputMode(guest(), log_, input_mode);
        ResetMatchInputLog(guest(), log_);
        Store32(driver_data::kTitleAppInputLog, log_);
        Patch(driver_calls::kIsInputFrameReady, &TranslatedEntry<&IsMatchInputFrameComplete>);
        Patch(driver_calls::kTakeInputFrame, &TranslatedEntry<&TakeMatchInputFrame>);
        Patch(driver_calls::kPeekInputFrame, &TranslatedEntry<&PeekMatchInputFrame>);
    }

    // One frame of the application's match work: the pads read, the
    // session's sample into the log, the match's step.
    void Frame() {
        UpdateGamePads(guest(), GuestPtr<GuestPtr<GamePad>>(pads_));
        UpdateNetworkSession(guest(), log_, step_length, pads_);
        StepMatchSimulation(guest(), match, step_length);
    }

    // The player pad `pad` drives now, or none.
    GuestPtr<Player> PadPlayer(int32_t pad) {
        for (int i = 0; i < kPlayerSlotCount; ++i)
            if (int32_t(SlotPlayer(i)->pad) == pad) return SlotPlayer(i);
        return GuestPtr<Player>(0u);
    }
    int32_t Phase() { return MatchPlayState()->phase; }
    uint32_t log() const { return log_; }
    uint32_t Pad(int32_t controller) const { return Load32(pads_ + 4 * uint32_t(controller)); }
    GuestPtr<Team> TeamRecord(int side) { return TeamOf(match, side); }

  private:
    uint32_t pads_ = 0;
    uint32_t log_ = 0;
};

struct Move {
    float dx = 0.0f, dy = 0.0f;
    int32_t steps = 0;  // steps the same player kept pad 1 and play was live
};

TEST(SecondPlayerMatchWindowTest, TheControllerThatTookSideBMovesASide1PlayerTheWayItsStickPoints) {
    tern::ui::SDLWindowedAppContext context;
    if (!context.Initialize()) GTEST_SKIP() << "needs a display";
    const auto window = test::SelectionSceneFixture::OpenWindow(context, "second player");
    ASSERT_TRUE(window);
    const std::unique_ptr<tern::system::IInputSystem> sdl = tern::input::CreateDefaultInputSystem(true);
    test::VirtualController controller("second player");
    ASSERT_TRUE(controller.plugged()) << SDL_GetError();

    SelectionResult selection;
    {
        SelectionStage stage;
        selection = stage.Run(context, *window, *sdl, controller.joystick());
    }
    ASSERT_EQ(selection.side_words[0], 0u);
    ASSERT_EQ(selection.side_words[1], 1u) << "side B is played by the controller";
    ASSERT_EQ(selection.controllers[1], 1) << "the second player is controller 1";
    ASSERT_EQ(selection.next_scene_values.size(), 1u);
    const int32_t input_mode = int32_t(selection.next_scene_values[0]);
    std::cout << "selection: side words " << selection.side_words[0] << "/" << selection.side_words[1]
              << ", controllers " << selection.controllers[0] << "/" << selection.controllers[1]
              << ", input mode " << input_mode << "\n";

    tern::input::InputSystem input;
    ASSERT_TRUE(input.AddDriver(std::make_unique<SharedDriver>(*sdl)));
    input.AttachWindow(window.get());
    xapi::SetInputSource(&input);
    MatchStage m;
    m.SetUp(selection, input_mode);
    EXPECT_EQ(int32_t(Load32(kPad0SideWord)), 0);
    EXPECT_EQ(int32_t(Load32(kPad1SideWord)), 1) << "pad 1 plays side 1 after the options text";
    EXPECT_EQ(int32_t(m.TeamRecord(0)->pad_count), 1);
    EXPECT_EQ(int32_t(m.TeamRecord(1)->pad_count), 1);

    const auto pump = [&] { context.PumpOnce(0); };
    const auto stick_reads = [&](int16_t x, int16_t y) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            tern::input::X_INPUT_STATE state{};
            if (input.GetStateForUI(1, &state) == tern::input::kInputSuccess &&
                (x == 0 ? state.gamepad.thumb_lx == 0 : (state.gamepad.thumb_lx > 0) == (x > 0)) &&
                // The host's stick grows downwards, the console's upwards.
                (y == 0 ? state.gamepad.thumb_ly == 0 : (state.gamepad.thumb_ly > 0) == (y < 0)))
                return true;
            if (std::chrono::steady_clock::now() > end) return false;
            context.PumpOnce(5);
        }
    };
    const auto set_stick = [&](int16_t x, int16_t y) {
        SDL_JoystickSetVirtualAxis(controller.joystick(), SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(controller.joystick(), SDL_CONTROLLER_AXIS_LEFTY, y);
        return stick_reads(x, y);
    };

    // Neutral until play is live.
    ASSERT_TRUE(set_stick(0, 0));
    int32_t step = 0;
    for (; step < 3000 && m.Phase() != kLivePlay; ++step) {
        pump();
        m.Frame();
    }
    std::cout << "live play after " << step << " frames\n";
    ASSERT_EQ(m.Phase(), kLivePlay);
    EXPECT_EQ(Load32(m.log() + match_input_log::kPadObject0 + 4), m.Pad(1)) << "pad 1 is controller 1's";

    // The stick held one way for a second of live play; how the player pad 1
    // drives moves in its second half, once the turn is made (a change of
    // player or of phase counts no step).
    const auto hold = [&](int16_t x, int16_t y) {
        EXPECT_TRUE(set_stick(x, y));
        Move move;
        for (int32_t i = 0; i < 60; ++i) {
            const GuestPtr<Player> before = m.PadPlayer(1);
            EXPECT_TRUE(before) << "no player follows pad 1";
            if (!before) return move;
            EXPECT_EQ(int32_t(before->side), 1) << "pad 1 drives a side-1 player";
            const float x0 = GuestPtr<be<float>>(before->position)[0];
            const float y0 = GuestPtr<be<float>>(before->position)[1];
            pump();
            m.Frame();
            if (i < 30 || m.PadPlayer(1).address() != before.address() || m.Phase() != kLivePlay) continue;
            move.dx += float(GuestPtr<be<float>>(before->position)[0]) - x0;
            move.dy += float(GuestPtr<be<float>>(before->position)[1]) - y0;
            ++move.steps;
        }
        return move;
    };
    // On screen the court's +x end is on the right and its -y side is the far
    // sideline, away from the camera.
    struct StickCase {
        const char* name;
        int16_t x, y;          // the host stick (SDL: y grows downwards)
        float want_x, want_y;  // the court direction it should move the player in
    };
    const StickCase cases[] = {
        {"right", 32767, 0, 1.0f, 0.0f},
        {"left", -32767, 0, -1.0f, 0.0f},
        {"up (away from the camera)", 0, -32767, 0.0f, -1.0f},
        {"down (toward the camera)", 0, 32767, 0.0f, 1.0f},
    };
    for (const StickCase& c : cases) {
        const Move move = hold(c.x, c.y);
        std::cout << "stick " << c.name << ": pad 1's player moved (" << move.dx << ", " << move.dy
                  << ") over " << move.steps << " steps\n";
        EXPECT_GT(move.steps, 20) << c.name;
        const float along = move.dx * c.want_x + move.dy * c.want_y;
        const float across = move.dx * c.want_y - move.dy * c.want_x;
        EXPECT_GT(along, 0.5f) << c.name;
        EXPECT_LT(std::abs(across), along * 0.5f) << c.name;
    }
    ASSERT_TRUE(set_stick(0, 0));

    xapi::SetInputSource(nullptr);
    input.DetachWindow();
    controller.Unplug();
}

}  // namespace second_player_match_test
