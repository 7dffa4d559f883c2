// The module's reader of one recognised GeoSPOT image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "header/HeaderRecord.h"
#include "host/FileReader.h"
#include "reader/BandBuffer.h"
#include "platform/CString.h"

class HostFile;

namespace geospot {

class HeaderText;


class GeoSpotReader final : public FileReader {
public:
    GeoSpotReader(HostFile* file, const CString& headerPath, const HeaderRecord& record);
    ~GeoSpotReader() override;
    GeoSpotReader(const GeoSpotReader&) = delete;
    GeoSpotReader& operator=(const GeoSpotReader&) = delete;

    int open(int mode) override;
    int relayA(int request, void* data) override;
    int relayB() override;
    int relayC() override;
    int readRow(int row, void* buffer) override;
    int getTag(int tag, void* value) override;

    // Fills record.palette from the ".clr" or ".pal" file beside the pixel
    // file, or with the grey ramp. False on memory exhaustion.
    bool loadPalette();

    const HeaderRecord& currentRecord() const noexcept { return record; }
    const CString& currentHeaderPath() const noexcept { return headerPath; }
    // Bytes each band buffer holds; 0 until a three-band open allocates them.
    std::size_t bandBufferBytes() const noexcept { return bandBuffer[0].size(); }

private:
    bool prepareBands(const HeaderText& header);
    bool prepareSingleBand();
    void freeBandBuffers() noexcept;

    HostFile* file;
    CString headerPath;
    HeaderRecord record;
    // The band buffers by colour, red, green, blue: what the interleave takes.
    BandBuffer bandBuffer[3];
    // The same buffers in the file's band order: where each band row is read to.
    std::uint8_t* bandTarget[3] = {nullptr, nullptr, nullptr};

    // Row geometry settled by the last successful open.
    enum class Layout { none, singleBand, threeBands };
    Layout layout = Layout::none;
    // What readRow reads of each stored row, after each record skip, and what
    // it then passes over to reach the next row.
    int rowReadBytes = 0;   // single band: read into the host's row
    int bandReadBytes = 0;  // three bands: read of each band row into its band buffer
    int rowTailBytes = 0;   // passed over after the last read
};

} // namespace geospot
