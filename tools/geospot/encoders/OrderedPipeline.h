// Chunks of one output (TIFF strips, PNG blocks) encoded on several threads
// and emitted in the order they were made, with a bounded number of chunks
// alive at once. What a chunk becomes depends only on its own input, so the
// output is the same for any number of threads. Emitting (writing the output)
// happens on the workers, one chunk at a time, so that the caller's reading
// of rows and the writing of the output overlap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ByteBuffer.h"

namespace geospot_tool {

struct Chunk {
    ByteBuffer input;                  // filled by the caller, or by the encoder for chunks of rows
    ByteBuffer output;                 // filled by the encoder
    std::size_t index = 0;             // place in the output, from 0
    std::uint32_t rows = 0;            // image rows the chunk stands for
    std::uint32_t checksum = 0;        // a value the encoder reports beside the bytes
    std::vector<std::size_t> pieces;   // the sizes of the output's parts, when it has several
};

class OrderedPipeline {
public:
    // encode runs on one of `threads` workers (numbered from 0), or on the
    // caller when threads <= 1; emit runs once per chunk, in index order, never
    // two at once, on a worker (or the caller when threads <= 1). An exception
    // from either reaches the caller, in fresh, submit or finish, and ends the
    // emitting.
    using Encode = std::function<void(Chunk& chunk, unsigned worker)>;
    using Emit = std::function<void(Chunk& chunk)>;
    OrderedPipeline(unsigned threads, Encode encode, Emit emit);
    // Stops the workers and joins them; chunks not yet emitted are dropped.
    ~OrderedPipeline();
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // The next chunk to fill, with empty input and output (their capacity
    // kept). When as many chunks as allowed are alive, waits until the oldest
    // is emitted.
    Chunk& fresh();
    // Hands the chunk from fresh() over to be encoded.
    void submit();
    // Hands over the chunks of an image of `rows` rows, `chunkRows` each (the
    // last one what is left), with empty input: the encoder fetches their rows.
    void submitRowChunks(std::uint32_t rows, std::uint32_t chunkRows);
    // Waits for every chunk and emits those left.
    void finish();

private:
    struct Slot {
        Chunk chunk;
        bool done = false;
        std::exception_ptr error;
    };
    void work(unsigned worker);
    // With the lock held: emits the chunks that are done and next in order,
    // unless another thread is emitting. Unlocks while emitting.
    void emitReady(std::unique_lock<std::mutex>& guard);
    void rethrowFailure();
    // Whether the caller, waiting in fresh or finish, can go on.
    bool callerMayGoOn() const;
    bool finishing = false;
    void stop() noexcept;

    unsigned threadCount;
    std::size_t limit;  // chunks alive at once
    Encode encode;
    Emit emit;
    std::size_t nextIndex = 0;
    std::unique_ptr<Slot> filling;
    std::vector<std::unique_ptr<Slot>> spare;
    std::deque<std::unique_ptr<Slot>> alive;  // submitted, in index order
    std::deque<Slot*> pending;                // submitted, not yet taken by a worker
    std::mutex lock;
    std::condition_variable workReady;
    std::condition_variable chunkEmitted;
    bool stopping = false;
    bool emitting = false;
    bool callerWaiting = false;
    std::size_t idleWorkers = 0;
    std::exception_ptr failure;  // the first exception of an encoder or of emitting
    std::vector<ByteBuffer> inputs;  // each worker's, lent to the chunk it encodes
    std::vector<std::thread> pool;
};

} // namespace geospot_tool
