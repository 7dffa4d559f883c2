#include "TerminateCleanup.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>

namespace geospot_tool {

namespace {

// One place per file converted at once: -j allows at most 1024.
constexpr std::size_t kPlaces = 1024;
constexpr std::size_t kNoPlace = kPlaces;

// Lock-free, as the terminating thread may have been stopped anywhere.
std::atomic<const char*> places[kPlaces];
std::terminate_handler earlier = nullptr;

[[noreturn]] void removeThenTerminate() noexcept {
    for (std::atomic<const char*>& p : places) {
        if (const char* path = p.exchange(nullptr)) ::unlink(path);
    }
    if (earlier != nullptr) earlier();
    std::abort();
}

} // namespace

TerminateCleanup::TerminateCleanup(const std::string& path) noexcept : place(kNoPlace) {
    static const bool installed = (earlier = std::set_terminate(&removeThenTerminate), true);
    (void)installed;
    for (std::size_t i = 0; i < kPlaces; ++i) {
        const char* empty = nullptr;
        if (places[i].compare_exchange_strong(empty, path.c_str())) {
            place = i;
            return;
        }
    }
}

TerminateCleanup::~TerminateCleanup() {
    if (place != kNoPlace) places[place].store(nullptr);
}

} // namespace geospot_tool
