/*
 * Encodes chunks on several threads and emits them one at a time in the order of submission. The
 * caller fills the chunk from fresh, passes it on with submit and ends with finish. A slot is
 * owned by filling, then by alive until its turn to be emitted, then by spare for reuse, while
 * pending only points to it. The first failure is kept and rethrown in the caller's next call that
 * checks for it.
 */
#include "OrderedPipeline.h"

#include <utility>

namespace geospot_tool {

namespace {

// Two chunks per worker: one being encoded, one waiting, so that no worker
// idles while the oldest is being written.
constexpr std::size_t kChunksPerWorker = 2;

} // namespace

OrderedPipeline::OrderedPipeline(unsigned threads, Encode encodeChunk, Emit emitChunk)
    : threadCount(threads <= 1 ? 1 : threads), limit(kChunksPerWorker * threadCount), encode(std::move(encodeChunk)),
      emit(std::move(emitChunk)) {
    // With one thread there is no pool, and submit does the encoding and emitting itself.
    if (threadCount == 1) return;
    try {
        pool.reserve(threadCount);
        for (unsigned w = 0; w < threadCount; ++w) pool.emplace_back([this, w] { work(w); });
    } catch (...) {
        // A constructor that throws gets no destructor call, and destroying a running thread
        // object would end the program.
        stop();
        throw;
    }
}

OrderedPipeline::~OrderedPipeline() { stop(); }

// Chunks that no worker has taken are dropped; a chunk in hand is finished first. A second call
// finds an empty pool and does nothing.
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

// Called with the lock held, as workers set failure.
void OrderedPipeline::rethrowFailure() {
    if (failure) std::rethrow_exception(failure);
}

Chunk& OrderedPipeline::fresh() {
    // Until submit is called, repeated calls return the same chunk, so it can be filled in steps.
    if (filling == nullptr) {
        std::unique_lock<std::mutex> guard(lock);
        // Holds the caller back while the limit is reached: with 4 threads, 8 chunks. A failure
        // also ends the wait, since nothing more would be emitted.
        chunkEmitted.wait(guard, [&] { return failure != nullptr || alive.size() < limit; });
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
    {
        std::lock_guard<std::mutex> guard(lock);
        rethrowFailure();
        // The pointer stays valid after the move below, because only ownership changes and the
        // slot stays where it is.
        pending.push_back(filling.get());
        alive.push_back(std::move(filling));
    }
    workReady.notify_one();
}

void OrderedPipeline::finish() {
    std::unique_lock<std::mutex> guard(lock);
    // The last slot leaves alive before it is written, so an empty alive alone would not mean that
    // the work is done.
    chunkEmitted.wait(guard, [&] { return failure != nullptr || (alive.empty() && !emitting); });
    rethrowFailure();
}

// Entered and left with the lock held. One worker emits at a time; another that finishes meanwhile
// returns at once, and the emitting one finds its chunk when it looks at the front again.
void OrderedPipeline::emitReady(std::unique_lock<std::mutex>& guard) {
    if (emitting) return;
    emitting = true;
    while (failure == nullptr && !alive.empty() && alive.front()->done) {
        std::unique_ptr<Slot> slot = std::move(alive.front());
        alive.pop_front();
        if (slot->error) {
            failure = slot->error;
        } else {
            // Others can go on encoding and submitting during a slow write; the emitting flag, not
            // the lock, keeps the order.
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
        chunkEmitted.notify_all();
    }
    emitting = false;
    chunkEmitted.notify_all();
}

void OrderedPipeline::work(unsigned worker) {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        workReady.wait(guard, [&] { return stopping || !pending.empty(); });
        if (stopping) return;
        // The slot cannot vanish during encoding, as alive gives it up only once done is set.
        Slot* slot = pending.front();
        pending.pop_front();
        const bool failed = failure != nullptr;  // no use encoding what will not be written
        guard.unlock();
        std::exception_ptr error;
        if (!failed) {
            try {
                encode(slot->chunk, worker);
            } catch (...) {
                error = std::current_exception();
            }
        }
        guard.lock();
        slot->error = error;
        slot->done = true;
        emitReady(guard);
    }
}

} // namespace geospot_tool
