#include <cstdio>

int main() {
    std::fprintf(stderr, "keltalvane: start-up is not built yet\n");
    return 1;
}
