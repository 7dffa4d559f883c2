/*
 * Worker threads, the calling one among them, take positions from a shared atomic counter and look
 * them up in a largest-first order of the files. Each job runs without the mutex; its outcome is
 * then stored by file index under it, and the same worker prints whatever unbroken run of finished
 * outcomes now starts at nextToPrint. Outcomes stranded behind a gap are printed after the join.
 */
#include "JobRunner.h"

#include "Commands.h"
#include "Interrupt.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace geospot_tool {

unsigned defaultJobs() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

namespace {

std::vector<std::size_t> largestFirst(const std::vector<std::string>& files) {
    std::vector<std::uintmax_t> sizes(files.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(files[i], ec);
        // A file whose size cannot be read sorts with the empty ones at the end; its job still
        // runs.
        sizes[i] = ec ? 0 : size;
    }
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sizes 5, 90, 5 give the order 1, 0, 2: equal sizes keep the order in which they were named.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

} // namespace

bool runJobs(const std::vector<std::string>& files, unsigned threads, Console& console, const Job& job) {
    const std::size_t count = files.size();
    const std::vector<std::size_t> order = largestFirst(files);
    std::vector<JobOutcome> outcomes(count);
    // vector<bool> packs neighbouring flags into one word, so even writes to different files'
    // flags need the mutex.
    std::vector<bool> done(count, false);
    std::size_t nextToPrint = 0;
    std::mutex lock;
    std::atomic<std::size_t> nextJob{0};
    bool allOk = true;
    ProgressBar bar(console, count);

    auto worker = [&] {
        for (;;) {
            // Once results cannot reach standard output the command has failed: no more files are begun.
            if (console.outputError() != 0) return;
            // Once interrupted, only the files under way end, each saying so.
            if (interruptSignal() != 0) return;
            const std::size_t next = nextJob.fetch_add(1);
            if (next >= count) return;
            const std::size_t i = order[next];
            JobOutcome outcome;
            try {
                outcome = job(i, bar.slot(i));
            } catch (const std::bad_alloc&) {
                outcome = JobOutcome{"", fileError(files[i], "out of memory"), false};
            } catch (const std::exception& e) {
                outcome = JobOutcome{"", fileError(files[i], e.what()), false};
            } catch (...) {
                outcome = JobOutcome{"", fileError(files[i], "failed for a reason not known"), false};
            }
            // Comes before the outcome is stored, so the bar has counted this file by the time its
            // outcome can be printed.
            bar.fileDone(i);
            std::lock_guard<std::mutex> guard(lock);
            outcomes[i] = std::move(outcome);
            done[i] = true;
            // If file 2 ends first, nothing is printed; file 0 then prints alone, and file 1
            // releases both itself and file 2.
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
    // The calling thread is one of the n, so the loop below starts n - 1 more. With no files n is
    // 0, none is started, and worker returns at its first count check.
    if (n > count) n = count;
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    // Outcomes held back behind a file that was never begun.
    for (std::size_t i = nextToPrint; i < count; ++i) {
        if (!done[i]) continue;
        if (!outcomes[i].out.empty()) console.result(outcomes[i].out);
        if (!outcomes[i].err.empty()) console.error(outcomes[i].err);
        if (!outcomes[i].ok) allOk = false;
    }
    // A file never begun keeps nextToPrint below count, so a stopped run fails even if each job
    // that ran succeeded.
    return allOk && nextToPrint == count;
}

} // namespace geospot_tool
