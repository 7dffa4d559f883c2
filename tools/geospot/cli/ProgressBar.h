// A progress bar for long work over several files, drawn on a terminal only,
// and only once the work has taken long enough to be worth watching.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Console.h"

namespace geospot_tool {

// A job's share of the bar: how far its file has come.
class ProgressSlot {
public:
    void set(std::uint64_t done, std::uint64_t total) {
        permille.store(total == 0 ? 1000u : static_cast<unsigned>(done * 1000 / total), std::memory_order_relaxed);
    }
    unsigned value() const { return permille.load(std::memory_order_relaxed); }

private:
    std::atomic<unsigned> permille{0};
};

class ProgressBar {
public:
    ProgressBar(Console& console, std::size_t files);
    ~ProgressBar();  // removes the bar
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    ProgressSlot& slot(std::size_t file) { return slots[file]; }
    void fileDone(std::size_t file);

private:
    void draw();
    void run();

    Console& console;
    std::unique_ptr<ProgressSlot[]> slotStorage;
    ProgressSlot* slots;
    std::size_t count;
    std::atomic<std::size_t> finished{0};
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread painter;
};

} // namespace geospot_tool
