// Shared pieces of the reader tests: an image whose header (and palette)
// lie in a private folder and whose pixels the recording HostFile serves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RecordingHostFile.h"
#include "TempDir.h"
#include "analyzer/GeoSpotAnalyzer.h"
#include "header/HeaderRecord.h"
#include "host/HostCodes.h"
#include "reader/GeoSpotReader.h"

namespace reader_test {

using geospot::GeoSpotAnalyzer;
using geospot::GeoSpotReader;
using geospot::HeaderRecord;
using geospot::PaletteEntry;
using testing_support::RecordingHostFile;
using testing_support::TempDir;

inline bool sameEntry(const PaletteEntry& e, int c0, int c1, int c2) {
    return e.c0 == c0 && e.c1 == c1 && e.c2 == c2 && e.alpha == 255;
}

inline bool isGreyRamp(const PaletteEntry* palette) {
    for (int i = 0; i < geospot::kPaletteSize; ++i) {
        if (!sameEntry(palette[i], i, i, i)) return false;
    }
    return true;
}

// A palette that neither the grey ramp nor a palette file gives, to see
// whether the loader ran.
inline void fillMarker(PaletteEntry* palette) {
    for (int i = 0; i < geospot::kPaletteSize; ++i) palette[i] = PaletteEntry{1, 2, 3, 4};
}

inline bool isMarker(const PaletteEntry* palette) {
    for (int i = 0; i < geospot::kPaletteSize; ++i) {
        const PaletteEntry& e = palette[i];
        if (e.c0 != 1 || e.c1 != 2 || e.c2 != 3 || e.alpha != 4) return false;
    }
    return true;
}

// Bytes 0, 1, 2, ... (mod 256) for pixel files whose every byte tells where it stood.
inline std::vector<std::uint8_t> countingBytes(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// One image: header "scene.hdr" (and palette files) in a private folder;
// the pixel file "scene.bil" is served from memory by the recording double.
class Image {
public:
    explicit Image(const std::string& headerText, std::vector<std::uint8_t> pixels = {})
        : file(dir.file("scene.bil")) {
        headerPath = dir.write("scene.hdr", headerText);
        file.setContent(std::move(pixels));
    }

    // A reader as createReader makes it after the content check, which must succeed.
    std::unique_ptr<GeoSpotReader> recognised() {
        GeoSpotAnalyzer analyzer;
        EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised)
            << "the fixture's header and pixels disagree";
        return std::unique_ptr<GeoSpotReader>(static_cast<GeoSpotReader*>(analyzer.createReader(&file)));
    }

    // A reader on this header with a record made by hand.
    std::unique_ptr<GeoSpotReader> withRecord(const HeaderRecord& record) {
        return std::make_unique<GeoSpotReader>(&file, CString(headerPath.c_str()), record);
    }

    // The record the content check leaves for this header and pixel file.
    HeaderRecord checkedRecord() {
        GeoSpotAnalyzer analyzer;
        EXPECT_EQ(analyzer.identify(&file, nullptr), host_codes::recognised)
            << "the fixture's header and pixels disagree";
        return analyzer.currentRecord();
    }

    // A recognised reader, opened; the calls made so far are forgotten.
    std::unique_ptr<GeoSpotReader> opened(int expectedOpen = 1) {
        auto reader = recognised();
        EXPECT_EQ(reader->open(0), expectedOpen);
        mark();
        return reader;
    }

    // Calls on the HostFile from here on are what calls() reports.
    void mark() { from = file.log.size(); }

    // The HostFile calls since the mark, as "read(10)", "seek(16 from start)", "path", ...
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        std::size_t reads = 0, seeks = 0;
        for (std::size_t i = 0; i < file.log.size(); ++i) {
            const std::string& op = file.log[i];
            std::string entry = op;
            if (op == "read") {
                entry = "read(" + std::to_string(file.readCounts[reads++]) + ")";
            } else if (op == "seek") {
                const auto& s = file.seeks[seeks++];
                const char* origin = s.second == host_codes::fromStart     ? " from start"
                                     : s.second == host_codes::fromCurrent ? " from current"
                                                                           : " from ?";
                entry = "seek(" + std::to_string(s.first) + origin + ")";
            }
            if (i >= from) out.push_back(entry);
        }
        return out;
    }

    TempDir dir;
    RecordingHostFile file;
    std::string headerPath;

private:
    std::size_t from = 0;
};

// Bytes of address space the process holds (VmSize): large band buffers are
// whole pages mapped for them, so they show here from the open until they are
// given back; no growth means an allocator that keeps what it is given
// (a sanitizer's quarantine), where a leak check does this job.
inline long long addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    }
    ADD_FAILURE() << "no VmSize in /proc/self/status";
    return 0;
}

} // namespace reader_test
