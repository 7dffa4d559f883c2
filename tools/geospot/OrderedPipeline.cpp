#include "OrderedPipeline.h"

#include <utility>

namespace geospot_tool {

namespace {

// Two chunks per worker: one being encoded, one waiting, so that no worker
// idles while the caller emits the oldest.
constexpr std::size_t kChunksPerWorker = 2;

} // namespace

OrderedPipeline::OrderedPipeline(unsigned threads, Encode encodeChunk, Emit emitChunk)
    : threadCount(threads <= 1 ? 1 : threads), limit(kChunksPerWorker * threadCount), encode(std::move(encodeChunk)),
      emit(std::move(emitChunk)) {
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

Chunk& OrderedPipeline::fresh() {
    if (filling == nullptr) {
        while (alive.size() >= limit) emitOldest();
        if (spare.empty()) {
            filling = std::make_unique<Slot>();
        } else {
            filling = std::move(spare.back());
            spare.pop_back();
        }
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
        pending.push_back(filling.get());
        alive.push_back(std::move(filling));
    }
    workReady.notify_one();
}

void OrderedPipeline::finish() {
    while (!alive.empty()) emitOldest();
}

void OrderedPipeline::emitOldest() {
    Slot* oldest = alive.front().get();
    {
        std::unique_lock<std::mutex> guard(lock);
        chunkDone.wait(guard, [&] { return oldest->done; });
    }
    std::unique_ptr<Slot> slot = std::move(alive.front());
    alive.pop_front();
    spare.push_back(std::move(slot));
    if (oldest->error) std::rethrow_exception(oldest->error);
    emit(oldest->chunk);
}

void OrderedPipeline::work(unsigned worker) {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock);
            workReady.wait(guard, [&] { return stopping || !pending.empty(); });
            if (stopping) return;
            slot = pending.front();
            pending.pop_front();
        }
        std::exception_ptr error;
        try {
            encode(slot->chunk, worker);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            slot->error = error;
            slot->done = true;
        }
        chunkDone.notify_all();
    }
}

} // namespace geospot_tool
