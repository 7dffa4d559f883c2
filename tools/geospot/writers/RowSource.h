// The rows of one image as a writer takes them: read by the threads that
// encode them, each worker the rows of its own strips or blocks, so that
// reading is shared out too (worker 0 alone for a writer on one thread).
#pragma once

#include <cstdint>

namespace geospot_tool {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Rows [first, first + count) one after another into `into`, for worker
    // `worker`; each worker asks for rows further down than those it had before.
    // Throws ImageError.
    virtual void read(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into) = 0;
    // As read, for rows that another worker reads too (those a PNG block
    // filters again before its own): they are not counted as progress twice.
    virtual void readAgain(unsigned worker, std::int32_t first, std::uint32_t count, std::uint8_t* into) {
        read(worker, first, count, into);
    }

protected:
    RowSource() = default;
    RowSource(const RowSource&) = default;
    RowSource& operator=(const RowSource&) = default;
};

} // namespace geospot_tool
