/*
 * Feeds SDL keyboard and controller events into per-user pad states and hands them to the title
 * and the host's UI. An event changes a controller slot or the table of held keys, then UpdateUser
 * merges both sources, queues keystrokes for what changed and passes the new state to
 * QueueForTitle. GetTitleState takes those states one at a time, while GetState just looks at the
 * newest. One mutex guards the shared state: the entry points lock it, and FindController,
 * IsConnected, EvaluateKeyboard, UpdateUser and QueueForTitle expect it held, because it is not
 * recursive.
 */
#include "runtime/input/sdl_input_driver.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/input/keybind_flags.h"
#include "runtime/ui/ui_log.h"
#include "runtime/ui/virtual_key.h"

namespace tern::input {

namespace {

// An analog input counts as a key only strictly beyond its threshold: a trigger at 30 is up and at
// 31 is down. The stick threshold is half of the axis range.
constexpr uint8_t kTriggerThreshold = 30;
constexpr int kStickThreshold = 16384;

struct ButtonKey {
    uint16_t button;
    uint16_t virtual_key;
};
// The order here is also the order in which buttons that change in the same update are queued as
// keystrokes.
constexpr ButtonKey kButtonKeys[] = {
    {kButtonA, kVkPadA},
    {kButtonB, kVkPadB},
    {kButtonX, kVkPadX},
    {kButtonY, kVkPadY},
    {kButtonRightShoulder, kVkPadRightShoulder},
    {kButtonLeftShoulder, kVkPadLeftShoulder},
    {kButtonDpadUp, kVkPadDpadUp},
    {kButtonDpadDown, kVkPadDpadDown},
    {kButtonDpadLeft, kVkPadDpadLeft},
    {kButtonDpadRight, kVkPadDpadRight},
    {kButtonStart, kVkPadStart},
    {kButtonBack, kVkPadBack},
    {kButtonLeftThumb, kVkPadLeftThumbPress},
    {kButtonRightThumb, kVkPadRightThumbPress},
};

// Every pad virtual key that is down in a state: its buttons and directions.
std::vector<uint16_t> KeysDown(const PadState& pad) {
    // Keys are added in a fixed order, so two states with the same keys down give equal vectors.
    // QueueForTitle relies on this when it compares them with ==.
    std::vector<uint16_t> keys;
    for (const auto& entry : kButtonKeys) {
        if (pad.buttons & entry.button) keys.push_back(entry.virtual_key);
    }
    if (pad.left_trigger > kTriggerThreshold) keys.push_back(kVkPadLeftTrigger);
    if (pad.right_trigger > kTriggerThreshold) keys.push_back(kVkPadRightTrigger);
    if (pad.thumb_ly > kStickThreshold) keys.push_back(kVkPadLeftThumbUp);
    if (pad.thumb_ly < -kStickThreshold) keys.push_back(kVkPadLeftThumbDown);
    if (pad.thumb_lx > kStickThreshold) keys.push_back(kVkPadLeftThumbRight);
    if (pad.thumb_lx < -kStickThreshold) keys.push_back(kVkPadLeftThumbLeft);
    if (pad.thumb_ry > kStickThreshold) keys.push_back(kVkPadRightThumbUp);
    if (pad.thumb_ry < -kStickThreshold) keys.push_back(kVkPadRightThumbDown);
    if (pad.thumb_rx > kStickThreshold) keys.push_back(kVkPadRightThumbRight);
    if (pad.thumb_rx < -kStickThreshold) keys.push_back(kVkPadRightThumbLeft);
    return keys;
}

bool Contains(const std::vector<uint16_t>& keys, uint16_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Negating -32768 gives 32768, which does not fit in int16_t, so that one value is clamped to
// 32767.
int16_t FlipY(int16_t value) { return value == -32768 ? int16_t(32767) : int16_t(-value); }

}  // namespace

// Without the keyboard as a pad, no flag is read and no callback is registered, so key binding
// changes do not reach this driver.
SDLInputDriver::SDLInputDriver(bool keyboard_as_pad) : keyboard_as_pad_(keyboard_as_pad) {
    if (!keyboard_as_pad_) return;
    // The key lists come from the key binding flags, now and whenever one changes.
    for (size_t i = 0; i < size_t(PadInput::kCount); ++i) {
        const PadInput input = PadInput(i);
        const std::string_view flag = KeybindFlagName(input);
        // If the flag is not found, the input keeps the default keys that the mapping was
        // constructed with.
        if (cvar::GetFlagInfo(flag)) SetKeyboardKeys(input, cvar::GetFlagByName(flag));
        // The callback captures this, so its id is kept for the destructor to unregister. The
        // input is captured by value because the loop variable is gone by the time a flag changes.
        keybind_callbacks_.push_back(cvar::RegisterChangeCallback(
            flag,
            [this, input](const std::string&, const std::string& keys) { SetKeyboardKeys(input, keys); }));
    }
}

SDLInputDriver::~SDLInputDriver() {
    // The callbacks go first, so that a flag change cannot call into a driver that is being torn
    // down.
    for (cvar::CallbackId id : keybind_callbacks_) cvar::UnregisterChangeCallback(id);
    for (auto& controller : controllers_) {
        if (controller.handle) SDL_GameControllerClose(controller.handle);
    }
}

Status SDLInputDriver::Setup() { return kStatusSuccess; }

// The pointer must refer to an SDL_Event, since the cast cannot check it; null is ignored.
void SDLInputDriver::HandleHostEvent(const void* event) {
    if (event) HandleEvent(*static_cast<const SDL_Event*>(event));
}

void SDLInputDriver::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!keyboard_as_pad_) return;
            // Scancodes name the physical position of a key, so the bindings do not move with the
            // host's keyboard layout.
            uint32_t vk = ui::VirtualKeyFromScancode(event.key.keysym.scancode);
            if (vk == ui::kVkNone) return;
            std::lock_guard lock(mutex_);
            bool down = event.type == SDL_KEYDOWN;
            keys_down_[vk] = down;
            auto either = [this](uint32_t left, uint32_t right) {
                return keys_down_[left] || keys_down_[right];
            };
            // The generic modifiers are derived from both sides, so releasing left Shift while
            // right Shift is held leaves Shift down. This has to follow the update of
            // keys_down_[vk] and come before EvaluateKeyboard, which asks for kVkShift.
            keys_down_[ui::kVkShift] = either(ui::kVkLShift, ui::kVkRShift);
            keys_down_[ui::kVkControl] = either(ui::kVkLControl, ui::kVkRControl);
            keys_down_[ui::kVkMenu] = either(ui::kVkLMenu, ui::kVkRMenu);
            EvaluateKeyboard();
            UpdateUser(0);
            return;
        }
        case SDL_WINDOWEVENT:
            // Keys released while the window had no focus never report it.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && keyboard_as_pad_) {
                std::lock_guard lock(mutex_);
                // Clearing the held keys and the pad they pressed makes UpdateUser queue the
                // key-up keystrokes. What a controller holds on user 0 stays down.
                keys_down_.fill(false);
                keyboard_pad_ = {};
                UpdateUser(0);
            }
            return;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL puts a device index in which; for the removal, button and
            // axis events it is the instance id. The two must not be mixed.
            OpenController(event.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(event.cdevice.which);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            std::lock_guard lock(mutex_);
            Controller* controller = FindController(event.cbutton.which);
            // Events from a controller that got no slot end here.
            if (!controller) return;
            uint16_t bit = 0;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    bit = kButtonA;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    bit = kButtonB;
                    break;
                case SDL_CONTROLLER_BUTTON_X:
                    bit = kButtonX;
                    break;
                case SDL_CONTROLLER_BUTTON_Y:
                    bit = kButtonY;
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    bit = kButtonBack;
                    break;
                case SDL_CONTROLLER_BUTTON_GUIDE:
                    bit = kButtonGuide;
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    bit = kButtonStart;
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSTICK:
                    bit = kButtonLeftThumb;
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
                    bit = kButtonRightThumb;
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    bit = kButtonLeftShoulder;
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    bit = kButtonRightShoulder;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    bit = kButtonDpadUp;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    bit = kButtonDpadDown;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    bit = kButtonDpadLeft;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    bit = kButtonDpadRight;
                    break;
                default:
                    return;
            }
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                controller->pad.buttons |= bit;
            } else {
                // The complement is computed as an int, so it is cast back to the width of the
                // button mask.
                controller->pad.buttons &= uint16_t(~bit);
            }
            // A controller's position in the array is its user index, so the pointer difference
            // gives the user to update.
            UpdateUser(uint32_t(controller - controllers_.data()));
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            std::lock_guard lock(mutex_);
            Controller* controller = FindController(event.caxis.which);
            if (!controller) return;
            int16_t value = event.caxis.value;
            // Triggers run 0..32767 on the host and 0..255 on the console.
            auto trigger = [value] { return uint8_t(std::max<int>(value, 0) * 255 / 32767); };
            switch (event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    controller->pad.thumb_lx = value;
                    break;
                // The host's sticks grow downwards, the console's upwards.
                case SDL_CONTROLLER_AXIS_LEFTY:
                    controller->pad.thumb_ly = FlipY(value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    controller->pad.thumb_rx = value;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    controller->pad.thumb_ry = FlipY(value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    controller->pad.left_trigger = trigger();
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    controller->pad.right_trigger = trigger();
                    break;
                default:
                    return;
            }
            UpdateUser(uint32_t(controller - controllers_.data()));
            return;
        }
        default:
            return;
    }
}

