#pragma once
// A guest frame (clear colour, UI lists and recorded draws, with the images,
// typefaces, shader blobs and constants they share) written to a file and
// read back: a frame of play kept for the frame benchmark to replay.

#include <filesystem>
#include <string>

#include "runtime/ui/presenter.h"

namespace tern::ui {

// Writes `frame` to `path`; false (with what went wrong in `error`) when the
// file cannot be written.
bool WriteGuestFrameFile(const GuestFrame& frame, const std::filesystem::path& path, std::string* error);
// Reads a frame written by WriteGuestFrameFile; false (with the reason) for a
// file that is missing, of another kind, truncated or inconsistent.
bool ReadGuestFrameFile(const std::filesystem::path& path, GuestFrame& frame, std::string* error);

}  // namespace tern::ui
