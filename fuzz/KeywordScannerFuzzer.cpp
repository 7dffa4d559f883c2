// A keyword and a text of any bytes through the three keyword lookups. The
// first byte picks one of the header keywords, or, when it picks none, the
// keyword is the text's first line. The text is handed over as a header text
// is: a copy one byte longer, closed by a NUL, with its length.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "RealOracle.h"
#include "Require.h"
#include "header/KeywordScanner.h"
#include "platform/CString.h"

namespace {

constexpr const char* kKeywords[] = {"NCOLS",        "NROWS",         "NBITS",    "NBANDS", "SKIPBYTES",
                                     "RECORDSKIPBYTES", "BANDROWBYTES", "TOTALROWBYTES", "BAND_RGB",
                                     "MAPUNITS",     "XDIM",          "YDIM"};
constexpr std::size_t kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);

using fuzzing::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size - 1 > static_cast<std::size_t>(INT32_MAX)) return 0;
    const std::uint8_t pick = data[0];
    const auto* body = reinterpret_cast<const char*>(data + 1);
    std::size_t bodySize = size - 1;

    std::string keyword;
    if (pick < kKeywordCount) {
        keyword = kKeywords[pick];
    } else {
        const auto* lf = static_cast<const char*>(std::memchr(body, '\n', bodySize < 32 ? bodySize : 32));
        if (lf == nullptr) return 0;
        keyword.assign(body, static_cast<std::size_t>(lf - body));
        if (keyword.empty() || keyword.find('\0') != std::string::npos) return 0;
        bodySize -= keyword.size() + 1;
        body = lf + 1;
    }

    std::unique_ptr<char[]> text(new char[bodySize + 1]);
    std::memcpy(text.get(), body, bodySize);
    text[bodySize] = '\0';
    const int length = static_cast<int>(bodySize);

    // The value text, when found, lies inside the text before its first NUL.
    const char* value = geospot::findKeywordValue(keyword.c_str(), text.get(), length);
    if (value != nullptr) {
        const std::size_t visible = std::strlen(text.get());
        require(value >= text.get() && value <= text.get() + visible);
    }

    std::int32_t longValue = 0x5a5a5a5a;
    const geospot::Lookup foundLong = geospot::lookUpKeyword(keyword.c_str(), text.get(), length, &longValue);
    constexpr double kRealUnset = -12345.625;
    double realValue = kRealUnset;
    const geospot::Lookup foundReal = geospot::lookUpKeyword(keyword.c_str(), text.get(), length, &realValue);
    CString word("unchanged");
    const geospot::Lookup foundWord = geospot::lookUpKeyword(keyword.c_str(), text.get(), length, &word);

    // All lookups agree on whether the keyword is there, and one that did not
    // convert (or found nothing) writes nothing.
    const bool present = value != nullptr;
    for (const geospot::Lookup found : {foundLong, foundReal, foundWord}) {
        require((found != geospot::Lookup::absent) == present);
    }
    if (foundLong != geospot::Lookup::converted) require(longValue == 0x5a5a5a5a);
    if (foundReal != geospot::Lookup::converted) require(realValue == kRealUnset);
    if (foundWord != geospot::Lookup::converted) require(word == "unchanged");
    if (present) {
        // The values, and whether they converted: integers as the C library's
        // sscanf makes them of the value text, held to 32 bits by saturation;
        // reals as the home platform's runtime reads them.
        long referenceLong = 0;
        const bool longConverts = std::sscanf(value, "%ld", &referenceLong) == 1;
        require((foundLong == geospot::Lookup::converted) == longConverts);
        if (longConverts) {
            const long clamped = std::clamp<long>(referenceLong, INT32_MIN, INT32_MAX);
            require(longValue == clamped);
        }
        double referenceReal = kRealUnset;
        const bool realConverts = fuzzing::expectedReal(value, &referenceReal);
        require((foundReal == geospot::Lookup::converted) == realConverts);
        require(std::memcmp(&realValue, &referenceReal, sizeof realValue) == 0);
    }
    require(std::strlen(word.c_str()) == word.GetLength());
    return 0;
}
