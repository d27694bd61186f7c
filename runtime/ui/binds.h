#pragma once
// Named key binds: an id, a key name ("F3", "Backtick", "Escape"), a label and
// an action run on the UI thread when that key goes down.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/ui_event.h"

namespace tern::ui {

struct BindInfo {
    std::string id;
    std::string key;
    std::string description;
};

// Registering an id again replaces its key, label and action. False when the
// key name is unknown (nothing is registered then).
bool RegisterBind(std::string_view id, std::string_view key, std::string_view description,
                  std::function<void()> action);
void UnregisterBind(std::string_view id);
// Runs every bind of the event's key for a key press (not an auto-repeat) and
// marks the event handled; true when a bind ran.
bool ProcessKeyEvent(KeyEvent& event);
std::vector<BindInfo> GetRegisteredBinds();

}  // namespace tern::ui
