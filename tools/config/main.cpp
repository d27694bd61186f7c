#include <cstdio>

int main() {
    std::fprintf(stderr, "config: not built yet\n");
    return 1;
}
