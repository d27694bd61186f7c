// make_demo_game <out-dir> [--list]: writes the demo game folder; with --list
// prints each file with its size and its reader.

#include <cstdio>
#include <exception>
#include <string>

#include "tools/demo_game/demo_game.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--list")) {
        std::fprintf(stderr, "usage: make_demo_game <out-dir> [--list]\n");
        return 2;
    }
    try {
        const auto files = demo_game::WriteDemoGame(argv[1]);
        if (argc == 3) {
            for (const auto& f : files)
                std::printf("%-32s %10ju  %s\n", f.path.c_str(), f.size, f.reader.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_game: %s\n", e.what());
        return 1;
    }
    return 0;
}
