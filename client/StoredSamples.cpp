/*
 * Puts a sample format into words, tells whether delivered rows can be taken as the stored
 * numbers, and swaps big-endian samples in place. needsReordering picks the images whose rows need
 * reverseSampleBytes, which itself knows nothing of the file's byte order.
 */
#include "StoredSamples.h"

#include <utility>

namespace geospot_client {

const char* pixelTypeName(PixelType type) {
    switch (type) {
    case PixelType::signedInteger: return "signed";
    case PixelType::floatingPoint: return "float";
    case PixelType::unsignedInteger: break;
    }
    return "unsigned";
}

const char* byteOrderName(ByteOrder order) { return order == ByteOrder::msbFirst ? "big" : "little"; }

const char* pixelTypeWords(PixelType type) {
    switch (type) {
    case PixelType::signedInteger: return "signed integer";
    case PixelType::floatingPoint: return "floating point";
    case PixelType::unsignedInteger: break;
    }
    return "unsigned integer";
}

const char* byteOrderWords(ByteOrder order) {
    return order == ByteOrder::msbFirst ? "most significant byte first" : "least significant byte first";
}

std::string storedValuesTrouble(const ImageInfo& info, const SampleFormat& format) {
    const int bits = info.bitsPerSample;
    const std::string depth = std::to_string(bits) + " bits";
    // Tested first, since with such bands the rows are not the stored samples, whatever their
    // type.
    if (info.threeBands() && bits != 8) {
        return "three bands of " + depth +
               " are delivered one byte per band and column, not as the samples the file stores";
    }
    if (format.type == PixelType::floatingPoint && bits != 32) {
        return "floating-point samples of " + depth + " cannot be converted to numbers; those of 32 bits can be";
    }
    if (format.type == PixelType::signedInteger && bits != 8 && bits != 16 && bits != 32) {
        return "signed samples of " + depth + " cannot be converted to numbers; those of 8, 16 and 32 bits can be";
    }
    // Unsigned samples of one band pass at any depth.
    return {};
}

bool needsReordering(const ImageInfo& info, const SampleFormat& format) {
    // Samples of a byte or less have no byte order to change.
    return format.order == ByteOrder::msbFirst && info.samplesPerPixel == 1 &&
           (info.bitsPerSample == 16 || info.bitsPerSample == 32);
}

void reverseSampleBytes(std::uint8_t* row, std::size_t rowBytes, int bits) {
    if (bits == 16) {
        // The bound i + 1 leaves an odd last byte alone: a row of 5 bytes swaps two pairs.
        for (std::size_t i = 0; i + 1 < rowBytes; i += 2) std::swap(row[i], row[i + 1]);
    } else if (bits == 32) {
        // Swapping the outer and then the inner pair turns 1 2 3 4 into 4 3 2 1.
        for (std::size_t i = 0; i + 3 < rowBytes; i += 4) {
            std::swap(row[i], row[i + 3]);
            std::swap(row[i + 1], row[i + 2]);
        }
    }
}

} // namespace geospot_client
