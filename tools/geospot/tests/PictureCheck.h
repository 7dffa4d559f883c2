// The check shared by the end-to-end tests: a decoded output shows the
// picture the generator drew for a design, pixel by pixel.
#pragma once

#include "Decoders.h"
#include "SampleDesign.h"

namespace tool_tests {

// Adds a test failure for each wrong pixel (the first five named).
void expectPixels(const DecodedImage& d, const samples::SampleDesign& design);

} // namespace tool_tests
