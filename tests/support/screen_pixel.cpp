/*
 * Captures go through ImageMagick's import command, which writes raw RGB bytes to a temporary file
 * that is read back into pixels and then removed. The whole-screen and single-window calls differ
 * just in the window name they pass, and a single pixel is read as a 1 x 1 area.
 */
#include "tests/support/screen_pixel.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/wait_until.h"

namespace test {

namespace {

bool CaptureArea(const std::string& window, int x, int y, int w, int h, std::vector<Pixel>& out) {
    if (w <= 0 || h <= 0) return false;
    auto file =
        std::filesystem::temp_directory_path() / ("tern_screen_pixel_" + std::to_string(getpid()) + ".rgb");
    std::string command = "import -window " + window + " -crop " + std::to_string(w) + "x" +
                          std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                          " +repage -depth 8 rgb:" + file.string() + " 2>/dev/null";
    // The display is shared with other test programs running at the same time;
    // a capture can fail while the server is busy, so give it a few tries.
    const bool captured =
        WaitUntil([&] { return std::system(command.c_str()) == 0; }, std::chrono::seconds(5));
    // Giving up here leaves `out` as it was, while a short file below leaves it empty.
    if (!captured) return false;
    std::ifstream in(file, std::ios::binary);
    // Three bytes a pixel, without a header: a 2 x 1 area is 6 bytes, with pixels at offsets 0 and
    // 3. Fewer bytes than expected make the read fail.
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    bool ok = bool(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
    std::filesystem::remove(file);
    out.clear();
    for (size_t i = 0; ok && i < rgb.size(); i += 3) out.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    return ok;
}

}  // namespace

bool ScreenArea(int x, int y, int w, int h, std::vector<Pixel>& out) {
    return CaptureArea("root", x, y, w, h, out);
}

bool WindowArea(unsigned long window, int x, int y, int w, int h, std::vector<Pixel>& out) {
    return CaptureArea(std::to_string(window), x, y, w, h, out);
}

bool ScreenPixel(int x, int y, Pixel& out) {
    std::vector<Pixel> one;
    if (!ScreenArea(x, y, 1, 1, one)) return false;
    out = one[0];
    return true;
}

}  // namespace test
