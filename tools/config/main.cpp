// The settings editor: edits settings.ini outside the game.
#include "tools/config/editor_app.h"

int main() { return config::RunEditor(); }
