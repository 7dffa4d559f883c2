/*
 * Computes the reference picture from the design alone, without reading the sample file itself.
 * colourModelOf settles how samples are shown, and writeExpectedPnm follows it for the header and
 * for the bytes of each pixel. Samples and colours come from sampleAt and paletteOf, which the
 * delivered rows and the palette also rest on, so a change there moves both sides together.
 */
#include "ExpectedImage.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace samples {

ColourModel colourModelOf(const SampleDesign& design) {
    if (design.nbands == 3) return ColourModel::rgb;
    if (design.nbits == 16 || design.nbits == 32) return ColourModel::grey;
    if (design.nbits == 8 && paletteOf(design) == greyRamp()) return ColourModel::grey;
    // Narrower samples without a palette file are grey of their own depth;
    // a palette file's colours stand.
    if (design.paletteFile == PaletteFile::none) return ColourModel::grey;
    return ColourModel::palette;
}

void writeExpectedPnm(const SampleDesign& design, const std::string& path) {
    // Refused before the file is opened, so that a file already at this path is not truncated.
    if (design.nbands == 1 && design.nbits > 16) throw std::runtime_error("PNM holds at most 16 bits per sample");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const ColourModel model = colourModelOf(design);
    // A maximum of 65535 in the header makes each sample two bytes, so this flag must steer the
    // header and the rows alike.
    const bool wide = model == ColourModel::grey && design.nbits == 16;
    out << (model == ColourModel::grey ? "P5\n" : "P6\n") << design.width << ' ' << design.height << '\n'
        << (wide ? 65535 : 255) << '\n';
    const Palette palette = paletteOf(design);
    std::vector<char> row;
    for (int y = 0; y < design.height; ++y) {
        row.clear();
        for (int x = 0; x < design.width; ++x) {
            if (model == ColourModel::rgb) {
                for (int c = 0; c < 3; ++c) row.push_back(static_cast<char>(sampleAt(design, x, y, c)));
            } else if (model == ColourModel::palette) {
                // The mask keeps the index within the 256 palette entries.
                const Rgb& colour = palette[sampleAt(design, x, y, 0) & 0xffu];
                row.push_back(static_cast<char>(colour.r));
                row.push_back(static_cast<char>(colour.g));
                row.push_back(static_cast<char>(colour.b));
            } else {
                std::uint32_t v = sampleAt(design, x, y, 0);
                // With 4 bits, 7 becomes 7 * 255 / 15 = 119 and the top value 15 becomes exactly
                // 255.
                if (design.nbits < 8) v = v * 255u / ((1u << design.nbits) - 1u);  // scaled to the full 8 bits
                if (wide) row.push_back(static_cast<char>(v >> 8));  // PNM samples are big-endian
                row.push_back(static_cast<char>(v & 0xffu));
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    out.close();
    // Tested after close, which flushes; the stream's error state is sticky, so a failed open or
    // an earlier failed row is caught here too.
    if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace samples
