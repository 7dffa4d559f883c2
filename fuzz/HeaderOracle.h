// What recognition must make of a header text, worked out from the text alone
// by the fuzzers, apart from the module's own lookup and arithmetic: keywords
// found as the header format places them, values as the C library's sscanf
// converts them, row sizes in exact arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

struct HeaderLayout {
    bool recognised = false;
    // The row layout, when recognised.
    std::int64_t ncols = 0, nrows = 0, nbits = 0, nbands = 0;
    std::int64_t skipBytes = 0, recordSkipBytes = 0, bandRowBytes = 0, totalRowBytes = 0;
    bool bandRowGiven = false;  // BANDROWBYTES converted, so the default does not stand
};

// The layout a fresh analyzer recognises in the header bytes for a pixel file
// of pixelLength bytes.
HeaderLayout expectedLayout(const char* header, std::size_t size, std::uint64_t pixelLength);

} // namespace fuzzing
