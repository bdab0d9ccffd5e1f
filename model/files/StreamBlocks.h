#pragma once

// How the stream functions of model/JsonFiles.h and model/CborFiles.h read:
// a stream's bytes in blocks, as they come, within a limit. Not meant to be
// used on its own.

#include "model/Export.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <istream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace house_files {

// What a read takes from a stream at once, if the stream has it.
inline constexpr std::size_t streamBlock = std::size_t{64} << 10U;

// Reads into `into` what the stream has at hand, up to `room` bytes, waiting
// only while it has nothing: a pipe's records come as they are written. A
// stream that says nothing of what it has at hand, as std::cin does while it
// is synced with stdio, is read as far as the file behind it has bytes ready.
// Gives 0 at the stream's end, where it sets eofbit. Throws
// std::ios_base::failure for a stream that has failed.
HOUSE_MODEL_EXPORT std::size_t ReadSome(std::istream& stream, char* into, std::size_t room);

// Reads the stream to its end into `contents` and gives true, or gives false,
// having read a little past `limit` bytes, when it holds more.
template <typename Bytes> bool ReadToEnd(std::istream& stream, std::size_t limit, Bytes& contents)
{
    Bytes read;
    // Read a block at a time into one of its own, so that a stream that gives
    // a few bytes a call costs no more than their copy.
    std::vector<char> block(streamBlock);
    for (;;) {
        const std::size_t got = ReadSome(stream, block.data(), block.size());
        if (got == 0) {
            contents.swap(read);
            return true;
        }
        if (read.size() + got > limit) {
            return false;
        }
        // Doubling, but never past the limit, which a document of the limit
        // fills exactly: past half of the limit, to the limit in one step, so
        // that the buffer of the limit never stands beside one of nearly its
        // size, and a string, which grows to twice its capacity when asked
        // for less, never grows past the limit.
        if (read.capacity() - read.size() < got) {
            const std::size_t doubled = 2 * read.capacity();
            read.reserve(std::max(doubled > limit / 2 ? limit : doubled, read.size() + got));
        }
        read.insert(read.end(), block.begin(),
                    std::next(block.begin(), static_cast<std::ptrdiff_t>(got)));
    }
}

// The bytes of a stream from where its reader has come to, read as they are
// needed and let go as they are used. The block read last stays at hand until
// the next read.
class StreamBlocks {
public:
    // `most` is about the most bytes its reader ever keeps at hand: the
    // buffer grows toward it in steps that never hold much more at once.
    StreamBlocks(std::istream& stream, std::size_t most) noexcept : m_stream(stream), m_nMost(most)
    {
    }

    // The bytes read and not yet used.
    [[nodiscard]] std::string_view AtHand() const noexcept
    {
        return {std::next(m_bytes.data(), static_cast<std::ptrdiff_t>(m_nBegin)),
                m_nEnd - m_nBegin};
    }

    // Where AtHand() begins in the stream, counted from where reading began:
    // 64 bits, which no stream passes, whatever the word size.
    [[nodiscard]] std::uint64_t Offset() const noexcept { return m_nOffset; }

    // Reads at least `least` bytes more, waiting for them, then what the
    // stream has ready, up to `most` in all, keeping those at hand: false
    // when it read none (at the stream's end, or with nothing ready and
    // `least` 0). Room is made as bytes come, so that a large `least` takes
    // no more memory than the stream gives.
    bool ReadMore(std::size_t least, std::size_t most)
    {
        std::size_t read = 0;
        while (read < most && (read < least || Ready())) {
            MakeRoom(std::min(most - read, streamBlock));
            const std::size_t got = ReadSome(m_stream, &m_bytes.at(m_nEnd),
                                             std::min(most - read, m_bytes.size() - m_nEnd));
            if (got == 0) {
                break;
            }
            m_nEnd += got;
            read += got;
        }
        return read > 0;
    }

    // Once fewer than half a block are at hand, reads a block more of what
    // the stream has ready, waiting only when none are at hand.
    void TopUp()
    {
        const std::size_t atHand = m_nEnd - m_nBegin;
        if (atHand < streamBlock / 2) {
            ReadMore(atHand == 0 ? 1 : 0, streamBlock);
        }
    }

    // Lets go of the first `count` bytes at hand.
    void Use(std::size_t count) noexcept
    {
        m_nBegin += count;
        m_nOffset += count;
    }

private:
    // Room after the bytes at hand for `room` more: they are moved to the
    // front, and where that is not enough, the buffer doubles, or once it is
    // past half of `most`, grows to it in one step, so that a reader that
    // comes to hold `most` bytes never held their old copy and more besides.
    // Only the room asked for is written before the stream fills it.
    void MakeRoom(std::size_t room)
    {
        if (m_bytes.size() - m_nEnd >= room) {
            return;
        }
        std::copy(std::next(m_bytes.begin(), static_cast<std::ptrdiff_t>(m_nBegin)),
                  std::next(m_bytes.begin(), static_cast<std::ptrdiff_t>(m_nEnd)), m_bytes.begin());
        m_nEnd -= m_nBegin;
        m_nBegin = 0;
        const std::size_t needed = m_nEnd + room;
        if (needed > m_bytes.capacity()) {
            std::size_t grown = 2 * m_bytes.capacity();
            if (grown > m_nMost / 2) {
                grown = m_nMost;
            }
            m_bytes.reserve(std::max(needed, grown));
        }
        if (needed > m_bytes.size()) {
            m_bytes.resize(needed);
        }
    }

    // Whether the stream has bytes that a read takes without waiting.
    [[nodiscard]] bool Ready() const
    {
        return m_stream.good() && m_stream.rdbuf() != nullptr && m_stream.rdbuf()->in_avail() > 0;
    }

    std::istream& m_stream;
    std::size_t m_nMost;
    std::vector<char> m_bytes;
    std::size_t m_nBegin = 0;
    std::size_t m_nEnd = 0;
    std::uint64_t m_nOffset = 0;
};

} // namespace house_files
