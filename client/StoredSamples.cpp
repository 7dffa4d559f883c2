#include "StoredSamples.h"

#include <utility>

#include "ImageNotes.h"

namespace geospot_tool {

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

} // namespace

SampleFormat sampleFormatOf(const std::string& headerText, const ImageInfo& info, std::vector<std::string>& warnings) {
    SampleFormat format;
    std::string value;
    if (headerValue(headerText, "PIXELTYPE", value)) {
        const std::string word = upper(value);
        if (word == "SIGNEDINT") {
            format.type = PixelType::signedInteger;
        } else if (word == "FLOAT") {
            format.type = PixelType::floatingPoint;
        } else if (word != "UNSIGNEDINT") {
            warnings.push_back("its header says PIXELTYPE " + value +
                               ", which is none of UNSIGNEDINT, SIGNEDINT and FLOAT: the samples are read as unsigned "
                               "integers");
        }
    }
    if (headerValue(headerText, "BYTEORDER", value)) {
        const std::string word = upper(value);
        if (word == "M" || word == "MSBFIRST") {
            format.order = ByteOrder::msbFirst;
        } else if (word != "I" && word != "LSBFIRST" && info.bitsPerSample > 8) {
            warnings.push_back("its header says BYTEORDER " + value +
                               ", which is none of I, LSBFIRST, M and MSBFIRST: the samples are read least "
                               "significant byte first");
        }
    }
    return format;
}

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
    return {};
}

bool needsReordering(const ImageInfo& info, const SampleFormat& format) {
    return format.order == ByteOrder::msbFirst && info.samplesPerPixel == 1 &&
           (info.bitsPerSample == 16 || info.bitsPerSample == 32);
}

void reverseSampleBytes(std::uint8_t* row, std::size_t rowBytes, int bits) {
    if (bits == 16) {
        for (std::size_t i = 0; i + 1 < rowBytes; i += 2) std::swap(row[i], row[i + 1]);
    } else if (bits == 32) {
        for (std::size_t i = 0; i + 3 < rowBytes; i += 4) {
            std::swap(row[i], row[i + 3]);
            std::swap(row[i + 1], row[i + 2]);
        }
    }
}

} // namespace geospot_tool
