#pragma once
// The scene test kit: the UI system started over a fresh game folder with the
// title's scene classes registered; scene files and the front-end string
// table written where the title opens them; UI frames run on a clock the test
// moves, reading pad keystrokes the test queues; and the UI framework's own
// view of elements, focus and its logs to check what a scene did.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/scenes/scene_texts.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "tests/support/xui_fixture.h"

namespace tern::input {
class InputSystem;
}

namespace test {

class QueuedKeys;

class SceneKit : public XuiFixture {
  public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

  protected:
    SceneKit();
    ~SceneKit() override;

    // A scene text (file name, key, identifier) as UTF-8.
    static std::string TextOf(title::SceneText text);

    // Writes a scene file where the title's scene opener looks for that name.
    void WriteScene(const std::string& name, const std::string& content);
    void WriteScene(title::SceneText name, const std::string& content);
    // Writes the front-end string table (key, text) and has the UI manager load it.
    void WriteStringTable(const std::vector<std::pair<std::string, std::string>>& entries);

    // Opens a scene through the title's opener into `handle_word` (0: a word of
    // the kit's own) with `init` as creation data; the handle, 0 on failure.
    uint32_t Open(const std::string& name, uint32_t init = 0, uint32_t handle_word = 0,
                  uint32_t* status = nullptr);
    uint32_t Open(title::SceneText name, uint32_t init = 0, uint32_t handle_word = 0,
                  uint32_t* status = nullptr);
    // Shows a scene in a front-end layer (0 to 3) for every user.
    void Show(uint32_t scene, uint32_t layer = 0);
    // The title object behind an element, 0 when none.
    static uint32_t ObjectOf(uint32_t element);

    // A pad key pressed by `user`; each frame reads at most one.
    void PressKey(uint8_t user, uint16_t virtual_key);
    size_t KeysWaiting() const;
    // Runs `count` UI frames: the clock moves on by `seconds`, then the frame
    // step (pads, one keystroke, timers) and the drawing of layers 0, 2 and 3,
    // which sends every shown scene message 0.
    void PumpFrames(uint32_t count = 1, double seconds = kFrameSeconds);
    // Frames until every waiting key is read.
    void PumpKeys();
    // The input system the title's pad and keystroke reads go to: a test may add drivers.
    tern::input::InputSystem& Input() { return *input_; }

    // Sends a message with a data block of `words` (none: no block) to an
    // element; the result, and the handled word through `handled`.
    uint32_t Send(uint32_t element, uint32_t id, const std::vector<uint32_t>& words = {},
                  uint32_t* handled = nullptr);
    // A press (message 14, code 1) of `source` by `user` sent to `scene`.
    uint32_t Press(uint32_t scene, uint32_t source, uint8_t user = 0, uint32_t* handled = nullptr);

    // The framework's view.
    static title::xui::ElementState State(uint32_t element) { return title::xui::GetElementState(element); }
    static uint32_t FocusOf(uint8_t user) { return title::xui::FocusOf(user); }
    static std::string Tree(uint32_t root) { return title::xui::DumpTree(root); }

  private:
    std::unique_ptr<tern::input::InputSystem> input_;
    QueuedKeys* keys_ = nullptr;  // owned by input_
    uint64_t ticks_ = 0;
};

}  // namespace test
