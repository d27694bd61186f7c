/*
 * Attaches an SDL virtual joystick and opens it, undoing a half-finished plug-in, so that the
 * device index and the handle are either both set or both empty.
 */
#include "tests/support/virtual_controller.h"

namespace test {

VirtualController::VirtualController(const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_ < 0) return;
    joystick_ = SDL_JoystickOpen(device_);
    if (!joystick_) Unplug();
}

void VirtualController::Unplug() {
    // The handle is closed before its device is detached, and both fields are reset, so the
    // destructor can run after an explicit call.
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    device_ = -1;
}

}  // namespace test
