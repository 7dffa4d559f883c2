#include "RowHash.h"

#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's own choice of the widest vector unit the processor has
// (AVX2, AVX-512) in place of its baseline SSE2 loop; the same values.
#include <xxh_x86dispatch.h>
#endif

#include <cstdio>
#include <new>

namespace geospot_tool {

RowHash::RowHash() : state(XXH3_createState()) {
    if (state == nullptr) throw std::bad_alloc();
    XXH3_64bits_reset(state);
}

RowHash::~RowHash() { XXH3_freeState(state); }

void RowHash::update(const std::uint8_t* data, std::size_t length) { XXH3_64bits_update(state, data, length); }

std::uint64_t RowHash::digest() const { return XXH3_64bits_digest(state); }

std::string RowHash::hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace geospot_tool
