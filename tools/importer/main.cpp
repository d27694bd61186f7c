#include <cstdio>

int main() {
    std::fprintf(stderr, "kel_import: not built yet\n");
    return 1;
}
