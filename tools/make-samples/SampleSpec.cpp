/*
 * Computes, from a sample's settings alone, how many bytes its rows take and what each row holds
 * once read. Sample values come from the picture functions, which are handed the largest value the
 * bit depth allows. deliveredRow sizes its buffer with deliveredRowBytes, then fills it in one of
 * three ways: interleaved bytes, little-endian words or packed bits.
 */
#include "SampleSpec.h"

#include "Pictures.h"

namespace samples {

std::size_t bandRowBytes(const SampleSpec& spec) {
    const int bits = spec.nbands == 3 ? 8 : spec.nbits;
    // Adding 7 rounds a partly used last byte up: 5 samples of 4 bits are 20 bits, and 27 / 8
    // gives 3 bytes.
    return (static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(bits) + 7) / 8;
}

std::size_t deliveredRowBytes(const SampleSpec& spec) {
    return spec.nbands == 3 ? 3 * static_cast<std::size_t>(spec.width) : bandRowBytes(spec);
}

std::uint32_t maxSample(const SampleSpec& spec) {
    const int bits = spec.nbands == 3 ? 8 : spec.nbits;
    // Shifting a 32-bit value by 32 is undefined, so that depth gets its maximum as a constant.
    return bits >= 32 ? 0xffffffffu : (1u << bits) - 1u;
}

std::uint32_t sampleAt(const SampleSpec& spec, int x, int y, int channel) {
    return pictureSample(spec.picture, spec.width, spec.height, maxSample(spec), x, y, channel);
}

Palette greyRamp() {
    Palette ramp{};
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        ramp[i] = Rgb{v, v, v};
    }
    return ramp;
}

Palette paletteOf(const SampleSpec& spec) {
    return spec.paletteFile == PaletteFile::none ? greyRamp() : pictureColours(spec.picture);
}

void deliveredRow(const SampleSpec& spec, int y, std::vector<std::uint8_t>& out) {
    // Zeroing matters even when the caller reuses the buffer, because packed samples are ORed into
    // it.
    out.assign(deliveredRowBytes(spec), 0);
    if (spec.nbands == 3) {
        std::uint32_t rgb[3];
        for (int x = 0; x < spec.width; ++x) {
            if (spec.picture == Picture::scene) {
                sceneSamples(spec.width, spec.height, maxSample(spec), x, y, rgb);  // one pass for three channels
            } else {
                for (int c = 0; c < 3; ++c) rgb[c] = sampleAt(spec, x, y, c);
            }
            for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(3 * x + c)] = static_cast<std::uint8_t>(rgb[c]);
        }
        return;
    }
    if (spec.nbits == 16 || spec.nbits == 32) {
        const auto bytes = static_cast<std::size_t>(spec.nbits / 8);
        for (int x = 0; x < spec.width; ++x) {
            const std::uint32_t v = sampleAt(spec, x, y, 0);
            for (std::size_t k = 0; k < bytes; ++k) {  // little-endian
                out[static_cast<std::size_t>(x) * bytes + k] = static_cast<std::uint8_t>(v >> (8 * k));
            }
        }
        return;
    }
    const auto bits = static_cast<std::size_t>(spec.nbits);
    for (int x = 0; x < spec.width; ++x) {
        const std::uint32_t v = sampleAt(spec, x, y, 0);
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // At 4 bits, x = 0 gives shift 4 (high half) and x = 1 gives shift 0 (low half).
        const std::size_t shift = 8 - bits - bit % 8;
        out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (v << shift));
    }
}

} // namespace samples
