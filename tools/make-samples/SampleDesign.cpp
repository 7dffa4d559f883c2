/*
 * Turns a design into row sizes, sample values and the bytes of the delivered rows. Nothing is
 * stored between calls: sampleAt computes a value from the picture whenever one is asked for, with
 * its range set by maxSample. deliveredRow packs those values in the layout that the design's
 * bands and bits call for, and deliveredImage joins the rows from top to bottom.
 */
#include "SampleDesign.h"

#include "Pictures.h"

namespace samples {

std::size_t bandRowBytes(const SampleDesign& design) {
    const int bits = design.nbands == 3 ? 8 : design.nbits;
    // Rounded up to whole bytes: 5 samples of 4 bits are 20 bits, so (20 + 7) / 8 = 3 bytes.
    // Three-band designs count 8 bits per band whatever nbits says.
    return (static_cast<std::size_t>(design.width) * static_cast<std::size_t>(bits) + 7) / 8;
}

std::size_t deliveredRowBytes(const SampleDesign& design) {
    // Three bands are delivered interleaved, so a row holds all of them: a width of 100 gives 300
    // bytes here and 100 in bandRowBytes.
    return design.nbands == 3 ? 3 * static_cast<std::size_t>(design.width) : bandRowBytes(design);
}

std::uint32_t maxSample(const SampleDesign& design) {
    const int bits = design.nbands == 3 ? 8 : design.nbits;
    // Shifting a 32-bit value by 32 is undefined, so that width has its own case.
    return bits >= 32 ? 0xffffffffu : (1u << bits) - 1u;
}

std::uint32_t sampleAt(const SampleDesign& design, int x, int y, int channel) {
    return pictureSample(design.picture, design.width, design.height, maxSample(design), x, y, channel);
}

Palette greyRamp() {
    Palette ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        ramp[i] = Rgb{v, v, v};
    }
    return ramp;
}

Palette paletteOf(const SampleDesign& design) {
    return design.paletteFile == PaletteFile::none ? greyRamp() : pictureColours(design.picture);
}

void deliveredRow(const SampleDesign& design, int y, std::vector<std::uint8_t>& out) {
    // Clears what a reused vector held before. The packed branch below ORs samples into these
    // bytes and relies on the zeros, which also become the padding at the end of a row.
    out.assign(deliveredRowBytes(design), 0);
    if (design.nbands == 3) {
        std::uint32_t rgb[3];
        for (int x = 0; x < design.width; ++x) {
            if (design.picture == Picture::scene) {
                sceneSamples(design.width, design.height, maxSample(design), x, y, rgb);  // one pass for three channels
            } else {
                for (int c = 0; c < 3; ++c) rgb[c] = sampleAt(design, x, y, c);
            }
            for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(3 * x + c)] = static_cast<std::uint8_t>(rgb[c]);
        }
        return;
    }
    if (design.nbits == 16 || design.nbits == 32) {
        const auto bytes = static_cast<std::size_t>(design.nbits / 8);
        for (int x = 0; x < design.width; ++x) {
            const std::uint32_t v = sampleAt(design, x, y, 0);
            for (std::size_t k = 0; k < bytes; ++k) {  // little-endian
                // The low byte goes first: 0x1234 is stored as 34 12, the reverse of the order in
                // the PNM file.
                out[static_cast<std::size_t>(x) * bytes + k] = static_cast<std::uint8_t>(v >> (8 * k));
            }
        }
        return;
    }
    const auto bits = static_cast<std::size_t>(design.nbits);
    for (int x = 0; x < design.width; ++x) {
        const std::uint32_t v = sampleAt(design, x, y, 0);
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost sample takes the highest bits. With 2 bits, x = 5 starts at bit 10, which
        // is byte 1 with a shift of 8 - 2 - 2 = 4. This needs a depth of 1, 2, 4 or 8, so that no
        // sample straddles two bytes.
        const std::size_t shift = 8 - bits - bit % 8;
        out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (v << shift));
    }
}

// Holds the whole image in memory, without any header or gap between rows.
std::string deliveredImage(const SampleDesign& design) {
    std::string all;
    std::vector<std::uint8_t> row;
    for (int y = 0; y < design.height; ++y) {
        deliveredRow(design, y, row);
        all.append(row.begin(), row.end());
    }
    return all;
}

} // namespace samples
