// The module's format analyzer: descriptors, recognition by name or by
// content, and the making of readers.
#pragma once

#include "header/HeaderRecord.h"
#include "host/FileAnalyzer.h"
#include "platform/CString.h"

namespace geospot {

class GeoSpotAnalyzer final : public FileAnalyzer {
public:
    GeoSpotAnalyzer() noexcept;
    ~GeoSpotAnalyzer() override;

    int identify(HostFile* file, const char* requestedFormat) override;
    FileReader* createReader(HostFile* file) override;
    const char* formatName() override;
    const char* vendorName() override;
    const char* formatDescription() override;
    const char* const* extensionList() override;
    const char* copyrightNotice() override;

    const CString& currentHeaderPath() const noexcept { return headerPath; }
    const HeaderRecord& currentRecord() const noexcept { return record; }

private:
    // The content check of identify: fills record from the header at
    // headerPath; true when file's length is exactly what the header demands.
    bool checkHeader(const CString& headerPath, HostFile* file);

    CString headerPath;
    HeaderRecord record;
};

} // namespace geospot
