#include "ImageNotes.h"

#include <geospot/ImageTags.h>
#include <geospot/Limits.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CompanionFiles.h"
#include "PixelFileVetting.h"

namespace geospot_client {

namespace {

// The module reads no longer header or palette text.
constexpr std::size_t kLargestText = host_limits::kLargestHeaderText;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

// At most kLargestText + 1 bytes of a file, up to its first NUL; false when it cannot be read.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // In pieces: a header is a few hundred bytes, and every file of a run
    // would otherwise clear a buffer of the largest text first.
    text.clear();
    char piece[16384];
    while (text.size() <= kLargestText) {
        const std::size_t want = std::min(sizeof piece, kLargestText + 1 - text.size());
        in.read(piece, static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        text.append(piece, got);
        if (got < want) break;
    }
    return true;
}

// Lines after the leading "!" comment lines: the entries a palette file offers.
int paletteDataLines(const std::string& text) {
    const std::string body = text.substr(0, text.find('\0'));
    int lines = 0;
    bool inComments = true;
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        if (!(inComments && body[at] == '!')) {
            inComments = false;
            ++lines;
        }
        at = end + 1;
    }
    return lines;
}

std::string ignoredWhy(const std::string& path) {
    std::string text;
    if (!readText(path, text)) return "it cannot be read";
    if (text.empty()) return "it is empty";
    if (text.size() > kLargestText) return "it is larger than 1 MiB";
    if (paletteDataLines(text) < image_tags::kColorMapEntries) return "it has fewer than 256 data lines";
    return {};  // a full palette that happens to be the grey ramp
}

// Why a palette file that is there does not open as the regular file the
// module reads: the system's reason, or what it is instead. Empty when it
// opens, or when nothing of the name is there.
std::string unreadableWhy(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    const bool opened = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!opened) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return std::string("it is ") + kindOf(st.st_mode);
    return {};
}

// The palette files the module tried and could not read, in the order it
// tried them: the .clr, and the .pal after a .clr that did not open.
void notePaletteFilesUnread(const CompanionFiles& companions, const std::string& read, ImageNotes& notes) {
    for (const std::string* tried : {&companions.clr, &companions.pal}) {
        if (*tried == read) return;
        const std::string why = unreadableWhy(*tried);
        if (why.empty()) continue;
        const std::string instead = read.empty() ? "the grey ramp is used instead" : read + " is read instead";
        notes.warnings.push_back("its palette file " + *tried + " cannot be read (" + why + "); " + instead);
        if (read.empty() && notes.ignoredPalette.empty()) {
            notes.ignoredPalette = *tried;
            notes.ignoredWhy = "it cannot be read: " + why;
        }
    }
}

// The value of a header keyword as the module finds it: on the first line
// that starts with the keyword (in any case), after one separator character,
// up to the end of the line, without surrounding blanks; false when no line has it.
bool headerValue(const std::string& headerText, const std::string& keyword, std::string& value) {
    const std::string text = headerText.substr(0, headerText.find('\0'));
    const std::string key = upper(keyword);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end - at > key.size() && upper(text.substr(at, key.size())) == key) {
            std::string v = text.substr(at + key.size() + 1, end - at - key.size() - 1);
            const auto first = v.find_first_not_of(" \t\r");
            const auto last = v.find_last_not_of(" \t\r");
            value = first == std::string::npos ? std::string() : v.substr(first, last - first + 1);
            return true;
        }
        at = end + 1;
    }
    return false;
}

// PIXELTYPE and BYTEORDER: how the pixel file stores its samples. A value
// the hosts do not know reads as the default and is warned about.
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

} // namespace


ImageNotes notesOn(const std::string& pixelPath, const ImageInfo& info) {
    ImageNotes notes;
    const CompanionFiles companions = companionsOf(pixelPath);
    if (!info.threeBands()) {
        const std::string palette = paletteFileRead(companions);
        if (!palette.empty() && info.greyRampMap()) {
            const std::string why = ignoredWhy(palette);
            if (!why.empty()) {
                notes.ignoredPalette = palette;
                notes.ignoredWhy = why;
                notes.warnings.push_back("its palette file " + palette + " is ignored (" + why +
                                         "); the grey ramp is used instead");
            } else {
                notes.paletteFile = palette;
            }
        } else {
            notes.paletteFile = palette;
        }
        notePaletteFilesUnread(companions, palette, notes);
    }
    std::string header, value;
    if (readText(companions.header, header)) {
        if (headerValue(header, "LAYOUT", value) && upper(value) != "BIL") {
            notes.warnings.push_back("its header says LAYOUT " + value +
                                     ", but the module reads every image as band-interleaved by line (BIL): the "
                                     "pixels will be wrong");
        }
        notes.samples = sampleFormatOf(header, info, notes.warnings);
    }
    return notes;
}

} // namespace geospot_client
