/*
 * Draws every expected sample again from the design and compares it with the decoded one. Size,
 * kind and bit depth are asserted first, because the loops run over the design's dimensions and
 * would otherwise ask for pixels the decoded image lacks.
 */
#include "PictureCheck.h"

#include <gtest/gtest.h>

#include "ExpectedImage.h"

namespace tool_tests {

using samples::ColourModel;
using samples::SampleDesign;

void expectPixels(const DecodedImage& d, const SampleDesign& design) {
    const ColourModel model = samples::colourModelOf(design);
    ASSERT_EQ(d.width, design.width);
    ASSERT_EQ(d.height, design.height);
    const auto kind = model == ColourModel::rgb       ? DecodedImage::Kind::rgb
                      : model == ColourModel::palette ? DecodedImage::Kind::palette
                                                      : DecodedImage::Kind::grey;
    ASSERT_EQ(d.kind, kind);
    ASSERT_EQ(d.bitDepth, design.nbands == 3 ? 8 : design.nbits);
    int wrong = 0;
    for (int y = 0; y < design.height; ++y) {
        for (int x = 0; x < design.width; ++x) {
            for (int c = 0; c < d.channels(); ++c) {
                const std::uint32_t want = samples::sampleAt(design, x, y, c), got = d.sample(x, y, c);
                // The count rises only on a mismatch, since && stops before it when the samples
                // agree: with seven wrong samples, five are named.
                if (want != got && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c
                                                              << ": " << got << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace tool_tests