void SDLInputDriver::OpenController(int device_index) {
    std::lock_guard lock(mutex_);
    // The device index can change as devices come and go, so the slot is keyed by the instance id,
    // which later events carry.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // A repeated add event for a controller that is already open must not give it a second slot.
    if (FindController(id)) return;
    // While the keyboard plays user 0, a game controller is another player: it
    // takes the next users first and shares user 0 only when they are taken.
    for (uint32_t n = 0; n < kUserCount; ++n) {
        // With four users and the keyboard on, the order tried is 1, 2, 3, 0; without the keyboard
        // it is 0, 1, 2, 3.
        const uint32_t user = keyboard_as_pad_ ? (n + 1) % kUserCount : n;
        Controller& slot = controllers_[user];
        if (slot.handle) continue;
        SDL_GameController* handle = SDL_GameControllerOpen(device_index);
        if (!handle) {
            TERN_CORE_LOG(warn, "Input: cannot open game controller {}: {}", device_index, SDL_GetError());
            // When opening fails, the slot stays free, and the other slots are not tried because
            // the fault lies with the device.
            return;
        }
        slot.handle = handle;
        slot.instance_id = id;
        slot.pad = {};
        const char* name = SDL_GameControllerName(handle);
        TERN_CORE_LOG(info, "Input: game controller '{}' is user {}", name ? name : "?", user);
        UpdateUser(user);
        return;
    }
    TERN_CORE_LOG(info, "Input: a fifth game controller is not used");
}

