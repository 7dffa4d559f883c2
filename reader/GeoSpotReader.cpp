/*
 * Sets up and tears down a reader's state, and passes three host calls on to the host file, which
 * it borrows and never deletes.
 */
#include "reader/GeoSpotReader.h"

#include "host/HostFile.h"

namespace geospot {

GeoSpotReader::GeoSpotReader(HostFile* hostFile, const CString& path, const HeaderRecord& header)
    : file(hostFile), headerPath(path), record(header) {}

GeoSpotReader::~GeoSpotReader() { freeBandBuffers(); }

void GeoSpotReader::freeBandBuffers() noexcept {
    for (auto& buffer : bandBuffer) buffer.release();
    // Aliases of the buffers just released; left set, they would dangle.
    for (auto*& target : bandTarget) target = nullptr;
}

int GeoSpotReader::relayA(int request, void* data) { return file->hostOpA(request, data); }
int GeoSpotReader::relayB() { return file->hostOpB(); }
int GeoSpotReader::relayC() { return file->hostOpC(); }

} // namespace geospot
