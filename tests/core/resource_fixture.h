#pragma once
// A guest world with a game folder and a current title heap, for the resource
// and image tests; image fixtures are made with ImageMagick and libjpeg's tools.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "generated/default/core/core_data.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

class ResourceFixture : public GuestFixture {
  protected:
    ResourceFixture() {
        title::xapi::SetDataRoot("game", dir_.path());
        title::CreateTitleHeap(guest(), 8 << 20);
    }
    ~ResourceFixture() override { title::xapi::ClearDataRoots(); }

    // Runs a command in the game folder; the test fails when it does not succeed.
    void Run(const std::string& command) {
        const std::string line = "cd '" + dir_.path() + "' && " + command;
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }
    std::string Read(const std::string& name) const { return TempDir::Read(dir_ / name); }
    void Write(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }

    uint32_t CurrentHeap() const { return Load32(title::core_data::kCurrentTitleHeap); }
    void SetCurrentHeap(uint32_t heap) { Store32(title::core_data::kCurrentTitleHeap, heap); }

    // A guest copy of bytes.
    uint32_t GuestBytes(const std::string& bytes) {
        uint32_t a = Alloc(uint32_t(bytes.size() + 1));
        std::memcpy(GuestToHost(a), bytes.data(), bytes.size());
        return a;
    }

    TempDir dir_;
};

}  // namespace test
