/*
 * Opens an image through the module's analyzer and reader, copies its tags into imageInfo and then
 * hands out rows. The constructor goes through recognition, making the reader, opening and reading
 * the tags, and a failure at one of these steps leaves as an exception that says which. Rows need
 * one more step: requireRows checks the layout and settles the row size, and readRow refuses to
 * work before that. Exceptions thrown by the module while it recognises, opens or reads are
 * replaced by ImageError, so callers need not know its types.
 */
#include "GeoSpotImage.h"

#include <geospot/ImageTags.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

namespace geospot_tool {

namespace {

namespace fs = std::filesystem;

constexpr int kRecognised = 2;
constexpr std::uint64_t kLargestRow = std::numeric_limits<int>::max();

using namespace image_tags;

std::string lowerExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    // Changes ASCII letters only, so the locale has no say: ".HDR" becomes ".hdr".
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

bool isCompanionExtension(const std::string& ext) { return ext == ".hdr" || ext == ".clr" || ext == ".pal"; }

} // namespace

// Gives an empty string unless the path names a companion file. For "a/map.hdr" with "a/map.bip"
// beside it, the hint names "a/map.bip"; if no such sibling is found, "a/map.bil" is offered as an
// example.
std::string pixelFileHint(const std::string& path) {
    const fs::path named(path);
    if (!isCompanionExtension(lowerExtension(named))) return {};
    // With an error code, a folder that cannot be listed ends the loop instead of throwing, and
    // the general hint below is used.
    std::error_code ec;
    // A bare "map.hdr" has an empty parent path, which cannot be listed, so the current folder
    // stands in for it.
    const fs::path dir = named.has_parent_path() ? named.parent_path() : fs::path(".");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& sibling = it->path();
        if (sibling.stem() == named.stem() && !isCompanionExtension(lowerExtension(sibling)) &&
            it->is_regular_file(ec)) {
            // Built from the path as given rather than from the sibling's, so that no "./" appears
            // that the user did not type.
            fs::path pixel = named;
            pixel.replace_filename(sibling.filename());
            return "name the pixel file " + pixel.string() + ", not its " + named.extension().string() + " file";
        }
    }
    fs::path pixel = named;
    pixel.replace_extension(".bil");
    return "name the pixel file beside it (for example " + pixel.string() + "), not its " +
           named.extension().string() + " file";
}

