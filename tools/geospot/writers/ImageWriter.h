// Writers of converted images: rows in, one output file out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AtomicOutputFile.h"
#include "ImageInfo.h"
#include "PixelModel.h"
#include "RowSource.h"
#include "TiffCompression.h"

namespace geospot_tool {

class ImageWriter {
public:
    virtual ~ImageWriter() = default;
    // Takes every row of the image from `rows`, as the module delivers them,
    // read by the writer's own workers (worker 0 alone for a writer on one
    // thread); the output is complete once this returns.
    virtual void write(RowSource& rows) = 0;

protected:
    ImageWriter() = default;
    ImageWriter(const ImageWriter&) = default;
    ImageWriter& operator=(const ImageWriter&) = default;
};

// Throws the WriteError of the output `target`: "output TARGET could not be written: WHY".
[[noreturn]] void failOutput(const std::string& target, const std::string& why);

// How an image is encoded: the command line's choices for one output.
struct EncodeSettings {
    TiffCompression tiffCompression = TiffCompression::lzw;
    int level = -1;        // PNG and deflate/zstd TIFF; -1: the codec's default
    unsigned threads = 1;  // threads this one image may use
};

// Each throws WriteError when the output cannot be written.
std::unique_ptr<ImageWriter> makePngWriter(AtomicOutputFile& out, const geospot_client::ImageInfo& info,
                                           const PixelModel& model, const EncodeSettings& settings);
std::unique_ptr<ImageWriter> makeTiffWriter(AtomicOutputFile& out, const geospot_client::ImageInfo& info,
                                            const PixelModel& model, const EncodeSettings& settings);
std::unique_ptr<ImageWriter> makePnmWriter(AtomicOutputFile& out, const geospot_client::ImageInfo& info,
                                           const PixelModel& model, const EncodeSettings& settings);

std::unique_ptr<ImageWriter> makeRawWriter(AtomicOutputFile& out, const geospot_client::ImageInfo& info);

std::unique_ptr<ImageWriter> makeWriter(OutputFormat format, AtomicOutputFile& out,
                                        const geospot_client::ImageInfo& info, const PixelModel& model,
                                        const EncodeSettings& settings);

// Pixels per metre for a resolution in pixels per inch or per centimetre;
// 0 when the unit is not absolute or the density does not fit PNG's field.
std::uint32_t pixelsPerMetre(float resolution, std::int32_t unit);

} // namespace geospot_tool
