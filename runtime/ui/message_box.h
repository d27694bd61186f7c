#pragma once
// A message box with an OK button over the host's message box; the text also
// goes to the "core" log at the box's level. Never blocks an unattended run
// (see hostapi/message_box.h).

#include <string_view>

namespace tern {

enum class MessageBoxKind : int {
    kInfo = 0,
    kWarning = 1,
    kError = 2,
};

void ShowSimpleMessageBox(MessageBoxKind kind, std::string_view text);
// Headless runs (the headless flag, tests) log the message instead of waiting
// on a modal box nobody can dismiss.
void SetMessageBoxesHeadless(bool headless);

}  // namespace tern
