#include "OrderedPipeline.h"

#include <algorithm>
#include <utility>

namespace geospot_tool {

namespace {

// Two chunks per worker: one being encoded, one waiting, so that no worker
// idles while the oldest is being written. A chunk waiting to be emitted
// holds its output alone: the rows a worker fetches go into its own buffer.
constexpr std::size_t kChunksPerWorker = 2;
// Waking a thread costs a system call and two context switches, as much as
// encoding a small chunk: when the workers outpace the caller, a sleeping
// worker is woken once a chunk per worker waits (it then takes them one after
// another), and a caller waiting for room once half the chunks are free.

} // namespace

OrderedPipeline::OrderedPipeline(unsigned threads, Encode encodeChunk, Emit emitChunk)
    : threadCount(threads <= 1 ? 1 : threads), limit(kChunksPerWorker * threadCount), encode(std::move(encodeChunk)),
      emit(std::move(emitChunk)), inputs(threadCount) {
    if (threadCount == 1) return;
    try {
        pool.reserve(threadCount);
        for (unsigned w = 0; w < threadCount; ++w) pool.emplace_back([this, w] { work(w); });
    } catch (...) {
        stop();
        throw;
    }
}

OrderedPipeline::~OrderedPipeline() { stop(); }

void OrderedPipeline::stop() noexcept {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        pending.clear();
    }
    workReady.notify_all();
    for (std::thread& t : pool) {
        if (t.joinable()) t.join();
    }
    pool.clear();
}

void OrderedPipeline::rethrowFailure() {
    if (failure) std::rethrow_exception(failure);
}

bool OrderedPipeline::callerMayGoOn() const {
    if (failure != nullptr) return true;
    if (finishing) return alive.empty() && !emitting;
    return alive.size() + limit / 2 <= limit;
}

Chunk& OrderedPipeline::fresh() {
    if (filling == nullptr) {
        std::unique_lock<std::mutex> guard(lock);
        if (alive.size() >= limit) {
            workReady.notify_all();  // whatever waits is worked on while the caller sleeps
            callerWaiting = true;
            chunkEmitted.wait(guard, [&] { return callerMayGoOn(); });
            callerWaiting = false;
        }
        rethrowFailure();
        if (spare.empty()) {
            filling = std::make_unique<Slot>();
        } else {
            filling = std::move(spare.back());
            spare.pop_back();
        }
        guard.unlock();
        filling->done = false;
        filling->error = nullptr;
        filling->chunk.input.clear();
        filling->chunk.output.clear();
        filling->chunk.pieces.clear();
        filling->chunk.rows = 0;
        filling->chunk.checksum = 0;
        filling->chunk.index = nextIndex;
    }
    return filling->chunk;
}

void OrderedPipeline::submit() {
    if (filling == nullptr) fresh();
    ++nextIndex;
    if (pool.empty()) {
        std::unique_ptr<Slot> slot = std::move(filling);
        encode(slot->chunk, 0);
        emit(slot->chunk);
        spare.push_back(std::move(slot));
        return;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        rethrowFailure();
        pending.push_back(filling.get());
        alive.push_back(std::move(filling));
        wake = idleWorkers > 0 && pending.size() >= threadCount;
    }
    if (wake) workReady.notify_one();
}

void OrderedPipeline::submitRowChunks(std::uint32_t rows, std::uint32_t chunkRows) {
    for (std::uint32_t first = 0; first < rows; first += chunkRows) {
        fresh().rows = std::min(chunkRows, rows - first);
        submit();
    }
}

void OrderedPipeline::finish() {
    if (pool.empty()) return;
    std::unique_lock<std::mutex> guard(lock);
    finishing = true;
    workReady.notify_all();
    callerWaiting = true;
    chunkEmitted.wait(guard, [&] { return callerMayGoOn(); });
    callerWaiting = false;
    finishing = false;
    rethrowFailure();
}

void OrderedPipeline::emitReady(std::unique_lock<std::mutex>& guard) {
    if (emitting) return;
    emitting = true;
    while (failure == nullptr && !alive.empty() && alive.front()->done) {
        std::unique_ptr<Slot> slot = std::move(alive.front());
        alive.pop_front();
        if (slot->error) {
            failure = slot->error;
        } else {
            guard.unlock();
            std::exception_ptr error;
            try {
                emit(slot->chunk);
            } catch (...) {
                error = std::current_exception();
            }
            guard.lock();
            if (error && failure == nullptr) failure = error;
        }
        spare.push_back(std::move(slot));
        if (callerWaiting && callerMayGoOn()) chunkEmitted.notify_all();
    }
    emitting = false;
    if (callerWaiting && callerMayGoOn()) chunkEmitted.notify_all();
}

void OrderedPipeline::work(unsigned worker) {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        ++idleWorkers;
        workReady.wait(guard, [&] { return stopping || !pending.empty(); });
        --idleWorkers;
        if (stopping) return;
        Slot* slot = pending.front();
        pending.pop_front();
        const bool failed = failure != nullptr;  // no use encoding what will not be written
        guard.unlock();
        std::exception_ptr error;
        if (!failed) {
            // A chunk whose rows the encoder fetches gets the worker's own
            // input buffer, its capacity kept from chunk to chunk.
            const bool lent = slot->chunk.input.empty();
            if (lent) slot->chunk.input.swap(inputs[worker]);
            try {
                encode(slot->chunk, worker);
            } catch (...) {
                error = std::current_exception();
            }
            if (lent) {
                slot->chunk.input.swap(inputs[worker]);
                slot->chunk.input.clear();
            }
        }
        guard.lock();
        slot->error = error;
        slot->done = true;
        emitReady(guard);
    }
}

} // namespace geospot_tool
