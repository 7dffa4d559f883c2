#include "ExpectedImage.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace samples {

ColourModel colourModelOf(const SampleSpec& spec) {
    if (spec.nbands == 3) return ColourModel::rgb;
    if (spec.nbits == 16 || spec.nbits == 32) return ColourModel::grey;
    if (spec.nbits == 8 && paletteOf(spec) == greyRamp()) return ColourModel::grey;
    return ColourModel::palette;
}

void writeExpectedPnm(const SampleSpec& spec, const std::string& path) {
    if (spec.nbands == 1 && spec.nbits > 16) throw std::runtime_error("PNM holds at most 16 bits per sample");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const ColourModel model = colourModelOf(spec);
    const bool wide = model == ColourModel::grey && spec.nbits == 16;
    out << (model == ColourModel::grey ? "P5\n" : "P6\n") << spec.width << ' ' << spec.height << '\n'
        << (wide ? 65535 : 255) << '\n';
    const Palette palette = paletteOf(spec);
    std::vector<char> row;
    for (int y = 0; y < spec.height; ++y) {
        row.clear();
        for (int x = 0; x < spec.width; ++x) {
            if (model == ColourModel::rgb) {
                for (int c = 0; c < 3; ++c) row.push_back(static_cast<char>(sampleAt(spec, x, y, c)));
            } else if (model == ColourModel::palette) {
                const Rgb& colour = palette[sampleAt(spec, x, y, 0) & 0xffu];
                row.push_back(static_cast<char>(colour.r));
                row.push_back(static_cast<char>(colour.g));
                row.push_back(static_cast<char>(colour.b));
            } else {
                const std::uint32_t v = sampleAt(spec, x, y, 0);
                if (wide) row.push_back(static_cast<char>(v >> 8));  // PNM samples are big-endian
                row.push_back(static_cast<char>(v & 0xffu));
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace samples