GeoSpotImage::GeoSpotImage(const ModuleLibrary& module, const std::string& path) : file(path) {
    struct stat st {};
    // Checked before the module is involved, so that a missing file is reported with the system's
    // own reason.
    if (::stat(path.c_str(), &st) != 0) throw ImageError(std::string("cannot open: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw NotAnImageError("is a folder, not a pixel file");

    analyzer = module.newAnalyzer();
    if (!analyzer) throw ImageError("the module could not make an analyzer");
    int recognised = 0;
    try {
        recognised = analyzer->identify(&file, nullptr);
    } catch (...) {
        throw ImageError("the module failed while recognising it");
    }
    if (recognised != kRecognised) {
        // The reason is narrowed down in order: a companion file was named, the header is missing,
        // or the header is there but did not lead to recognition.
        std::string why = "not a GeoSPOT image";
        const std::string hint = pixelFileHint(path);
        if (!hint.empty()) {
            why += ": " + hint;
        } else {
            fs::path header(path);
            header.replace_extension(".hdr");
            std::error_code ec;
            if (!fs::exists(header, ec)) why += " (there is no header " + header.string() + " beside it)";
            else why += " (its header " + header.string() + " does not describe a pixel file of its size)";
        }
        throw NotAnImageError(why);
    }

    try {
        reader.reset(analyzer->createReader(&file));
        if (!reader) throw ImageError("the module could not make a reader");
        if (reader->open(0) != 1) throw ImageError("the module could not open the image");
        queryTags();
    } catch (const ImageError&) {
        // Lets the specific messages through; the handler below would replace them with its
        // general one.
        throw;
    } catch (...) {
        throw ImageError("the module failed while opening the image");
    }
}

// Must succeed before readRow or passRow is called. The constructor does not call it, so an image
// of, say, seven bands can still be opened and its tags reported; only reading its rows is
// refused.
void GeoSpotImage::requireRows() {
    const ImageInfo& i = imageInfo;
    if (i.samplesPerPixel != 1 && i.samplesPerPixel != 3) {
        throw ImageError("has " + std::to_string(i.samplesPerPixel) +
                         " bands; the rows of images of one band or of three bands can be read");
    }
    // Signs are checked first, so that rowBytes is asked only about sizes of zero or more.
    if (i.width < 0 || i.height < 0 || i.bitsPerSample < 0) throw ImageError("has a negative size in its header");
    const std::uint64_t bytes = i.rowBytes();
    if (bytes > kLargestRow) throw ImageError("has rows too long to read (" + std::to_string(bytes) + " bytes)");
    // The cast loses nothing, as the limit above keeps the value within a positive int.
    rowSize = static_cast<std::size_t>(bytes);
    rowsSettled = true;
}

GeoSpotImage::~GeoSpotImage() = default;

// Every tag except the colour map is required. A missing map is accepted only for a three-band
// image, whose colourMap then keeps its initial contents.
void GeoSpotImage::queryTags() {
    ImageInfo& i = imageInfo;
    // The reader writes through the address it is given, so integer tags and real tags each have a
    // helper with a variable of the matching type.
    auto intTag = [this](int tag, std::int32_t& value, const char* what) {
        if (reader->getTag(tag, &value) != 1) throw ImageError(std::string("the module does not tell its ") + what);
    };
    auto realTag = [this](int tag, float& value, const char* what) {
        if (reader->getTag(tag, &value) != 1) throw ImageError(std::string("the module does not tell its ") + what);
    };
    intTag(imageWidth, i.width, "width");
    intTag(imageLength, i.height, "height");
    intTag(bitsPerSample, i.bitsPerSample, "bits per sample");
    intTag(samplesPerPixel, i.samplesPerPixel, "samples per pixel");
    intTag(photometricInterpretation, i.photometric, "photometric interpretation");
    realTag(xResolution, i.xResolution, "horizontal resolution");
    realTag(yResolution, i.yResolution, "vertical resolution");
    intTag(resolutionUnit, i.resolutionUnit, "resolution unit");
    const ColorMapEntry* entries = nullptr;  // red, green, blue and a fourth byte
    if (reader->getTag(colorMap, &entries) == 1 && entries != nullptr) {
        // Reads as many entries as colourMap holds, so the module's table must be at least that
        // long. The colours are copied and the fourth byte is dropped.
        for (std::size_t k = 0; k < i.colourMap.size(); ++k) {
            i.colourMap[k] = Colour{entries[k].c0, entries[k].c1, entries[k].c2};
        }
    } else if (!i.threeBands()) {
        throw ImageError("the module does not tell its colour map");
    }
}

void GeoSpotImage::readRow(std::int32_t row, std::uint8_t* buffer) {
    if (!rowsSettled) throw ImageError("rows were read before their size was settled");
    int delivered = 0;
    try {
        delivered = reader->readRow(row, buffer);
    } catch (...) {
        throw ImageError("row " + std::to_string(row) + " could not be read: the module failed");
    }
    if (delivered != 1) {
        // A read error of zero means that the system reported no failure, which is taken as the
        // end of the file; otherwise the system's text for the error is used.
        const int why = file.lastReadError();
        throw ImageError("row " + std::to_string(row) + " could not be read: " +
                         (why == 0 ? std::string("the pixel file ends early") : std::string(std::strerror(why))));
    }
}

// Reads a row with passReads switched on for just this call, under the same checks and messages as
// readRow.
void GeoSpotImage::passRow(std::int32_t row, std::uint8_t* scratch) {
    struct Passing {
        PosixHostFile& f;
        explicit Passing(PosixHostFile& file) : f(file) { f.passReads(true); }
        // Runs also when readRow throws, so the file does not stay in this mode for later reads.
        ~Passing() { f.passReads(false); }
        Passing(const Passing&) = delete;
        Passing& operator=(const Passing&) = delete;
    } passing(file);
    readRow(row, scratch);
}

} // namespace geospot_tool
