#pragma once

// What the tests of documents in streams, files and sequences share: each
// form's functions under one set of names, so that one test covers both, and
// streams that come as pipes do.

#include "model/CborFiles.h"
#include "model/JsonFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace document_forms {

namespace fs = std::filesystem;

// Each form's functions under one set of names, so that one test covers both.
// A document's bytes are held in a std::string in either form.
struct JsonForm {
    using Error = CJsonError;
    using SequenceReader = CJsonLinesReader;
    static constexpr const char* name = "json";

    static std::string Bytes(const CBasicClass& object) { return ToJson(object); }
    static std::unique_ptr<CBasicClass> FromBytes(const std::string& bytes)
    {
        return FromJson(bytes);
    }
    static void Write(std::ostream& stream, const CBasicClass& object)
    {
        WriteJson(stream, object);
    }
    static std::unique_ptr<CBasicClass> Read(std::istream& stream) { return ReadJson(stream); }
    static void Save(const fs::path& path, const CBasicClass& object)
    {
        SaveJsonFile(path, object);
    }
    static std::unique_ptr<CBasicClass> Load(const fs::path& path) { return LoadJsonFile(path); }
    template <typename Class> static Class LoadAs(const fs::path& path)
    {
        return LoadJsonFileAs<Class>(path);
    }
    static void WriteItem(std::ostream& stream, const CBasicClass& object)
    {
        WriteJsonLine(stream, object);
    }
    static void WriteItem(house_files::CPendingFile& file, const CBasicClass& object)
    {
        WriteJsonLine(file, object);
    }
    // An object as it stands in a sequence.
    static std::string Item(const CBasicClass& object) { return ToJson(object) + "\n"; }
};

struct CborForm {
    using Error = CCborError;
    using SequenceReader = CCborSequenceReader;
    static constexpr const char* name = "cbor";

    static std::string Bytes(const CBasicClass& object)
    {
        const std::vector<std::uint8_t> bytes = ToCbor(object);
        return {bytes.begin(), bytes.end()};
    }
    static std::unique_ptr<CBasicClass> FromBytes(const std::string& bytes)
    {
        return FromCbor(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    static void Write(std::ostream& stream, const CBasicClass& object)
    {
        WriteCbor(stream, object);
    }
    static std::unique_ptr<CBasicClass> Read(std::istream& stream) { return ReadCbor(stream); }
    static void Save(const fs::path& path, const CBasicClass& object)
    {
        SaveCborFile(path, object);
    }
    static std::unique_ptr<CBasicClass> Load(const fs::path& path) { return LoadCborFile(path); }
    template <typename Class> static Class LoadAs(const fs::path& path)
    {
        return LoadCborFileAs<Class>(path);
    }
    static void WriteItem(std::ostream& stream, const CBasicClass& object)
    {
        WriteCborItem(stream, object);
    }
    static void WriteItem(house_files::CPendingFile& file, const CBasicClass& object)
    {
        WriteCborItem(file, object);
    }
    static std::string Item(const CBasicClass& object) { return Bytes(object); }
};

// The refusal a function throws, as text: "" for none.
template <typename Error> std::string RefusalOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// A stream buffer that hands out its bytes a few at a time and never says
// that more are ready, as a pipe does while its writer is slow.
class TrickleBuffer : public std::streambuf {
public:
    explicit TrickleBuffer(std::string bytes, std::size_t most)
        : m_bytes(std::move(bytes)), m_nMost(most)
    {
    }

protected:
    int_type underflow() override
    {
        if (m_nNext == m_bytes.size()) {
            return traits_type::eof();
        }
        const std::size_t count = std::min(m_nMost, m_bytes.size() - m_nNext);
        char* const first = &m_bytes.at(m_nNext);
        setg(first, first, std::next(first, static_cast<std::ptrdiff_t>(count)));
        m_nNext += count;
        return traits_type::to_int_type(*first);
    }
    std::streamsize showmanyc() override { return 0; }

private:
    std::string m_bytes;
    std::size_t m_nMost;
    std::size_t m_nNext = 0;
};

// A stream buffer whose bytes are made as they are read, a block at a time
// (of 64 KiB, or as many bytes as it is told): pieces of text, each repeated
// as often as it says, so that a stream of hundreds of mebibytes takes a
// block of memory. It says that bytes are ready as long as it has any, as a
// file does, and counts those it has handed out.
class MadeBytes : public std::streambuf {
public:
    struct Piece {
        std::string text;
        std::size_t repeats = 1;
    };

    explicit MadeBytes(std::vector<Piece> pieces, std::size_t block = std::size_t{1} << 16U)
        : m_pieces(std::move(pieces)), m_block(block)
    {
    }

    // How many bytes a reader has taken so far.
    [[nodiscard]] std::size_t Taken() const
    {
        return m_nMade - static_cast<std::size_t>(egptr() - gptr());
    }

    // `count` bytes of `byte`, as a piece.
    static Piece Run(char byte, std::size_t count) { return {std::string(1, byte), count}; }

protected:
    int_type underflow() override
    {
        std::size_t filled = 0;
        while (filled < m_block.size() && AnyLeft()) {
            const Piece& piece = m_pieces.at(m_nPiece);
            if (piece.text.size() == 1) {
                // A run of one byte fills the block at once.
                const std::size_t count =
                    std::min(m_block.size() - filled, piece.repeats - m_nRepeat);
                std::fill_n(std::next(m_block.begin(), static_cast<std::ptrdiff_t>(filled)), count,
                            piece.text.front());
                filled += count;
                m_nRepeat += count;
                continue;
            }
            const std::size_t count = std::min(m_block.size() - filled, piece.text.size() - m_nAt);
            std::copy_n(std::next(piece.text.begin(), static_cast<std::ptrdiff_t>(m_nAt)), count,
                        std::next(m_block.begin(), static_cast<std::ptrdiff_t>(filled)));
            filled += count;
            m_nAt += count;
            if (m_nAt == piece.text.size()) {
                m_nAt = 0;
                ++m_nRepeat;
            }
        }
        if (filled == 0) {
            return traits_type::eof();
        }
        m_nMade += filled;
        setg(m_block.data(), m_block.data(),
             std::next(m_block.data(), static_cast<std::ptrdiff_t>(filled)));
        return traits_type::to_int_type(m_block.front());
    }
    std::streamsize showmanyc() override
    {
        return AnyLeft() ? static_cast<std::streamsize>(m_block.size()) : -1;
    }

private:
    // Whether any bytes are left to make, passing over the pieces made.
    bool AnyLeft()
    {
        while (m_nPiece < m_pieces.size() &&
               (m_nRepeat == m_pieces.at(m_nPiece).repeats || m_pieces.at(m_nPiece).text.empty())) {
            ++m_nPiece;
            m_nRepeat = 0;
            m_nAt = 0;
        }
        return m_nPiece < m_pieces.size();
    }

    std::vector<Piece> m_pieces;
    std::vector<char> m_block;
    std::size_t m_nPiece = 0;
    std::size_t m_nRepeat = 0;
    std::size_t m_nAt = 0;
    std::size_t m_nMade = 0;
};

// Runs a test's body in each form, tracing which.
template <typename Body> void InBothForms(const Body& body)
{
    {
        SCOPED_TRACE("JSON");
        body(JsonForm{});
    }
    {
        SCOPED_TRACE("CBOR");
        body(CborForm{});
    }
}

} // namespace document_forms
