#pragma once
// The settings editor's window: an SDL2 window drawn with Dear ImGui over the EditorModel.

#include <SDL_events.h>

namespace config {

class EditorModel;

// Hands one window event to the model. While a key is captured, key-down events (auto-repeats
// dropped) go to the capture and to nothing else: the result is then false, and the event must not
// reach the widgets. A close request sets close when the window may close now.
bool RouteEditorEvent(const SDL_Event& event, EditorModel& model, bool& close);

// Loads the settings, opens the window and runs until it closes. SIGTERM and SIGINT end the program
// cleanly without saving. Returns the process exit code: 0 after a normal close, 1 when the window
// could not be opened.
int RunEditor();

}  // namespace config
