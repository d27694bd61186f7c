#pragma once
// A game controller plugged in by the test: an SDL virtual joystick with every
// controller button and axis, which the runtime's input drivers see as a pad.

#include <SDL2/SDL.h>

namespace test {

class VirtualController {
  public:
    explicit VirtualController(const char* name);
    ~VirtualController() { Unplug(); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Whether it was plugged in (SDL_GetError() says why not).
    bool plugged() const { return joystick_ != nullptr; }
    SDL_Joystick* joystick() const { return joystick_; }
    void Unplug();

  private:
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace test
