// What the chunked writers (PNG, TIFF) share: the ordered pipeline that
// encodes chunks of rows on the image's threads and emits them in order, and
// the rows its workers read for themselves.
#pragma once

#include <cstdint>
#include <utility>

#include "OrderedPipeline.h"
#include "RowSource.h"

namespace geospot_tool {

class ChunkedOutput {
public:
    // Chunks of chunkRows rows (the last one what is left) of an image of
    // height rows; encode fetches a chunk's rows through rows().
    ChunkedOutput(unsigned threads, std::uint32_t imageHeight, std::uint32_t rowsPerChunk, OrderedPipeline::Encode encode,
                  OrderedPipeline::Emit emit)
        : height(imageHeight), chunkRows(rowsPerChunk), pipeline(threads, std::move(encode), std::move(emit)) {}

    // Every chunk encoded and emitted, its rows taken from `source`.
    void run(RowSource& source) {
        rowsOf = &source;
        pipeline.submitRowChunks(height, chunkRows);
        pipeline.finish();
    }
    // The rows of the image, for the encoder during run.
    RowSource& rows() { return *rowsOf; }

private:
    std::uint32_t height;
    std::uint32_t chunkRows;
    RowSource* rowsOf = nullptr;
    OrderedPipeline pipeline;
};

} // namespace geospot_tool
