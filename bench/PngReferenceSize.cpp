// geospot-png-reference: the size of the PNG libpng writes for the pixels of
// a PNG file with all five filters at a zlib level, and the seconds its
// encoding took: the figures geospot's own PNG is held against (zlib at
// level 6 was geospot's own encoder until it chose engines by the block).
// Usage: geospot-png-reference FILE.png LEVEL   (prints BYTES SECONDS)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Decoders.h"
#include "ReferencePng.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: geospot-png-reference FILE.png LEVEL\n");
        return 2;
    }
    try {
        const tool_tests::DecodedImage image = tool_tests::decodePng(argv[1]);
        const auto start = std::chrono::steady_clock::now();
        const std::size_t bytes = tool_tests::libpngAllFiltersSize(image, std::atoi(argv[2]));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%zu %.3f\n", bytes, took.count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
