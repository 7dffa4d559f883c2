#include "ImageNotes.h"

#include <geospot/ImageTags.h>
#include <geospot/Limits.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "CompanionFiles.h"
#include "HeaderKeywords.h"
#include "PixelFileVetting.h"

namespace geospot_client {

namespace {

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
    if (!readCompanionText(path, text)) return "it cannot be read";
    if (text.empty()) return "it is empty";
    if (text.size() > host_limits::kLargestHeaderText) return "it is larger than 1 MiB";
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

// PIXELTYPE and BYTEORDER: how the pixel file stores its samples. A value
// the hosts do not know reads as the default and is warned about.
SampleFormat sampleFormatOf(const std::string& headerText, const ImageInfo& info, std::vector<std::string>& warnings) {
    SampleFormat format;
    std::string value;
    if (headerValue(headerText, "PIXELTYPE", value)) {
        const std::string word = upperCase(value);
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
        const std::string word = upperCase(value);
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
    if (readCompanionText(companions.header, header)) {
        if (headerValue(header, "LAYOUT", value) && upperCase(value) != "BIL") {
            notes.warnings.push_back("its header says LAYOUT " + value +
                                     ", but the module reads every image as band-interleaved by line (BIL): the "
                                     "pixels will be wrong");
        }
        notes.samples = sampleFormatOf(header, info, notes.warnings);
    }
    return notes;
}

} // namespace geospot_client
