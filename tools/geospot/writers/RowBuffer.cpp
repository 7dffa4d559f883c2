/*
 * Holds one private anonymous mapping from construction to destruction, its bytes zero until
 * written.
 */
#include "RowBuffer.h"

#include <sys/mman.h>

#include <new>

namespace geospot_tool {

// mmap refuses a length of 0, so an empty buffer maps one byte while size() stays 0.
RowBuffer::RowBuffer(std::size_t size) : length(size), mapped(size == 0 ? 1 : size) {
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    bytes = static_cast<std::uint8_t*>(p);
}

RowBuffer::~RowBuffer() { ::munmap(bytes, mapped); }

} // namespace geospot_tool
