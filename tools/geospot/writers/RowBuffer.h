// The buffer one row of an image is delivered into. Its pages are mapped on
// demand and touched only by the rows written into it, so that a header
// claiming rows of gigabytes costs nothing until such a row is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geospot_tool {

class RowBuffer {
public:
    explicit RowBuffer(std::size_t bytes);  // throws std::bad_alloc
    ~RowBuffer();
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    std::uint8_t* data() { return bytes; }
    std::size_t size() const { return length; }

private:
    std::uint8_t* bytes = nullptr;
    std::size_t length;
    std::size_t mapped;
};

} // namespace geospot_tool