void SDLInputDriver::CloseController(SDL_JoystickID instance_id) {
    std::lock_guard lock(mutex_);
    Controller* controller = FindController(instance_id);
    if (!controller) return;
    SDL_GameControllerClose(controller->handle);
    *controller = {};
    // The slot is already empty here, so the update releases whatever the controller held and
    // queues its key-up keystrokes. The pointer is still good for the index, since slots are reset
    // and not removed.
    UpdateUser(uint32_t(controller - controllers_.data()));
}

// The handle is tested as well as the id, so an empty slot never matches. The result points into
// controllers_, and the caller must hold mutex_ while using it.
SDLInputDriver::Controller* SDLInputDriver::FindController(SDL_JoystickID instance_id) {
    for (auto& controller : controllers_) {
        if (controller.handle && controller.instance_id == instance_id) return &controller;
    }
    return nullptr;
}

// With the keyboard as a pad, user 0 counts as connected even with no controller.
bool SDLInputDriver::IsConnected(uint32_t user_index) const {
    if (user_index >= kUserCount) return false;
    return controllers_[user_index].handle || (user_index == 0 && keyboard_as_pad_);
}

void SDLInputDriver::EvaluateKeyboard() {
    keyboard_pad_ =
        mapping_.Evaluate([this](uint32_t key) { return key < keys_down_.size() && keys_down_[key]; });
}

