#include "GeoSpotImage.h"

#include <geospot/HostCodes.h>
#include <geospot/ImageTags.h>
#include <geospot/Limits.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "CompanionFiles.h"

namespace geospot_tool {

namespace {

namespace fs = std::filesystem;

// The module measures files in 32 bits: from here on it would see the length
// modulo 4 GiB.
constexpr std::uint64_t kLargestPixelFile = (std::uint64_t{1} << 32) - 1;

using namespace image_tags;

bool isCompanion(const fs::path& p) { return isCompanionExtension(p.extension().string()); }

// File systems whose files are the kernel's views, not stored bytes: they
// report a size of 0 and read as whatever the kernel makes of them.
const char* kernelFileSystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return nullptr;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC: return "proc";
    case SYSFS_MAGIC: return "sysfs";
    case DEBUGFS_MAGIC: return "debugfs";
    case TRACEFS_MAGIC: return "tracefs";
    case SECURITYFS_MAGIC: return "securityfs";
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: return "cgroup";
    case EFIVARFS_MAGIC: return "efivarfs";
    case PSTOREFS_MAGIC: return "pstore";
    case BPF_FS_MAGIC: return "bpf";
    default: return nullptr;
    }
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// What keeps the header at `header` from describing its pixel file, as far
// as the file itself tells: the module reads only regular files of up to
// kLargestHeaderText bytes, and none that is empty.
std::string headerTrouble(const std::string& header) {
    struct stat st {};
    const std::string its = "its header " + header;
    if (::stat(header.c_str(), &st) != 0) {
        if (errno == ENOENT) return "there is no header " + header + " beside it";
        return its + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return its + " is " + kindOf(st.st_mode) + ", not a text file";
    // Opened as the module opens it: one that is shut to this user is not read at all.
    const Descriptor text{::open(header.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (text.fd < 0) return its + " cannot be read: " + std::strerror(errno);
    if (st.st_size == 0) return its + " is empty";
    if (static_cast<std::uint64_t>(st.st_size) > host_limits::kLargestHeaderText) {
        return its + " is longer than the " + std::to_string(host_limits::kLargestHeaderText) + " bytes a header may have";
    }
    return its + " does not describe a pixel file of its size";
}

} // namespace

const char* kindOf(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}

bool exceedsPixelFile(std::uint64_t deliveredBytes, std::uint64_t pixelFileBytes) {
    return deliveredBytes > kDeliveredPerStoredByte * pixelFileBytes + kDeliveredSlackBytes;
}

std::string pixelFileHint(const std::string& path) {
    const fs::path named(path);
    if (!isCompanion(named)) return {};
    std::error_code ec;
    const fs::path dir = named.has_parent_path() ? named.parent_path() : fs::path(".");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& sibling = it->path();
        if (sibling.stem() == named.stem() && !isCompanion(sibling) &&
            it->is_regular_file(ec)) {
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
    // Without blocking: opening a FIFO for reading would wait for a writer.
    Descriptor pixels{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (pixels.fd < 0) throw ImageError(std::string("cannot open: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(pixels.fd, &st) != 0) throw ImageError(std::string("cannot open: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw NotAnImageError(std::string("is ") + kindOf(st.st_mode) + ", not a pixel file");
    if (const char* kernel = kernelFileSystem(pixels.fd))
        throw NotAnImageError(std::string("is a file of the kernel's ") + kernel + " file system, not a pixel file");
    pixelFileBytes = static_cast<std::uint64_t>(st.st_size);
    if (pixelFileBytes > kLargestPixelFile) {
        throw ImageError("is " + std::to_string(pixelFileBytes) +
                         " bytes long; pixel files of 4 GiB or more cannot be read (the module's file lengths are "
                         "32-bit)");
    }
    const int flags = ::fcntl(pixels.fd, F_GETFL);
    if (flags >= 0) ::fcntl(pixels.fd, F_SETFL, flags & ~O_NONBLOCK);
    file.adopt(pixels.release());

    analyzer = module.newAnalyzer();
    if (!analyzer) throw ImageError("the module could not make an analyzer");
    int recognised = 0;
    try {
        recognised = analyzer->identify(&file, nullptr);
    } catch (...) {
        throw ImageError("the module failed while recognising it");
    }
    if (recognised != host_codes::recognised) {
        std::string why = "not a GeoSPOT image";
        const std::string hint = pixelFileHint(path);
        if (!hint.empty()) {
            why += ": " + hint;
        } else {
            why += " (" + headerTrouble(companionsOf(path).header) + ")";
        }
        throw NotAnImageError(why);
    }

    try {
        reader.reset(analyzer->createReader(&file));
        if (!reader) throw ImageError("the module could not make a reader");
        if (reader->open(0) != host_codes::succeeded) throw ImageError("the module could not open the image");
        queryTags();
    } catch (const ImageError&) {
        throw;
    } catch (...) {
        throw ImageError("the module failed while opening the image");
    }
    imageNotes = notesOn(path, imageInfo);
}

std::string rowsTrouble(const ImageInfo& i) {
    if (i.samplesPerPixel != 1 && i.samplesPerPixel != 3) {
        return "has " + std::to_string(i.samplesPerPixel) +
               " bands; the rows of images of one band or of three bands can be read";
    }
    if (i.width < 0 || i.height < 0 || i.bitsPerSample < 0) return "has a negative size in its header";
    const std::uint64_t bytes = i.rowBytes();
    if (bytes > host_limits::kLargestRowBytes) return "has rows too long to read (" + std::to_string(bytes) + " bytes)";
    return {};
}

void GeoSpotImage::requireRows() {
    const std::string trouble = rowsTrouble(imageInfo);
    if (!trouble.empty()) throw ImageError(trouble);
    rowSize = static_cast<std::size_t>(imageInfo.rowBytes());
    reorderSamples = rowForm == RowForm::storedValues && needsReordering(imageInfo, imageNotes.samples);
    rowsSettled = true;
}

void GeoSpotImage::setRowForm(RowForm form) {
    rowForm = form;
    if (rowsSettled) reorderSamples = rowForm == RowForm::storedValues && needsReordering(imageInfo, imageNotes.samples);
}

void GeoSpotImage::refuseUnboundedWork() const {
    const std::uint64_t delivered = imageInfo.rowBytes() * static_cast<std::uint64_t>(std::max(imageInfo.height, 0));
    if (exceedsPixelFile(delivered, pixelFileBytes)) {
        throw ImageError("would deliver " + std::to_string(delivered) + " bytes of rows from a pixel file of " +
                         std::to_string(pixelFileBytes) + " bytes, more than " +
                         std::to_string(kDeliveredPerStoredByte) + " times its size plus " +
                         std::to_string(kDeliveredSlackBytes >> 20) +
                         " MiB; its header is likely wrong (--force reads it anyway)");
    }
}

GeoSpotImage::~GeoSpotImage() = default;

void GeoSpotImage::queryTags() {
    ImageInfo& i = imageInfo;
    auto intTag = [this](int tag, std::int32_t& value, const char* what) {
        if (reader->getTag(tag, &value) != host_codes::succeeded)
            throw ImageError(std::string("the module does not tell its ") + what);
    };
    auto realTag = [this](int tag, float& value, const char* what) {
        if (reader->getTag(tag, &value) != host_codes::succeeded)
            throw ImageError(std::string("the module does not tell its ") + what);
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
    if (reader->getTag(colorMap, &entries) == host_codes::succeeded && entries != nullptr) {
        for (std::size_t k = 0; k < i.colourMap.size(); ++k) {
            i.colourMap[k] = Colour{entries[k].c0, entries[k].c1, entries[k].c2};
        }
    } else if (!i.threeBands()) {
        throw ImageError("the module does not tell its colour map");
    }
}

void GeoSpotImage::readRow(std::int32_t row, std::uint8_t* buffer) {
    fetchRow(row, buffer);
    if (reorderSamples) reverseSampleBytes(buffer, rowSize, imageInfo.bitsPerSample);
}

void GeoSpotImage::fetchRow(std::int32_t row, std::uint8_t* buffer) {
    if (!rowsSettled) throw ImageError("rows were read before their size was settled");
    // A header's TOTALROWBYTES may have the module store less of a one-band
    // row than its samples take: the rest must read as 0, not as whatever the
    // buffer held. Three-band rows are stored whole.
    if (!imageInfo.threeBands()) std::memset(buffer, 0, rowSize);
    int delivered = 0;
    try {
        delivered = reader->readRow(row, buffer);
    } catch (...) {
        throw ImageError("row " + std::to_string(row) + " could not be read: the module failed");
    }
    if (delivered != host_codes::succeeded) {
        const int why = file.lastReadError();
        throw ImageError("row " + std::to_string(row) + " could not be read: " +
                         (why == 0 ? std::string("the pixel file ends early") : std::string(std::strerror(why))));
    }
    if (row == 0) {
        rowZeroEnd = file.tell();
    } else if (row == 1 && lastRow == 0 && file.tell() >= rowZeroEnd) {
        rowStride = file.tell() - rowZeroEnd;
        strideKnown = true;
    }
    lastRow = row;
}

void GeoSpotImage::passRows(std::int32_t from, std::int32_t to, std::uint8_t* scratch) {
    // Row 0 goes through the module, which starts over there, and so do rows
    // until the stride is known; the rest are passed by moving the host file.
    std::int32_t y = from;
    for (; y < to && (y == 0 || !strideKnown); ++y) passRow(y, scratch);
    if (y < to) file.advance(static_cast<std::uint64_t>(to - y) * rowStride);
}

void GeoSpotImage::passRow(std::int32_t row, std::uint8_t* scratch) {
    struct Passing {
        PosixHostFile& f;
        explicit Passing(PosixHostFile& file) : f(file) { f.passReads(true); }
        ~Passing() { f.passReads(false); }
        Passing(const Passing&) = delete;
        Passing& operator=(const Passing&) = delete;
    } passing(file);
    fetchRow(row, scratch);
}

} // namespace geospot_tool
