#pragma once
// The settings editor's window: an SDL2 window drawn with Dear ImGui over the EditorModel.

namespace config {

// Loads the settings, opens the window and runs until it closes. SIGTERM and SIGINT end the program
// cleanly without saving. Returns the process exit code: 0 after a normal close, 1 when the window
// could not be opened.
int RunEditor();

}  // namespace config
