#include "RecognitionAdvice.h"

#include <geospot/Limits.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "CompanionFiles.h"
#include "HeaderKeywords.h"
#include "PixelFileVetting.h"

namespace geospot_client {

namespace {

namespace fs = std::filesystem;

bool isCompanion(const fs::path& p) { return isCompanionExtension(p.extension().string()); }

// 1,234,567
std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// What the header tells of the size of its pixel file, by the rule the
// module recognises files by: the keyword it lacks, or the size it describes
// against the size the file has. Empty where its lines cannot tell for sure,
// or where they describe the size the file has.
std::string sizeTrouble(const std::string& header, const std::string& pixelPath, std::uint64_t pixelFileBytes) {
    using Reading = HeaderInteger::Reading;
    std::string text;
    if (!readCompanionText(header, text)) return {};
    const std::string its = "its header " + header;
    const HeaderInteger ncols = headerInteger(text, "NCOLS");
    const HeaderInteger nrows = headerInteger(text, "NROWS");
    const bool noCols = ncols.reading == Reading::absent;
    const bool noRows = nrows.reading == Reading::absent;
    if (noCols && noRows) return its + " gives neither NCOLS nor NROWS";
    if (noCols || noRows) return its + " gives no " + (noCols ? "NCOLS" : "NROWS");
    if (ncols.reading != Reading::number || nrows.reading != Reading::number) return {};

    // A keyword the header does not give takes its default; false for a value not surely read.
    bool sure = true;
    const auto valueOr = [&](const char* keyword, std::int64_t fallback, bool* given = nullptr) {
        const HeaderInteger found = headerInteger(text, keyword);
        if (given != nullptr) *given = found.reading == Reading::number;
        if (found.reading == Reading::other) sure = false;
        return found.reading == Reading::number ? std::int64_t{found.value} : fallback;
    };
    bool bandRowGiven = false, totalRowGiven = false;
    const std::int64_t nbits = valueOr("NBITS", 8);
    const std::int64_t skipBytes = valueOr("SKIPBYTES", 0);
    const std::int64_t nbands = valueOr("NBANDS", 1);
    const std::int64_t recordSkipBytes = valueOr("RECORDSKIPBYTES", 0);
    const std::int64_t rowBits = nbits * ncols.value;
    const std::int64_t exactBandRow = rowBits / 8 + recordSkipBytes;
    // A default row size past 32 bits is refused whatever the file's size.
    const std::int64_t bandRow = valueOr("BANDROWBYTES", exactBandRow, &bandRowGiven);
    if (!sure || bandRow > INT32_MAX) return {};
    const std::int64_t totalRow = valueOr("TOTALROWBYTES", nbands * bandRow, &totalRowGiven);
    if (!sure || totalRow > INT32_MAX) return {};

    // Sub-byte band rows of odd width may also be stored with their last part byte whole.
    std::int64_t wholeTotalRow = totalRow;
    if (!bandRowGiven && !totalRowGiven && rowBits % 8 != 0 && exactBandRow < INT32_MAX &&
        nbands * (exactBandRow + 1) <= INT32_MAX) {
        wholeTotalRow = nbands * (exactBandRow + 1);
    }
    const auto described = [&](std::int64_t rowBytes) {
        return static_cast<std::uint64_t>(skipBytes + nrows.value * rowBytes);
    };
    if (pixelFileBytes == described(totalRow) || pixelFileBytes == described(wholeTotalRow)) return {};
    std::string sizes = grouped(described(totalRow));
    std::string rows = std::to_string(totalRow);
    if (wholeTotalRow != totalRow && nrows.value != 0) {
        sizes += " or " + grouped(described(wholeTotalRow));
        rows += " or " + std::to_string(wholeTotalRow);
    }
    return its + " describes a pixel file of " + sizes + (described(wholeTotalRow) == 1 ? " byte" : " bytes") +
           ", SKIPBYTES " + std::to_string(skipBytes) + " + NROWS " + std::to_string(nrows.value) +
           " x TOTALROWBYTES " + rows + "; " + pixelPath + " has " + grouped(pixelFileBytes);
}

// What keeps the header at `header` from describing its pixel file, as far
// as the files tell: the module reads only regular files of up to
// kLargestHeaderText bytes, and none that is empty.
std::string headerTrouble(const std::string& header, const std::string& pixelPath, std::uint64_t pixelFileBytes) {
    struct stat st {};
    const std::string its = "its header " + header;
    if (::stat(header.c_str(), &st) != 0) {
        if (errno == ENOENT) return "there is no header " + header + " beside it";
        return its + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return its + " is " + kindOf(st.st_mode) + ", not a text file";
    // Opened as the module opens it: one shut to this user is not read at all.
    const int text = ::open(header.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (text < 0) return its + " cannot be read: " + std::strerror(errno);
    ::close(text);
    if (st.st_size == 0) return its + " is empty";
    if (static_cast<std::uint64_t>(st.st_size) > host_limits::kLargestHeaderText) {
        return its + " is longer than the " + std::to_string(host_limits::kLargestHeaderText) + " bytes a header may have";
    }
    const std::string size = sizeTrouble(header, pixelPath, pixelFileBytes);
    return size.empty() ? its + " does not describe a pixel file of its size" : size;
}

// The advice for a user who names a header or palette file instead of the pixel file; empty otherwise.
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

} // namespace


std::string notAnImageWhy(const std::string& path, std::uint64_t pixelFileBytes) {
    std::string why = "not a GeoSPOT image";
    const std::string hint = pixelFileHint(path);
    if (!hint.empty()) return why + ": " + hint;
    return why + " (" + headerTrouble(companionsOf(path).header, path, pixelFileBytes) + ")";
}

} // namespace geospot_client
