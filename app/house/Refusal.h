#pragma once

// A record the library refused, told where it lies in its file: for JSON by
// line and column, for CBOR by byte. The places are the file's own, however
// the file was split for reading, so that a refusal reads the same on any
// number of threads.

#include "model/ReadError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace house_tool {

struct Refusal {
    // The byte of the refusal, from the file's start.
    std::uint64_t offset = 0;
    // JSON's line and column (in characters), both from 1; 0 for CBOR.
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    // The JSON Pointer of the value being read, "" for the whole document.
    std::string pointer;
    // What is wrong, without the places the library's message gives, which
    // count from where its reader began.
    std::string problem;
};

// Where a record's text begins in its file.
struct TextOrigin {
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
};

// The refusal of a JSON text that begins at `origin`.
[[nodiscard]] Refusal JsonRefusal(const CReadError& error, std::string_view text,
                                  const TextOrigin& origin);

// The refusal of CBOR bytes that begin at byte `origin`.
[[nodiscard]] Refusal CborRefusal(const CReadError& error, std::uint64_t origin);

// "FILE:LINE:COLUMN: at "/pointer": problem", or "FILE:@BYTE: ..." for CBOR;
// the file's name as Printable prints it.
[[nodiscard]] std::string Described(std::string_view file, const Refusal& refusal);

// What is wrong, without the place: "at "/pointer": problem", or the problem
// alone for the whole document.
[[nodiscard]] std::string Problem(const Refusal& refusal);

} // namespace house_tool
