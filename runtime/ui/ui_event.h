#pragma once
// Events a window hands to its listeners, and the two listener interfaces.
// Every event is delivered on the UI thread.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tern::ui {

class Window;

struct UIEvent {
    explicit UIEvent(Window* target) : window(target) {}
    Window* window;
};

struct KeyEvent : UIEvent {
    KeyEvent(Window* target, uint32_t key, bool was_down, bool shift, bool ctrl, bool alt)
        : UIEvent(target),
          virtual_key(key),
          prev_state(was_down),
          shift_pressed(shift),
          ctrl_pressed(ctrl),
          alt_pressed(alt) {}
    uint32_t virtual_key;
    // True for an auto-repeat: the key was already down.
    bool prev_state;
    bool shift_pressed;
    bool ctrl_pressed;
    bool alt_pressed;
    bool handled = false;
};

struct KeyCharEvent : UIEvent {
    KeyCharEvent(Window* target, std::string utf8) : UIEvent(target), text(std::move(utf8)) {}
    std::string text;
    bool handled = false;
};

struct MouseEvent : UIEvent {
    enum class Button { kNone, kLeft, kMiddle, kRight, kX1, kX2 };
    MouseEvent(Window* target, Button pressed, int32_t px, int32_t py, int32_t wheel_x = 0,
               int32_t wheel_y = 0)
        : UIEvent(target), button(pressed), x(px), y(py), scroll_x(wheel_x), scroll_y(wheel_y) {}
    Button button;
    int32_t x;
    int32_t y;
    int32_t scroll_x;
    int32_t scroll_y;
    bool handled = false;
};

struct FileDropEvent : UIEvent {
    FileDropEvent(Window* target, std::filesystem::path dropped)
        : UIEvent(target), path(std::move(dropped)) {}
    std::filesystem::path path;
};

class WindowListener {
  public:
    virtual ~WindowListener() = default;
    // The native window exists and its open state was entered.
    virtual void OnOpened(UIEvent&) {}
    // The window is about to be destroyed.
    virtual void OnClosing(UIEvent&) {}
    // The user asked to close the window; false keeps it open.
    virtual bool OnCloseRequested(UIEvent&) { return true; }
    virtual void OnFullscreenChanged(UIEvent&) {}
    virtual void OnMonitorChanged(UIEvent&) {}
    virtual void OnDpiChanged(UIEvent&) {}
    virtual void OnResize(UIEvent&) {}
    virtual void OnGotFocus(UIEvent&) {}
    virtual void OnLostFocus(UIEvent&) {}
    virtual void OnFileDrop(FileDropEvent&) {}
};

class WindowInputListener {
  public:
    virtual ~WindowInputListener() = default;
    virtual void OnKeyDown(KeyEvent&) {}
    virtual void OnKeyUp(KeyEvent&) {}
    virtual void OnKeyChar(KeyCharEvent&) {}
    virtual void OnMouseDown(MouseEvent&) {}
    virtual void OnMouseMove(MouseEvent&) {}
    virtual void OnMouseUp(MouseEvent&) {}
    virtual void OnMouseWheel(MouseEvent&) {}
    virtual void OnTouchEvent(MouseEvent&) {}
};

}  // namespace tern::ui
