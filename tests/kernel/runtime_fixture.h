#pragma once
// A runtime over five folders of a fresh temporary folder (the game root among
// them), removed again when the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "generated/default/image_info.h"
#include "runtime/kernel/kernel.h"
#include "runtime/runtime.h"
#include "tests/support/temp_dir.h"

namespace test {

class RuntimeFixture : public ::testing::Test {
  protected:
    RuntimeFixture() : root_(dir_.path()) {
        std::filesystem::create_directories(root_ / "game");
        runtime_ = std::make_unique<tern::Runtime>(root_ / "game", root_ / "user", root_ / "update",
                                                   root_ / "cache", root_ / "meta");
    }
    ~RuntimeFixture() override { runtime_.reset(); }
    // Set-up with the title's image record and the kernel start-up entry.
    tern::Status SetupDefault() {
        tern::RuntimeConfig config;
        config.kernel_startup = &tern::kernel::InitializeKernel;
        return runtime_->Setup(title::MakeImageInfo(), std::move(config));
    }

    TempDir dir_;
    std::filesystem::path root_;
    std::unique_ptr<tern::Runtime> runtime_;
};

}  // namespace test