// Works from the full current state of both sources and not from the event, so it can be called
// after any change and does nothing when the result is the same. Repeated key-down events
// therefore queue nothing and leave the packet number alone.
void SDLInputDriver::UpdateUser(uint32_t user_index) {
    PadState merged = controllers_[user_index].pad;
    if (user_index == 0 && keyboard_as_pad_) {
        merged.buttons |= keyboard_pad_.buttons;
        merged.left_trigger = std::max(merged.left_trigger, keyboard_pad_.left_trigger);
        merged.right_trigger = std::max(merged.right_trigger, keyboard_pad_.right_trigger);
        // A keyboard direction overrides the stick, and 0 lets the stick through: with the stick
        // at 8000, holding the right key gives 32767 and letting go gives 8000 again.
        auto take = [](int16_t pad, int16_t keys) { return keys != 0 ? keys : pad; };
        merged.thumb_lx = take(merged.thumb_lx, keyboard_pad_.thumb_lx);
        merged.thumb_ly = take(merged.thumb_ly, keyboard_pad_.thumb_ly);
        merged.thumb_rx = take(merged.thumb_rx, keyboard_pad_.thumb_rx);
        merged.thumb_ry = take(merged.thumb_ry, keyboard_pad_.thumb_ry);
    }
    User& user = users_[user_index];
    if (merged == user.pad) return;
    auto before = KeysDown(user.pad);
    auto after = KeysDown(merged);
    auto queue = [this, user_index](uint16_t key, uint16_t flags) {
        // When the queue is full the oldest keystroke is dropped, so the latest ones survive if
        // nobody reads them.
        if (keystrokes_.size() >= kMaxQueuedKeystrokes) keystrokes_.pop_front();
        keystrokes_.push_back({key, flags, uint8_t(user_index)});
    };
    // Releases are queued before presses. A stick thrown from left to right in one update gives
    // the key-up of left, then the key-down of right.
    for (uint16_t key : before) {
        if (!Contains(after, key)) queue(key, kKeystrokeKeyUp);
    }
    for (uint16_t key : after) {
        if (!Contains(before, key)) queue(key, kKeystrokeKeyDown);
    }
    user.pad = merged;
    ++user.packet_number;
    // Comes after user.pad is stored, because QueueForTitle reads the new state from there.
    QueueForTitle(user);
}

void SDLInputDriver::QueueForTitle(User& user) {
    // If A is down in the newest waiting state and the stick then moves without crossing a
    // threshold, that state is overwritten. Releasing A changes the keys, so it adds a second
    // state and the title sees both.
    if (!user.waiting.empty() && KeysDown(user.waiting.back()) == KeysDown(user.pad)) {
        user.waiting.back() = user.pad;
        return;
    }
    user.waiting.push_back(user.pad);
    if (user.waiting.size() <= kMaxWaitingStates) return;
    const PadState& skipped = user.waiting.front();
    // Of the dropped state, just the buttons that were not already down in title_pad count as new
    // presses. So this must run before title_pad is replaced, and the pop comes last because
    // skipped refers to the front element.
    user.unread_presses |= uint16_t(skipped.buttons & ~user.title_pad.buttons);
    user.title_pad = skipped;
    user.waiting.pop_front();
}

uint32_t SDLInputDriver::GetTitleState(uint32_t user_index, X_INPUT_STATE* out_state) {
    std::lock_guard lock(mutex_);
    if (!IsConnected(user_index)) return kInputDeviceNotConnected;
    User& user = users_[user_index];
    // With nothing waiting, the last state is repeated under the same packet number, which tells
    // the title that nothing changed. A waiting state is consumed even when out_state is null.
    if (!user.waiting.empty()) {
        user.title_pad = user.waiting.front();
        user.waiting.pop_front();
        ++user.title_packet_number;
    }
    PadState read = user.title_pad;
    // The kept presses go into the copy and are cleared, so they show up in a single read and
    // title_pad does not hold them down.
    read.buttons |= std::exchange(user.unread_presses, uint16_t(0));
    if (out_state) WritePadState(read, user.title_packet_number, out_state);
    return kInputSuccess;
}

// Shares the kept presses with GetTitleState: whichever is called first gets them, and the other
// finds 0.
uint16_t SDLInputDriver::TakeUnreadPresses(uint32_t user_index) {
    std::lock_guard lock(mutex_);
    if (user_index >= kUserCount) return 0;
    return std::exchange(users_[user_index].unread_presses, uint16_t(0));
}

uint32_t SDLInputDriver::GetState(uint32_t user_index, X_INPUT_STATE* out_state) {
    std::lock_guard lock(mutex_);
    if (!IsConnected(user_index)) return kInputDeviceNotConnected;
    if (out_state) WritePadState(users_[user_index].pad, users_[user_index].packet_number, out_state);
    return kInputSuccess;
}

