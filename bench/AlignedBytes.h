// Byte buffers on 64-byte boundaries. Source and destination of a copy that
// stand a few bytes past a multiple of 4 KiB apart make the processor's fast
// string copy crawl on some machines; buffers on cache-line boundaries never
// do, so the limits measured stay the memory's and not an accident of the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace bench {

class AlignedBytes {
public:
    explicit AlignedBytes(std::size_t size = 0) : count(size) {
        const std::size_t rounded = (size + 63) / 64 * 64;
        auto* p = static_cast<std::uint8_t*>(std::aligned_alloc(64, rounded == 0 ? 64 : rounded));
        if (p == nullptr) throw std::bad_alloc();
        std::memset(p, 0, rounded == 0 ? 64 : rounded);
        bytes.reset(p);
    }
    std::uint8_t* data() noexcept { return bytes.get(); }
    const std::uint8_t* data() const noexcept { return bytes.get(); }
    std::size_t size() const noexcept { return count; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> bytes;
    std::size_t count;
};

} // namespace bench
