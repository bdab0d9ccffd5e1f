#include "app/house/ChunkReader.h"

#include <algorithm>
#include <utility>

namespace house_tool {

namespace {

// What a chunk holds at least: enough records that handing it to a thread
// costs next to nothing beside reading them, few enough that the chunks in
// flight, and what is made of them, take a few MiB.
constexpr std::size_t chunkBytes = std::size_t{256} << 10U;

} // namespace

std::optional<Chunk> ChunkReader::Next()
{
    if (m_ahead) {
        std::optional<Chunk> ahead = std::move(m_ahead);
        m_ahead.reset();
        return ahead;
    }
    return Read();
}

bool ChunkReader::MoreFollow()
{
    if (m_ahead) {
        return true;
    }
    if (m_stopped) {
        return false;
    }
    if (const std::optional<std::uint64_t> size = m_input.Size()) {
        return m_pendingOffset < *size;
    }
    m_ahead = Read();
    return m_ahead.has_value();
}

std::optional<Chunk> ChunkReader::Read()
{
    // A record longer than a chunk is read on in ever larger reads, so that
    // the bytes at hand are split a few times only.
    std::size_t wanted = chunkBytes;
    while (!m_stopped) {
        if (!m_atEnd) {
            m_atEnd = m_input.ReadInto(m_pending, wanted) < wanted;
            m_progress.Advance(m_pendingOffset + m_pending.size());
        }
        Split split = m_format.SplitRecords(m_pending, m_atEnd, m_from);
        if (!split.ends.empty()) {
            return Take(std::move(split));
        }
        if (m_atEnd) {
            break;
        }
        wanted = std::max(wanted, m_pending.size());
    }
    return std::nullopt;
}

Chunk ChunkReader::Take(Split split)
{
    const std::size_t length = split.ends.back();
    Chunk chunk;
    chunk.bytes.swap(m_pending);
    m_pending.assign(chunk.bytes, length);
    chunk.bytes.resize(length);
    chunk.offset = m_pendingOffset;
    chunk.firstRecord = m_nextRecord;
    chunk.stopsReading = split.stopsReading;
    chunk.ends = std::move(split.ends);
    chunk.marks = std::move(split.marks);
    m_pendingOffset += length;
    // A record that goes on from the one before takes its number.
    const auto continued = static_cast<std::size_t>(std::count_if(
        chunk.marks.begin(), chunk.marks.end(), [](const Mark& mark) { return mark.continued; }));
    m_nextRecord += chunk.ends.size() - continued;
    m_from = split.next;
    m_stopped = chunk.stopsReading;
    return chunk;
}

} // namespace house_tool
