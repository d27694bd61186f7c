#pragma once
// The UI system over the test framework: the title lock replaced by a
// non-recursive fake that logs who took and gave back which lock, a resource
// registry whose image resources are made without files (image type from the
// name's "_t<digit>", "missing" in a name fails like an absent file, the
// texture upload taking the graphics lock as the real one does), a display
// size and a graphics device whose widescreen byte a test sets.

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xui_fixture.h"

namespace test {

struct LockEvent {
    std::thread::id thread;
    bool take;
};

class UiSystemFixture : public XuiFixture {
  public:
    static std::vector<LockEvent> LockEvents();
    static bool LockTakenTwice();
    // Runs inside an image resource's creation, just before its upload takes the graphics lock.
    static std::function<void()>& BeforeUpload();

  protected:
    UiSystemFixture();
    ~UiSystemFixture() override;

    void SetWidescreen(bool wide);
    void SetDisplaySize(uint32_t width, uint32_t height);
    // Registers a title class of that base whose create and procedure run the given entries (0: none).
    void RegisterClass(const std::u16string& name, const std::u16string& base, uint32_t procedure,
                       uint32_t create);
    // Writes a wide text over the layer class name.
    void SetLayerClassName(const std::u16string& name);

  private:
    uint32_t device_ = 0;
    uint32_t services_ = 0;
};

}  // namespace test
