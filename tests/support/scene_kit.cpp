/*
 * Runs the title's UI system under test control, with queued keys for input and a clock that moves
 * only when frames are pumped. The constructor installs both and then starts the UI. A test
 * usually writes scene files, opens and shows a scene, queues keys or sends messages, and pumps
 * frames so that the UI reacts. The clock callback and the input source refer to this object, so
 * the destructor takes them out again.
 */
#include "tests/support/scene_kit.h"

#include <deque>

#include "generated/default/scenes/scene_class_registry.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_manager_data.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_system_data.h"
#include "runtime/input/input_system.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace test {

namespace {

using tern::input::X_INPUT_KEYSTROKE;

constexpr uint64_t kTicksPerSecond = 1000000;
constexpr uint64_t kClockStart = kTicksPerSecond;  // a zero time would make the first step count nothing
// The layers PumpFrames draws after each update, in this order.
constexpr uint32_t kDrawnLayers[] = {0, 2, 3};
constexpr size_t kSceneTextLimit = 31;
constexpr size_t kPathLimit = 1023;

// A guest path under the game data root ("game:\a\b") as the part below the
// root ("a/b").
std::string BelowGameRoot(uint32_t guest_path) {
    std::string path = tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(guest_path, kPathLimit));
    // Cuts through the first ":\", so "game:\a\b" becomes "a/b". A path without a root keeps its
    // full length and just has its slashes turned.
    if (const size_t colon = path.find(":\\"); colon != std::string::npos) path.erase(0, colon + 2);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// Escapes quotes, backslashes and line breaks so that each table entry stays on one line.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// Keystrokes the test queued, handed out one a read.
class QueuedKeys : public tern::system::IInputSystem {
  public:
    std::deque<X_INPUT_KEYSTROKE> queue;
    // The user and flag arguments are ignored, so whoever reads first gets the next key. The key
    // leaves the queue even when `out` is null.
    uint32_t GetKeystroke(uint32_t, uint32_t, X_INPUT_KEYSTROKE* out) override {
        if (queue.empty()) return tern::input::kInputEmpty;
        if (out) *out = queue.front();
        queue.pop_front();
        return tern::input::kInputSuccess;
    }
};

SceneKit::SceneKit() : input_(std::make_unique<tern::input::InputSystem>()), ticks_(kClockStart) {
    auto keys = std::make_unique<QueuedKeys>();
    // The input system takes ownership of the driver; this plain pointer stays usable for as long
    // as input_ keeps it.
    keys_ = keys.get();
    input_->AddDriver(std::move(keys));
    title::xapi::SetInputSource(input_.get());
    // The clock reads ticks_ through `this`, so time stands still between frames however long the
    // test takes.
    title::xapi::SetPerformanceClock([this] { return ticks_; }, kTicksPerSecond);
    EXPECT_EQ(title::InitUiSystem(guest()), 0u);
    EXPECT_EQ(title::RegisterAllSceneClasses(guest()), 0u);
    // Drops what startup logged, so a test sees only its own entries.
    title::xui::ClearLogs();
    ClearReports();
}

SceneKit::~SceneKit() {
    title::ReleaseAppCallbacks(guest(), title::FrontEndCallbackList());
    title::xapi::SetInputSource(nullptr);
    title::xapi::SetPerformanceClock(nullptr, 0);
}

std::string SceneKit::TextOf(title::SceneText text) {
    return tern::text::Utf16ToUtf8(
        tern::memory::ReadGuestWide(title::SceneTextAddress(text), kSceneTextLimit));
}

void SceneKit::WriteScene(const std::string& name, const std::string& content) {
    // The name is appended directly to the base path, with no separator put between them.
    WriteGameFile(BelowGameRoot(title::ui_data::kSceneBasePath) + name, content);
}

void SceneKit::WriteScene(title::SceneText name, const std::string& content) {
    WriteScene(TextOf(name), content);
}

void SceneKit::WriteStringTable(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string table;
    // Only the text is quoted and escaped; the key is written as given.
    for (const auto& [key, text] : entries) table += key + " = " + Quoted(text) + "\n";
    WriteGameFile(BelowGameRoot(title::ui_data::kFrontEndStringTableName), table);
    // A manager made before the file existed holds no table (or an old one): load it again.
    GuestPtr<title::UiManager> manager = title::GetUiManager(guest());
    ASSERT_TRUE(manager);
    if (manager->string_table != 0u) title::xui::UiReleaseStringTable(manager->string_table);
    // Cleared before loading so that the check below cannot pass on the old table's handle.
    manager->string_table = 0;
    title::xui::UiLoadStringTable(guest(), title::ui_data::kFrontEndStringTableName,
                                  manager.address() + offsetof(title::UiManager, string_table));
    EXPECT_NE(uint32_t(manager->string_table), 0u) << "the string table did not load";
}

uint32_t SceneKit::Open(const std::string& name, uint32_t init, uint32_t handle_word, uint32_t* status) {
    const std::u16string wide = tern::text::Utf8ToUtf16(name);
    // Callers may pass their own word when the handle must land at a known address; otherwise a
    // new one is allocated.
    if (handle_word == 0) handle_word = Alloc(4);
    const uint32_t result = title::BuildResourcePathAndOpen(guest(), GuestWideText(wide), handle_word, init);
    if (status) *status = result;
    // A result with the top bit set is negative as a signed number and means failure, so the
    // caller gets 0 and can find the reason in `status`.
    return int32_t(result) < 0 ? 0 : Load32(handle_word);
}

uint32_t SceneKit::Open(title::SceneText name, uint32_t init, uint32_t handle_word, uint32_t* status) {
    return Open(TextOf(name), init, handle_word, status);
}

void SceneKit::Show(uint32_t scene, uint32_t layer) {
    EXPECT_EQ(title::ShowSceneInLayer(guest(), scene, layer, 0xFF), 0u);
}

uint32_t SceneKit::ObjectOf(uint32_t element) { return title::xui::GetElementState(element).object; }

// Only queues a key-down event, with no matching key-up. The UI sees it when a later frame reads
// input.
void SceneKit::PressKey(uint8_t user, uint16_t virtual_key) {
    X_INPUT_KEYSTROKE k{};
    k.virtual_key = virtual_key;
    k.flags = tern::input::kKeystrokeKeyDown;
    k.user_index = user;
    keys_->queue.push_back(k);
}

size_t SceneKit::KeysWaiting() const { return keys_->queue.size(); }

void SceneKit::PumpFrames(uint32_t count, double seconds) {
    for (uint32_t i = 0; i < count; ++i) {
        // The clock moves before the update, so the frame sees the new time. The product is cut to
        // whole ticks: 1/60 of a second adds 16666.
        ticks_ += uint64_t(seconds * double(kTicksPerSecond));
        title::UpdateUiFrame(guest(), 0);
        for (uint32_t layer : kDrawnLayers) title::RenderUiFrame(guest(), layer);
    }
}

// Builds the message in guest memory and sends it at once, without pumping a frame. The words
// become its data block, so four words give a data size of 16; with none, both data and size are
// 0.
uint32_t SceneKit::Send(uint32_t element, uint32_t id, const std::vector<uint32_t>& words,
                        uint32_t* handled) {
    const uint32_t message = Alloc(sizeof(title::xui::UiMessage));
    GuestPtr<title::xui::UiMessage> m(message);
    m->size = 20;
    m->id = id;
    m->handled = 0;
    m->data_size = uint32_t(4 * words.size());
    m->data = 0;
    if (!words.empty()) {
        const uint32_t block = Alloc(uint32_t(4 * words.size()));
        for (size_t i = 0; i < words.size(); ++i) Store32(block + 4 * uint32_t(i), words[i]);
        m->data = block;
    }
    const uint32_t result = title::xui::UiSendMessage(guest(), element, message);
    // Read back from the guest message after the call; it was set to 0 before, so a nonzero value
    // was written during the send.
    if (handled) *handled = m->handled;
    return result;
}

// Sends the notification straight to the scene instead of going through the key queue. The last
// data word is the address of a record whose first byte is the user.
uint32_t SceneKit::Press(uint32_t scene, uint32_t source, uint8_t user, uint32_t* handled) {
    const uint32_t record = Alloc(4);
    Store8(record, user);
    return Send(scene, title::xui::kMsgNotify, {1, source, 0, record}, handled);
}

void SceneKit::PumpKeys() {
    // One frame reads one key; a key no frame takes would otherwise spin forever.
    for (size_t frames = keys_->queue.size(); frames > 0 && !keys_->queue.empty(); --frames) PumpFrames();
    // Keys still queued here fail the test but stay in the queue, where later frames could read
    // them.
    EXPECT_TRUE(keys_->queue.empty()) << "a key was not read";
}

}  // namespace test
