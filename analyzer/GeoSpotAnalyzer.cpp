#include "analyzer/GeoSpotAnalyzer.h"

#include <new>

#include "header/SiblingPath.h"
#include "host/HostCodes.h"
#include "host/HostFile.h"
#include "platform/ClassLibraryExceptions.h"
#include "platform/TextCompare.h"
#include "reader/GeoSpotReader.h"

namespace geospot {

namespace {

constexpr char kFormatName[] = "GeoSPOT";
constexpr char kFormatDescription[] = "GeoSPOT";
constexpr char kVendorName[] = "GeoSPOT Reader Project";
constexpr char kCopyrightNotice[] = "Copyright (c) 2026 GeoSPOT Reader Project. All rights reserved.";
constexpr const char* kExtensions[] = {"bil", nullptr};

} // namespace

// The record starts out zeroed so that a reader made before any content
// check carries defined values.
GeoSpotAnalyzer::GeoSpotAnalyzer() noexcept : record() {}

GeoSpotAnalyzer::~GeoSpotAnalyzer() = default;

const char* GeoSpotAnalyzer::formatName() { return kFormatName; }
const char* GeoSpotAnalyzer::vendorName() { return kVendorName; }
const char* GeoSpotAnalyzer::formatDescription() { return kFormatDescription; }
const char* const* GeoSpotAnalyzer::extensionList() { return kExtensions; }
const char* GeoSpotAnalyzer::copyrightNotice() { return kCopyrightNotice; }

int GeoSpotAnalyzer::identify(HostFile* file, const char* requestedFormat) {
    using host_codes::notRecognised;
    using host_codes::recognised;
    if (requestedFormat != nullptr) {
        return platform::compareMultibyte(requestedFormat, kFormatName) == 0 ? recognised : notRecognised;
    }

    const char* pixelPath = file->path();  // the host's exceptions reach the host
    CString candidate;
    if (!platform::absorbMemoryFailure(false, [&] { return siblingPath(pixelPath, ".hdr", candidate); })) {
        return notRecognised;
    }
    headerPath.swap(candidate);
    return checkHeader(headerPath, file) ? recognised : notRecognised;
}

// The reader's own allocation fails as the class library's does, with its
// memory exception, like the copy of the header path inside it.
FileReader* GeoSpotAnalyzer::createReader(HostFile* file) {
    auto* reader = new (std::nothrow) GeoSpotReader(file, headerPath, record);
    if (reader == nullptr) AfxThrowMemoryException();
    return reader;
}

} // namespace geospot
