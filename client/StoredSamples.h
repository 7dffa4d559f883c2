// How a pixel file stores its samples, as its header says (PIXELTYPE and
// BYTEORDER, read with the other notes in ImageNotes.cpp), and the rows a
// host hands on as the numbers stored: samples wider than a byte least
// significant byte first, whatever the file's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ImageInfo.h"

namespace geospot_client {

enum class PixelType { unsignedInteger, signedInteger, floatingPoint };
enum class ByteOrder { lsbFirst, msbFirst };

struct SampleFormat {
    PixelType type = PixelType::unsignedInteger;
    ByteOrder order = ByteOrder::lsbFirst;
};

// "unsigned", "signed", "float"; "little", "big": the words of the Python
// attributes and of JSON.
const char* pixelTypeName(PixelType type);
const char* byteOrderName(ByteOrder order);
// "unsigned integer", "signed integer", "floating point"; "least significant
// byte first", "most significant byte first": for people.
const char* pixelTypeWords(PixelType type);
const char* byteOrderWords(ByteOrder order);

// Why the delivered rows of this image are not its stored samples, or hold
// samples no host of ours takes as numbers; empty when they are. Three
// bands of other than 8 bits (the module delivers a byte per band and
// column), floating point of other than 32 bits, signed samples of other
// than 8, 16 or 32 bits.
std::string storedValuesTrouble(const ImageInfo& info, const SampleFormat& format);

// Whether rows as delivered must be reordered to hold their samples least
// significant byte first: one-band samples of 16 or 32 bits stored the other way.
bool needsReordering(const ImageInfo& info, const SampleFormat& format);
// Reverses the bytes of each sample of bits (16 or 32) in a row of rowBytes bytes.
void reverseSampleBytes(std::uint8_t* row, std::size_t rowBytes, int bits);

} // namespace geospot_client
