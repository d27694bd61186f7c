#pragma once
// A runtime over five fresh folders under the temporary folder (the game root
// among them), removed again when the test ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "generated/default/image_info.h"
#include "runtime/kernel/kernel.h"
#include "runtime/runtime.h"

namespace test {

class RuntimeFixture : public ::testing::Test {
  protected:
    RuntimeFixture() {
        root_ = std::filesystem::temp_directory_path() /
                ("kel_runtime_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "game");
        runtime_ = std::make_unique<tern::Runtime>(root_ / "game", root_ / "user", root_ / "update",
                                                   root_ / "cache", root_ / "meta");
    }
    ~RuntimeFixture() override {
        runtime_.reset();
        std::filesystem::remove_all(root_);
    }
    // Set-up with the title's image record and the kernel start-up entry.
    tern::Status SetupDefault() {
        tern::RuntimeConfig config;
        config.kernel_startup = &tern::kernel::InitializeKernel;
        return runtime_->Setup(title::MakeImageInfo(), std::move(config));
    }

    std::filesystem::path root_;
    std::unique_ptr<tern::Runtime> runtime_;
};

}  // namespace test
