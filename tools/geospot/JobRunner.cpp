/*
 * Runs numbered jobs on several threads and prints their outcomes in index order. Workers claim
 * indexes from an atomic counter; whoever finishes a job stores its outcome under the lock and
 * prints the unbroken run of finished ones.
 */
#include "JobRunner.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace geospot_tool {

unsigned defaultJobs() {
    const unsigned n = std::thread::hardware_concurrency();
    // The library returns 0 when it cannot tell the number of processors.
    return n == 0 ? 1 : n;
}

bool runJobs(std::size_t count, unsigned threads, Console& console, const Job& job) {
    std::vector<JobOutcome> outcomes(count);
    std::vector<bool> done(count, false);
    std::size_t nextToPrint = 0;
    std::mutex lock;
    std::atomic<std::size_t> nextJob{0};
    bool allOk = true;
    ProgressBar bar(console, count);

    auto worker = [&] {
        for (;;) {
            const std::size_t i = nextJob.fetch_add(1);
            if (i >= count) return;
            JobOutcome outcome;
            try {
                outcome = job(i, bar.slot(i));
            } catch (const std::exception& e) {
                outcome = JobOutcome{"", std::string("geospot: ") + e.what() + "\n", false};
            }
            bar.fileDone(i);
            std::lock_guard<std::mutex> guard(lock);
            outcomes[i] = std::move(outcome);
            done[i] = true;
            // If jobs 1 and 2 finish before job 0, they wait here, and the worker that finishes
            // job 0 prints all three.
            while (nextToPrint < count && done[nextToPrint]) {
                JobOutcome& o = outcomes[nextToPrint];
                if (!o.out.empty()) console.result(o.out);
                if (!o.err.empty()) console.error(o.err);
                if (!o.ok) allOk = false;
                o = JobOutcome{};
                ++nextToPrint;
            }
        }
    };

    std::size_t n = threads == 0 ? 1 : threads;
    if (n > count) n = count;
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: n = 4 starts three threads.
    for (std::size_t t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    return allOk;
}

} // namespace geospot_tool
