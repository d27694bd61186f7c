#pragma once
// Guest memory, a game data root in a fresh folder and a started UI
// framework with three title classes (TestScene, TestButton, TestList) whose
// procedure logs every message it receives and answers as a test asks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

struct SeenMessage {
    uint32_t element;
    uint32_t id;
    std::vector<uint32_t> words;  // the block's first words as they arrived
    uint32_t handled_on_arrival;
};

class XuiFixture : public GuestFixture {
  public:
    // Everything the test classes' procedure, create and destroy saw.
    static std::vector<SeenMessage>& Seen();
    static std::vector<std::string>& Calls();
    // Messages of one element, ids only.
    static std::vector<uint32_t> IdsOf(uint32_t element);
    // Ids the test classes mark handled, and word 0 they answer for an id.
    static std::map<uint32_t, bool>& Handles();
    static std::map<uint32_t, uint32_t>& Answers();

  protected:
    XuiFixture();
    ~XuiFixture() override;

    std::filesystem::path WriteGameFile(const std::string& name, const std::string& content);
    // Creates a scene from a file under "game:\"; the status goes to *status.
    uint32_t OpenScene(const std::string& file, uint32_t init = 0, uint32_t* status = nullptr);
    uint32_t NewLayer();
    uint32_t Element(uint32_t root, const std::string& identifier);

    TempDir dir_;
};

}  // namespace test
