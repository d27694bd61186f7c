#include "tests/support/screen_pixel.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace test {

bool ScreenPixel(int x, int y, Pixel& out) {
    auto file =
        std::filesystem::temp_directory_path() / ("tern_screen_pixel_" + std::to_string(getpid()) + ".rgb");
    std::string command = "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                          " +repage -depth 8 rgb:" + file.string() + " 2>/dev/null";
    // The display is shared with other test programs running at the same time;
    // a capture can fail while the server is busy, so give it a few tries.
    bool captured = false;
    for (int attempt = 0; attempt < 5 && !captured; ++attempt) {
        captured = std::system(command.c_str()) == 0;
        if (!captured) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!captured) return false;
    std::ifstream in(file, std::ios::binary);
    unsigned char rgb[3] = {};
    bool ok = bool(in.read(reinterpret_cast<char*>(rgb), 3));
    std::filesystem::remove(file);
    out = {rgb[0], rgb[1], rgb[2]};
    return ok;
}

}  // namespace test
