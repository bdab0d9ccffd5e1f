#pragma once

// What the readers of the library's documents throw, in whichever form they
// read (CJsonError for JSON, model/JsonText.h; CCborError for CBOR,
// model/Cbor.h), so that a program can catch either:
//   try {
//       const CHouse house = FromJsonAs<CHouse>(text);
//   } catch (const CReadError& error) {
//       error.what();      // what is wrong, and where
//       error.Pointer();   // the JSON Pointer of the value being read
//       error.Offset();    // where in the text or the bytes, if they were read
//   }
// A message is at most a few hundred bytes of printable UTF-8, whatever the
// input: keys, strings and numbers are cut short past 40 bytes, and marked
// "...". Copying an error never throws.

#include "model/Export.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class HOUSE_MODEL_EXPORT CReadError : public std::runtime_error {
public:
    CReadError(const CReadError&) noexcept = default;
    CReadError& operator=(const CReadError&) noexcept = default;
    CReadError(CReadError&&) noexcept = default;
    CReadError& operator=(CReadError&&) noexcept = default;
    ~CReadError() override;

    // The JSON Pointer of the value being read when the refusal came, "" for
    // the document itself: the offending value, the object that holds an
    // unknown, repeated or missing key, or the value whose encoding is broken.
    [[nodiscard]] std::string_view Pointer() const noexcept { return Part(m_pointer); }

    // The byte offset (counted from 0) where the refusal came, in the text or
    // the bytes that were read: the offending value's first byte, a key's
    // first byte, where an object that misses a key ends, or the first byte
    // that is not of the form; 64 bits, so that a stream's offsets never
    // wrap, whatever the word size. Empty where no bytes were read (a tree
    // read through nlohmann's hooks, an object that could not be written).
    [[nodiscard]] std::optional<std::uint64_t> Offset() const noexcept
    {
        if (m_nOffset == noOffset) {
            return std::nullopt;
        }
        return m_nOffset;
    }

protected:
    // A piece of what(), as offsets, so that copying the error cannot throw.
    struct Span {
        std::size_t begin = 0;
        std::size_t size = 0;
    };
    static constexpr std::uint64_t noOffset = std::numeric_limits<std::uint64_t>::max();

    CReadError(const std::string& message, Span pointer, std::uint64_t offset)
        : std::runtime_error(message), m_pointer(pointer), m_nOffset(offset)
    {
    }

    [[nodiscard]] std::string_view Part(Span span) const noexcept
    {
        return std::string_view(what()).substr(span.begin, span.size);
    }

private:
    Span m_pointer;
    std::uint64_t m_nOffset;
};
