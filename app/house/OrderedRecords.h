#pragma once

// The records of a file read on several threads and taken in their file
// order. The calling thread splits the file into chunks of whole records
// (cheaply: it finds where records end, and reads none), threads read the
// chunks and make a digest of each object (what the command keeps of it), and
// the calling thread takes the digests chunk by chunk in order, so that what
// a command makes of them is the same on any number of threads.

#include "app/house/ChunkReader.h"
#include "app/house/RecordFormat.h"
#include "app/house/Refusal.h"
#include "app/house/WorkerPool.h"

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
    // Its refusal, or the digest of its object.
    std::optional<Refusal> refusal;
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
        outcome.refusal = std::move(record.refusal);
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

// Reads every record of `chunks` on `jobs` threads (on the calling thread
// alone for 1), and gives their outcomes to `take` in file order.
template <typename Digest>
void ReadInOrder(ChunkReader& chunks, const RecordFormat& format, unsigned jobs,
                 const DigestMaker<Digest>& digest, const OutcomeTaker<Digest>& take)
{
    using Outcomes = std::vector<Outcome<Digest>>;
    if (jobs <= 1) {
        while (const std::optional<Chunk> chunk = chunks.Next()) {
            Outcomes outcomes = DigestChunk(format, *chunk, digest);
            if (!TakeAll(outcomes, take)) {
                return;
            }
        }
        return;
    }
    // Enough chunks in flight that no thread waits for the next, few enough
    // that memory holds a few MiB of them.
    const std::size_t inFlight = std::size_t{2} * jobs;
    std::deque<std::future<Outcomes>> reading;
    // Declared after the futures, so that its threads have ended before
    // those go.
    WorkerPool pool(jobs);
    const auto takeOldest = [&reading, &take] {
        Outcomes outcomes = reading.front().get();
        reading.pop_front();
        return TakeAll(outcomes, take);
    };
    while (std::optional<Chunk> chunk = chunks.Next()) {
        auto task = std::make_shared<std::packaged_task<Outcomes()>>(
            [&format, &digest, read = std::move(*chunk)] {
                return DigestChunk(format, read, digest);
            });
        reading.push_back(task->get_future());
        pool.Submit([task] { (*task)(); });
        if (reading.size() >= inFlight && !takeOldest()) {
            return;
        }
    }
    while (!reading.empty()) {
        if (!takeOldest()) {
            return;
        }
    }
}

} // namespace house_tool
