// A progress bar for long work over several files, drawn on a terminal only,
// and only once the work has taken long enough to be worth watching.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Console.h"

namespace geospot_tool {

// A job's share of the bar: how far its file has come, in thousandths. It
// only grows, and stops at the whole: workers report out of order.
class ProgressSlot {
public:
    void set(std::uint64_t done, std::uint64_t total) {
        const unsigned now = total == 0 || done >= total ? 1000u : static_cast<unsigned>(done * 1000 / total);
        unsigned seen = permille.load(std::memory_order_relaxed);
        while (now > seen && !permille.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    unsigned value() const { return permille.load(std::memory_order_relaxed); }

private:
    std::atomic<unsigned> permille{0};
};

// Drawn on the console's status line, when it has one. Once shown, the bar
// is drawn again at once when a file is done, so that the line after it
// reads the new count; when the last file is done it is drawn full and
// removed, before that file's outcome is printed.
class ProgressBar {
public:
    ProgressBar(Console& console, std::size_t files);
    ~ProgressBar();  // removes the bar
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    ProgressSlot& slot(std::size_t file) { return slots[file]; }
    void fileDone(std::size_t file) noexcept;

private:
    void draw();  // with drawing held
    void run() noexcept;
    void stopPainter() noexcept;

    Console& console;
    std::unique_ptr<ProgressSlot[]> slotStorage;
    ProgressSlot* slots;
    std::size_t count;
    std::atomic<std::size_t> finished{0};
    std::chrono::milliseconds firstDraw;  // after the work begins
    std::chrono::milliseconds redraw;
    std::mutex drawing;  // one drawing at a time, and none after the last
    bool shown = false;  // with drawing held: the bar is on the terminal
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread painter;
};

} // namespace geospot_tool
