// geospot-bench-picture: the three-band 8-bit pictures of the compression
// benchmarks, beside the bundled samples (flat areas that every compressor
// shrinks hundreds of times). noisy: a gradient per band plus noise, as a
// camera's picture is; ramp: every row x mod 256 in each band, a periodic ramp.
// Usage: geospot-bench-picture noisy|ramp SIZE DIR/NAME   (writes NAME.bil and NAME.hdr)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string kind = argc == 4 ? argv[1] : "";
    if (kind != "noisy" && kind != "ramp") {
        std::fprintf(stderr, "usage: geospot-bench-picture noisy|ramp SIZE DIR/NAME\n");
        return 2;
    }
    const long size = std::strtol(argv[2], nullptr, 10);
    if (size < 1 || size > 65536) {
        std::fprintf(stderr, "error: SIZE must be 1 to 65536\n");
        return 2;
    }
    const std::string stem = argv[3];
    const auto n = static_cast<std::size_t>(size);
    std::FILE* header = std::fopen((stem + ".hdr").c_str(), "w");
    std::FILE* pixels = std::fopen((stem + ".bil").c_str(), "wb");
    if (header == nullptr || pixels == nullptr) {
        std::fprintf(stderr, "error: cannot write %s.hdr and .bil\n", stem.c_str());
        return 1;
    }
    std::fprintf(header, "BYTEORDER I\nLAYOUT BIL\nNROWS %ld\nNCOLS %ld\nNBANDS 3\nNBITS 8\nBAND_RGB 123\n", size, size);
    std::uint64_t state = 0x9e3779b97f4a7c15u;  // xorshift: the same picture on every run
    std::vector<std::uint8_t> row(n);
    for (std::size_t y = 0; y < n; ++y) {
        for (int band = 0; band < 3; ++band) {
            for (std::size_t x = 0; x < n; ++x) {
                if (kind == "ramp") {
                    row[x] = static_cast<std::uint8_t>(x % 256);
                    continue;
                }
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                // Each band runs its own way across the picture; the noise spans 32 levels.
                const std::size_t along = band == 0 ? x : band == 1 ? y : (x + y) / 2;
                const long level = static_cast<long>(along * 200 / n) + 28 + static_cast<long>(state % 32) - 16;
                row[x] = static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
            }
            if (std::fwrite(row.data(), 1, n, pixels) != n) return 1;
        }
    }
    const bool ok = std::fclose(pixels) == 0 && std::fclose(header) == 0;
    return ok ? 0 : 1;
}
