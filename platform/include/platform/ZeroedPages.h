// Whole pages of memory that the system hands out zeroed and backs only once
// they are touched, so that a large buffer never written costs next to
// nothing.
#pragma once

#include <cstddef>

namespace platform {

// bytes rounded up to whole pages, zeroed; null when they cannot be had.
void* allocateZeroedPages(std::size_t bytes) noexcept;
// Gives back what allocateZeroedPages(bytes) returned.
void releaseZeroedPages(void* pages, std::size_t bytes) noexcept;

} // namespace platform
