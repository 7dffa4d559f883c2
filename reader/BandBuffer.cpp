#include "reader/BandBuffer.h"

#include <cstring>
#include <new>

#include "platform/ClassLibraryExceptions.h"
#include "platform/ZeroedPages.h"

namespace geospot {

namespace {

// Band buffers start on a cache line. A host's read into a buffer that stands
// a few bytes past a multiple of 4 KiB from its source slows the processor's
// string copy down many times on some machines; a source on a cache line, as
// a host's page-aligned file buffer is, then never meets one. Pages are.
constexpr std::align_val_t kAlignment{64};

// From here on a buffer is whole pages: zeroing them by hand would make the
// system back every one of them at once.
constexpr std::size_t kPagesFrom = 128 * 1024;

} // namespace

void BandBuffer::allocate(std::size_t bytes) {
    release();
    if (bytes == 0) bytes = 1;
    if (bytes >= kPagesFrom) {
        block = static_cast<std::uint8_t*>(platform::allocateZeroedPages(bytes));
        if (block == nullptr) AfxThrowMemoryException();
        fromPages = true;
    } else {
        block = static_cast<std::uint8_t*>(::operator new(bytes, kAlignment, std::nothrow));
        if (block == nullptr) AfxThrowMemoryException();
        std::memset(block, 0, bytes);
        fromPages = false;
    }
    blockBytes = bytes;
}

void BandBuffer::release() noexcept {
    if (block == nullptr) return;
    if (fromPages) platform::releaseZeroedPages(block, blockBytes);
    else ::operator delete(block, kAlignment);
    block = nullptr;
    blockBytes = 0;
}

} // namespace geospot
