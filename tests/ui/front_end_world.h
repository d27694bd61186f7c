#pragma once
// The scene kit with the front end's neighbours recorded: layer, scene-open
// and show calls are logged and then run for real, while the loading-screen
// worker, the sound groups, the registry purge, the application core's steps,
// the online manager's hooks and the pad flags are only logged. The online
// manager is a small record the test sets (or none). Scene files for every
// scene the mode set-up and the overlay open are written with the test scene
// class, each with its own identifier.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/ui/ui_manager.h"
#include "tests/support/scene_kit.h"

namespace test {

class FrontEndWorld : public SceneKit {
  public:
    static std::vector<std::string>& Log();
    // The init bytes each scene file was opened with (empty: none), the last open.
    static std::map<std::string, std::vector<uint8_t>>& OpenedWith();
    static uint32_t& OnlineManager();

  protected:
    FrontEndWorld();
    ~FrontEndWorld() override;

    // An online manager record with the state and user words (0: none).
    void SetOnlineManager(bool present, uint32_t state = 0, int32_t user = 0);
    // The log entries that start with one of the prefixes, in order.
    std::vector<std::string> Logged(const std::vector<std::string>& prefixes) const;
    uint32_t Slot(uint32_t slot) const;
    // The identifier of an element's scene file root ("?" for none).
    static std::string IdOf(uint32_t element);
    // Opens the overlay scene, shows it in layer 0 and stores its handle as the overlay's.
    uint32_t OpenOverlay();

    GuestPtr<title::UiManager> manager_;

  private:
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
    uint32_t online_ = 0;
};

}  // namespace test
