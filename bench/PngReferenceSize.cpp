// geospot-png-reference: the size of the PNG libpng writes for the pixels of
// a PNG file with all five filters at a zlib level, the figure geospot's
// own PNG is held against. Usage: geospot-png-reference FILE.png LEVEL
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
        std::printf("%zu\n", tool_tests::libpngAllFiltersSize(image, std::atoi(argv[2])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
