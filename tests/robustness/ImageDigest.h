// Everything a host learns from one image through the loaded module, as one
// string: the recognition result, the open result, every tag and every row.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>
#include <geospot/ModuleExports.h>

namespace robustness {

// rowsDelivered, if given, receives how many readRow calls delivered a row.
inline std::string digestImage(NewRastrelFileAnalyzerFn newAnalyzer, HostFile& file, int* rowsDelivered = nullptr) {
    std::string out;
    std::unique_ptr<FileAnalyzer> analyzer(newAnalyzer());
    if (analyzer == nullptr) return "no analyzer";
    const int recognised = analyzer->identify(&file, nullptr);
    out += "identify " + std::to_string(recognised);
    if (recognised != host_codes::recognised) return out;
    std::unique_ptr<FileReader> reader(analyzer->createReader(&file));
    // The analyzer goes before the reader is used, so each digest also relies on the reader not
    // needing it any more.
    analyzer.reset();
    const int opened = reader->open(0);
    out += " open " + std::to_string(opened);
    if (opened != host_codes::succeeded) return out;

    std::int32_t width = 0, height = 0, bits = 0, bands = 0;
    reader->getTag(image_tags::imageWidth, &width);
    reader->getTag(image_tags::imageLength, &height);
    reader->getTag(image_tags::bitsPerSample, &bits);
    reader->getTag(image_tags::samplesPerPixel, &bands);
    using namespace image_tags;
    for (int tag : {imageWidth, imageLength, bitsPerSample, photometricInterpretation, samplesPerPixel, xResolution,
                    yResolution, resolutionUnit}) {
        // Starts at zero for each tag, so a tag that writes nothing adds a repeatable 0 and not a
        // leftover value.
        std::uint32_t word = 0;
        reader->getTag(tag, &word);
        out += " " + std::to_string(tag) + "=" + std::to_string(word);
    }
    const std::uint8_t* map = nullptr;
    reader->getTag(image_tags::colorMap, &map);
    // 256 entries of 4 bytes. The map's contents are added, never its address, so digests from
    // separate runs can be compared. Three-band images add no map.
    if (bands != 3) out.append(reinterpret_cast<const char*>(map), 1024);

    // Three-band rows take one byte per band and pixel: width 5 gives 15. Other rows are packed
    // and rounded up to whole bytes: width 5 at 4 bits gives (20 + 7) / 8 = 3.
    const std::size_t rowBytes = bands == 3 ? 3u * static_cast<std::uint32_t>(width)
                                            : (static_cast<std::size_t>(width) * static_cast<std::uint32_t>(bits) + 7) / 8;
    std::vector<char> row(rowBytes);
    // Deliberately goes one past the last row: a height of 3 asks for rows 0 to 3, so the answer
    // to an out-of-range row is part of the digest.
    for (int r = 0; r <= height; ++r) {
        const int delivered = reader->readRow(r, row.data());
        out += delivered == host_codes::succeeded ? "|" : "x";
        if (delivered == host_codes::succeeded) {
            out.append(row.data(), row.size());
            if (rowsDelivered != nullptr) ++*rowsDelivered;
        }
    }
    return out;
}

} // namespace robustness
