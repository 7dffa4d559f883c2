#include "ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace geospot_tool {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(400);
constexpr auto kRedraw = std::chrono::milliseconds(100);

// A hook for the tool's own pseudo-terminal tests, not for users:
// GEOSPOT_TEST_PROGRESS_PACE=FIRST,REDRAW, both whole milliseconds up to a
// minute, replaces the wait before the first drawing and between drawings,
// so that the tests see the bar (and its every fault) however fast the
// machine does the work. Unset or anything else, the pace above holds.
void pickPace(std::chrono::milliseconds& first, std::chrono::milliseconds& redraw) {
    const char* pace = std::getenv("GEOSPOT_TEST_PROGRESS_PACE");
    if (pace == nullptr) return;
    // Whole milliseconds from text, to end; -1 for anything else.
    const auto millisecondsAt = [](const char* text, char*& end) -> long {
        if (*text < '0' || *text > '9') return -1;
        const long value = std::strtol(text, &end, 10);
        return value <= 60000 ? value : -1;
    };
    char* end = nullptr;
    const long a = millisecondsAt(pace, end);
    if (a < 0 || *end != ',') return;
    const long b = millisecondsAt(end + 1, end);
    if (b < 0 || *end != '\0') return;
    first = std::chrono::milliseconds(a);
    redraw = std::chrono::milliseconds(b);
}

} // namespace

ProgressBar::ProgressBar(Console& c, std::size_t files)
    : console(c), slotStorage(new ProgressSlot[files == 0 ? 1 : files]), slots(slotStorage.get()), count(files),
      firstDraw(kFirstDraw), redraw(kRedraw) {
    pickPace(firstDraw, redraw);
    if (console.interactive()) painter = std::thread([this] { run(); });
}

ProgressBar::~ProgressBar() {
    stopPainter();
    std::lock_guard<std::mutex> guard(drawing);
    if (shown) console.status("");
}

// Called by the last file's worker or, after the workers, by the destructor.
void ProgressBar::stopPainter() noexcept {
    if (!painter.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    painter.join();
}

void ProgressBar::fileDone(std::size_t file) noexcept {
    slots[file].set(1, 1);
    const std::size_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
    if (done == count) stopPainter();
    std::lock_guard<std::mutex> guard(drawing);
    if (!shown) return;
    try {
        draw();
    } catch (...) {
        // As in run: the work goes on without this drawing.
    }
    if (done == count) {
        console.status("");
        shown = false;
    }
}

void ProgressBar::run() noexcept {
    try {
        std::unique_lock<std::mutex> guard(lock);
        if (wake.wait_for(guard, firstDraw, [this] { return stopping; })) return;
        while (!stopping) {
            guard.unlock();
            {
                std::lock_guard<std::mutex> drawn(drawing);
                shown = true;
                draw();
            }
            guard.lock();
            wake.wait_for(guard, redraw, [this] { return stopping; });
        }
    } catch (...) {
        // A bar that cannot be drawn (no memory for its line) is no reason to fail the work.
    }
}

void ProgressBar::draw() {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += slots[i].value();
    const std::uint64_t permille = count == 0 ? 1000 : std::min<std::uint64_t>(sum / count, 1000);
    const std::string counter = "  " + std::to_string(finished.load(std::memory_order_relaxed)) + "/" +
                                std::to_string(count) + " files";
    const std::string percent = " " + std::to_string(permille / 10) + "%";
    int width = console.columns() - static_cast<int>(counter.size() + percent.size()) - 3;
    if (width > 50) width = 50;
    if (width < 10) width = 10;
    const auto filled = static_cast<std::size_t>(static_cast<std::uint64_t>(width) * permille / 1000);
    std::string bar = "[" + std::string(filled, '#') + std::string(static_cast<std::size_t>(width) - filled, '.') + "]";
    console.status(bar + percent + counter);
}

} // namespace geospot_tool
