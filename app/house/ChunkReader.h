#pragma once

// A file read in chunks of whole records, split where its form says that
// records end, so that each chunk can be read on a thread of its own.

#include "app/house/InputFile.h"
#include "app/house/Progress.h"
#include "app/house/RecordFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace house_tool {

class ChunkReader {
public:
    ChunkReader(InputFile& input, const RecordFormat& format, Progress& progress) noexcept
        : m_input(input), m_format(format), m_progress(progress)
    {
    }

    // The next chunk, or empty after the last.
    [[nodiscard]] std::optional<Chunk> Next();

    // Whether a chunk follows the one Next() gave last: a regular file's
    // size says so at once; of a pipe, the next chunk is read ahead.
    [[nodiscard]] bool MoreFollow();

private:
    [[nodiscard]] std::optional<Chunk> Read();
    [[nodiscard]] Chunk Take(Split split);

    InputFile& m_input;
    const RecordFormat& m_format;
    Progress& m_progress;
    // Read and not yet in a chunk: the start of a record.
    std::string m_pending;
    std::uint64_t m_pendingOffset = 0;
    std::uint64_t m_nextRecord = 1;
    // Where the pending bytes stand, as the last split left them.
    SplitFrom m_from = SplitFrom::recordStart;
    bool m_atEnd = false;
    bool m_stopped = false;
    // The chunk read ahead, which Next() gives first.
    std::optional<Chunk> m_ahead;
};

} // namespace house_tool
