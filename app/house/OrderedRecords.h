#pragma once

// The records of a file read on several threads and taken in their file
// order. The calling thread splits the file into chunks of whole records
// (cheaply: it finds where records end, and reads none); where there are
// several, the threads of the command's pool read them and make a digest of
// each object (what the command keeps of it), and the calling thread takes
// the digests chunk by chunk in order, so that what a command makes of them
// is the same on any number of threads. A file of one chunk is read on the
// calling thread alone, which costs no thread a wake-up.

#include "app/house/ChunkReader.h"
#include "app/house/RecordFormat.h"
#include "app/house/Refusal.h"
#include "app/house/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace house_tool {

// What was made of one record.
template <typename Digest> struct Outcome {
    // Where the record begins in the file, its bytes, its number from 1 and
    // how its bytes stand to those around them.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t number = 0;
    Mark mark;
    // Its refusal, or the digest of its object. The refusal is held apart,
    // so that the outcomes of the many records accepted take little memory.
    std::unique_ptr<Refusal> refusal;
    Digest digest{};
};

// Makes a command's digest of an object read from `bytes`.
template <typename Digest>
using DigestMaker = std::function<Digest(const CBasicClass& object, std::string_view bytes)>;

// Takes the outcome of the next record; false to read no further.
template <typename Digest> using OutcomeTaker = std::function<bool(Outcome<Digest>& outcome)>;

template <typename Digest>
std::vector<Outcome<Digest>> DigestChunk(const RecordFormat& format, const Chunk& chunk,
                                         const DigestMaker<Digest>& digest)
{
    std::vector<Outcome<Digest>> outcomes;
    outcomes.reserve(chunk.ends.size());
    format.ReadChunk(chunk, [&outcomes, &digest](Record&& record) {
        Outcome<Digest>& outcome = outcomes.emplace_back();
        outcome.offset = record.offset;
        outcome.size = record.bytes.size();
        outcome.number = record.number;
        outcome.mark = record.mark;
        if (record.refusal) {
            outcome.refusal = std::make_unique<Refusal>(std::move(*record.refusal));
        }
        if (record.object) {
            outcome.digest = digest(*record.object, record.bytes);
        }
    });
    return outcomes;
}

// Gives each outcome to `take` until it says to stop; false where it did.
template <typename Digest>
bool TakeAll(std::vector<Outcome<Digest>>& outcomes, const OutcomeTaker<Digest>& take)
{
    for (Outcome<Digest>& outcome : outcomes) {
        if (!take(outcome)) {
            return false;
        }
    }
    return true;
}

// The chunks handed to the pool whose outcomes are not yet taken, oldest
// first. The pool outlives the read, and its work refers to the read's
// format and digest: leaving early (a taker that stops, a failure) drops the
// outcomes, and waits until no work of the read is left. Work not yet begun
// then reads nothing.
template <typename Outcomes> class ChunksInFlight {
public:
    ChunksInFlight() = default;
    ChunksInFlight(const ChunksInFlight&) = delete;
    ChunksInFlight& operator=(const ChunksInFlight&) = delete;
    ChunksInFlight(ChunksInFlight&&) = delete;
    ChunksInFlight& operator=(ChunksInFlight&&) = delete;
    ~ChunksInFlight()
    {
        m_dropped = true;
        for (const std::future<Outcomes>& chunk : m_chunks) {
            chunk.wait();
        }
    }

    // Has `pool` read the chunk as `read` does, unless the read is left.
    template <typename Read> void Submit(WorkerPool& pool, Chunk&& chunk, const Read& read)
    {
        auto task = std::make_shared<std::packaged_task<Outcomes()>>(
            [this, &read, chunk = std::move(chunk)] {
                return m_dropped ? Outcomes{} : read(chunk);
            });
        m_chunks.push_back(task->get_future());
        try {
            pool.Submit([task] { (*task)(); });
        } catch (...) {
            // Never to be read, it is not waited for.
            m_chunks.pop_back();
            throw;
        }
    }

    [[nodiscard]] std::size_t Size() const noexcept { return m_chunks.size(); }

    // The outcomes of the oldest chunk, once read.
    [[nodiscard]] Outcomes TakeOldest()
    {
        Outcomes outcomes = m_chunks.front().get();
        m_chunks.pop_front();
        return outcomes;
    }

private:
    std::deque<std::future<Outcomes>> m_chunks;
    std::atomic<bool> m_dropped{false};
};

// The chunks in flight at most: enough that no thread waits for the next,
// few enough that memory holds a few dozen MiB of them (each is a chunk's
// bytes, or what was made of them), on any number of threads.
constexpr std::size_t mostInFlight = 16;

// Reads every record of `chunks` and gives their outcomes to `take` in file
// order: on the calling thread alone where the file is one chunk or the pool
// has one thread, else on the pool's threads.
template <typename Digest>
void ReadInOrder(ChunkReader& chunks, const RecordFormat& format, WorkerPool& pool,
                 const DigestMaker<Digest>& digest, const OutcomeTaker<Digest>& take)
{
    using Outcomes = std::vector<Outcome<Digest>>;
    std::optional<Chunk> chunk = chunks.Next();
    if (!chunk) {
        return;
    }
    if (pool.Threads() <= 1 || !chunks.MoreFollow()) {
        do {
            Outcomes outcomes = DigestChunk(format, *chunk, digest);
            if (!TakeAll(outcomes, take)) {
                return;
            }
        } while ((chunk = chunks.Next()));
        return;
    }
    const std::size_t inFlight = std::min(std::size_t{2} * pool.Threads(), mostInFlight);
    const auto read = [&format, &digest](const Chunk& bytes) {
        return DigestChunk(format, bytes, digest);
    };
    ChunksInFlight<Outcomes> reading;
    do {
        reading.Submit(pool, std::move(*chunk), read);
        if (reading.Size() >= inFlight) {
            Outcomes outcomes = reading.TakeOldest();
            if (!TakeAll(outcomes, take)) {
                return;
            }
        }
    } while ((chunk = chunks.Next()));
    while (reading.Size() > 0) {
        Outcomes outcomes = reading.TakeOldest();
        if (!TakeAll(outcomes, take)) {
            return;
        }
    }
}

} // namespace house_tool
