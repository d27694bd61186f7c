#pragma once
// The team selection over a fixture grid: a team table of the 32 name ids,
// schedule records (completed unless a test says otherwise), a scene file
// with every named child, a row of grid items (each with a visual and an
// owner label) and the six buttons, and the real peer channel of the network
// transport with two peers.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_texts.h"
#include "generated/default/online/net_message_layer.h"
#include "runtime/ui/window.h"
#include "tests/support/scene_kit.h"

namespace tern::ui {
class SDLWindowedAppContext;
}

namespace test {

// Team ids of the fixture grid (side A's default is kHaw, side B's kBay).
namespace selection_teams {
constexpr int32_t kArc = 0, kBay = 1, kCap = 2, kDun = 3, kHaw = 7, kEag = 30, kFal = 31;
}  // namespace selection_teams

class SelectionSceneFixture : public SceneKit {
  public:
    // The creation values of the "ValueProbe" scenes opened since the last clear.
    static std::vector<uint32_t>& ProbeValues();
    // A small window open for the input system to attach to; null if it
    // could not be made or opened.
    static std::unique_ptr<tern::ui::Window> OpenWindow(tern::ui::SDLWindowedAppContext& context,
                                                        const char* title);

  protected:
    // The grid's codes, left to right; item i lies at x = 60 * i.
    static const std::vector<std::string>& GridCodes();
    static std::string SelectionText(title::SelectionText text);
    static std::string SceneFile();

    SelectionSceneFixture();
    ~SelectionSceneFixture() override;

    // Opens the scene with its four init bytes and, with `show`, shows it in
    // layer 0 (its opening transition registers its callbacks).
    uint32_t OpenSelection(uint8_t online, uint8_t side_flag, uint8_t user, uint8_t alt_layout,
                           bool show = true);
    GuestPtr<title::MenuScene06Object> Obj() const { return GuestPtr<title::MenuScene06Object>(object_); }
    uint32_t Item(const std::string& code) const;
    uint32_t Child(uint32_t i) const { return Obj()->children[i]; }
    std::string Code(uint32_t side) const;
    std::string TextOfElement(uint32_t element) const { return State(element).text; }
    std::string OwnerText(const std::string& code) const;
    uint32_t Team(int32_t name_id) const;
    uint32_t SideRecord(uint32_t side);
    void SetPlayers(int32_t first, int32_t second);
    void SetCompleted(int32_t name_id, uint8_t completed);
    uint8_t& Locked(uint32_t side);
    // The key as a message 36 to an element; the handled word.
    uint32_t Key(uint32_t element, uint16_t key, uint8_t user, uint32_t* result = nullptr);
    // A message 14 with code 2 for `element` (the focus of `user` moved onto it).
    void FocusMoved(uint32_t element, uint8_t user);

    // The peer channel.
    GuestPtr<title::NetPeer> Peer(uint32_t index);
    // Payloads queued to the peer, oldest first; taken out of its send slots.
    std::vector<std::vector<uint8_t>> TakeSent(uint32_t peer);
    // A datagram from `peer` filed in its ordered channel as the transport would.
    void Receive(uint32_t peer, const std::vector<uint8_t>& payload);
    std::vector<std::string> Timelines(const std::string& prefix);

    // The active registrations of the selection's callbacks, as
    // "<list> <callback> <context is the scene: 1/0>", lists 1 to 4 and "key".
    std::vector<std::string> ActiveCallbacks(uint32_t scene_object);
    // Registrations of any list whose context is `context` and that are active.
    size_t ActiveWithContext(uint32_t context);
    // A game controller beside the keyboard (user 1), as the UI reads it.
    // Runs the window's events until `done` or 10 s pass; says whether done.
    static bool PumpUntil(tern::ui::SDLWindowedAppContext& context, const std::function<bool()>& done);
    // User 1's buttons as the UI reads them; 0xFFFF while it is not connected.
    uint16_t ControllerButtons();
    // A press and a release of one button (its bit in the buttons word), each
    // read by a UI frame.
    void PressController(tern::ui::SDLWindowedAppContext& context, SDL_Joystick* joystick,
                         SDL_GameControllerButton button, uint16_t bit);

    // Side control words the advance writes through (initially 0xEE).
    uint32_t control_words_ = 0;

    uint32_t scene_ = 0;
    uint32_t object_ = 0;
    uint32_t transport_ = 0;
    std::vector<uint32_t> teams_;
    std::vector<uint8_t> receive_sequence_ = {0, 0};
    PPCFunc* replaced_load_ = nullptr;
};

}  // namespace test
