#pragma once
// A message box for a fatal or important message; headless, it only logs.

#include <string_view>

namespace tern {

enum class SimpleMessageBoxType { kHelp = 0, kWarning = 1, kError = 2 };

void ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message);
// Headless runs (no display, the headless flag, tests) log the message instead
// of waiting on a modal box nobody can dismiss.
void SetMessageBoxesHeadless(bool headless);

}  // namespace tern
