#pragma once

// simdjson's On-Demand reader of a house's JSON document, the peer of
// FromJsonAs<CHouse> in JsonBenchmark.cpp. simdjson picks its On-Demand
// kernel when compiling, so SimdjsonHouse.cpp is compiled for the AVX2 CPUs
// its fastest x86-64 kernel needs, as simdjson's documentation asks for its
// speed; this header keeps simdjson's types out of the benchmark itself, so
// that nothing compiled for AVX2 runs before RunsHere has said yes.

#include "model/House.h"

#include <memory>
#include <optional>
#include <string_view>

class CSimdjsonHouseReader {
public:
    // Whether this CPU runs the reader's instructions. Defined in
    // JsonBenchmark.cpp, which is compiled for any x86-64 CPU.
    static bool RunsHere() noexcept;

    // Holds the text padded as simdjson needs, and one parser for every read.
    explicit CSimdjsonHouseReader(std::string_view text);
    ~CSimdjsonHouseReader();
    CSimdjsonHouseReader(const CSimdjsonHouseReader&) = delete;
    CSimdjsonHouseReader& operator=(const CSimdjsonHouseReader&) = delete;
    CSimdjsonHouseReader(CSimdjsonHouseReader&&) = delete;
    CSimdjsonHouseReader& operator=(CSimdjsonHouseReader&&) = delete;

    // The house the text holds, checked as strictly as FromJsonAs<CHouse>
    // checks it; empty where the text is not one. Const, as a benchmark holds
    // the reader; the parser it reuses is the reader's working memory.
    [[nodiscard]] std::optional<CHouse> Read() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
