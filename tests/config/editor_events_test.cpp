/*
 * Feeds hand-built SDL events to config::RouteEditorEvent and checks both of its results: the
 * return value, which says whether the widgets get the event too, and the close flag. The model
 * passed in decides the outcome: a running capture takes the keys for itself, and unsaved changes
 * turn a close request into a prompt.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/config/editor_app.h"
#include "tools/config/editor_model.h"

namespace {

SDL_Event KeyDown(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

class EditorEventsTest : public ::testing::Test {
  protected:
    test::TempDir temp_;
    // Members are initialised in declaration order, so temp_ has to stay above this line.
    const std::string folder_ = temp_.path();
};

TEST_F(EditorEventsTest, KeysDuringACaptureGoToTheCaptureOnly) {
    config::EditorModel model(folder_);
    model.Load();
    model.ShowTab(config::kTabControls);
    model.SelectBinding(3);  // "Y"
    bool close = false;

    // Without a capture the widgets get every key.
    EXPECT_TRUE(config::RouteEditorEvent(KeyDown(SDL_SCANCODE_M), model, close));
    EXPECT_EQ(model.primaryKey(3), "P");

    model.BeginKeyCapture(false);
    EXPECT_FALSE(config::RouteEditorEvent(KeyDown(SDL_SCANCODE_F4), model, close));  // refused, still waiting
    EXPECT_TRUE(model.capturing());
    // M is a key that a capture accepts, so only the repeat count of 1 keeps this one waiting.
    EXPECT_FALSE(config::RouteEditorEvent(KeyDown(SDL_SCANCODE_M, KMOD_NONE, 1), model, close));  // repeat
    EXPECT_TRUE(model.capturing());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    EXPECT_FALSE(config::RouteEditorEvent(text, model, close));
    // Shift comes from the modifier mask here, not from a key event of its own.
    EXPECT_FALSE(config::RouteEditorEvent(KeyDown(SDL_SCANCODE_UP, KMOD_LSHIFT), model, close));
    EXPECT_FALSE(model.capturing());
    EXPECT_EQ(model.primaryKey(3), "Shift+Up");
    EXPECT_FALSE(close);
}

TEST_F(EditorEventsTest, CloseRequestsAskFirstWhenSomethingChanged) {
    config::EditorModel model(folder_);
    model.Load();
    SDL_Event closeBox{};
    closeBox.type = SDL_WINDOWEVENT;
    closeBox.window.event = SDL_WINDOWEVENT_CLOSE;
    bool close = false;
    model.SetVideoValue(0, 0);
    EXPECT_TRUE(config::RouteEditorEvent(closeBox, model, close));
    EXPECT_FALSE(close);
    EXPECT_EQ(model.prompt(), config::Prompt::kSaveBeforeClose);

    // Nothing was saved above, so this model loads unchanged and may close without a prompt.
    config::EditorModel clean(folder_);
    clean.Load();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(config::RouteEditorEvent(quit, clean, close));
    EXPECT_TRUE(close);
}

}  // namespace