uint32_t SDLInputDriver::SetState(uint32_t user_index, const X_INPUT_VIBRATION* vibration) {
    std::lock_guard lock(mutex_);
    if (!IsConnected(user_index)) return kInputDeviceNotConnected;
    SDL_GameController* handle = controllers_[user_index].handle;
    // A user with just the keyboard has no handle, so the request succeeds without any rumble.
    if (handle && vibration) {
        SDL_GameControllerRumble(handle, vibration->left_motor_speed, vibration->right_motor_speed, 0);
    }
    return kInputSuccess;
}

uint32_t SDLInputDriver::GetKeystroke(uint32_t user_index, uint32_t flags, X_INPUT_KEYSTROKE* out_keystroke) {
    (void)flags;
    std::lock_guard lock(mutex_);
    bool any = user_index == kUserIndexAny;
    if (!any && !IsConnected(user_index)) return kInputDeviceNotConnected;
    if (any && !IsConnected(0) && !IsConnected(1) && !IsConnected(2) && !IsConnected(3)) {
        return kInputDeviceNotConnected;
    }
    // All users share one queue, so this looks for the oldest entry of the wanted user and leaves
    // the others in order.
    for (auto it = keystrokes_.begin(); it != keystrokes_.end(); ++it) {
        if (any || it->user_index == user_index) {
            if (out_keystroke) WriteKeystroke(*it, out_keystroke);
            // Erasing invalidates the iterator, so the keystroke is written out before and the
            // loop is left right after.
            keystrokes_.erase(it);
            return kInputSuccess;
        }
    }
    return kInputEmpty;
}

// Brings the title up to the newest state and forgets what led there. Buttons still held stay down
// in pad, so they queue no new key-down, just a key-up when released.
void SDLInputDriver::ClearKeystrokes() {
    std::lock_guard lock(mutex_);
    keystrokes_.clear();
    for (User& user : users_) {
        user.unread_presses = 0;
        user.waiting.clear();
        // Compared before title_pad is overwritten, so the packet number rises only if the title
        // would see a different pad.
        if (user.title_pad != user.pad) ++user.title_packet_number;
        user.title_pad = user.pad;
    }
}

// Evaluates an imagined keyboard on which just this key, and Shift if asked, is down; the keys
// really held play no part. With the default keys, Up gives 0 because it moves a stick, and Up
// with Shift gives the D-pad up button.
uint16_t SDLInputDriver::ButtonsOfKey(uint32_t virtual_key, bool shift) {
    if (!keyboard_as_pad_ || virtual_key == ui::kVkNone) return 0;
    std::lock_guard lock(mutex_);
    return mapping_
        .Evaluate([virtual_key, shift](uint32_t key) {
            return key == virtual_key || (shift && key == ui::kVkShift);
        })
        .buttons;
}

bool SDLInputDriver::SetKeyboardKeys(PadInput input, std::string_view key_list) {
    std::lock_guard lock(mutex_);
    // SetKeys changes its mapping even when it fails, so the list is tried on a copy and mapping_
    // is replaced only on success.
    KeyboardMapping candidate = mapping_;
    std::vector<std::string> unknown;
    if (!candidate.SetKeys(input, key_list, &unknown)) {
        // Said once per list: the same flag is set again whenever the settings are read again.
        std::string names;
        for (const std::string& name : unknown) names += (names.empty() ? "'" : ", '") + name + "'";
        std::string line = fmt::format("Input: {}={}: unknown key name {}; the input keeps its keys",
                                       KeybindFlagName(input), key_list, names);
        // insert reports true only for a line not seen before, which limits the warning to one per
        // flag and list.
        if (warned_key_lists_.insert(line).second) TERN_CORE_LOG(warn, "{}", line);
        return false;
    }
    mapping_ = std::move(candidate);
    // Keys held during the change are judged again under the new bindings, so an input that lost
    // its held key is released at once and not at the next key event.
    EvaluateKeyboard();
    UpdateUser(0);
    return true;
}

std::unique_ptr<system::IInputSystem> CreateDefaultInputSystem(bool keyboard_as_pad) {
    return std::make_unique<SDLInputDriver>(keyboard_as_pad);
}

}  // namespace tern::input
