#pragma once

// The limits the library's own code reads and writes documents to, the one
// place its sources take them from: a JSON text's and CBOR bytes' most
// length. Every build that users make has the public ones, jsonTextLimit and
// cborSizeLimit. A test build of the library's sources may set smaller ones
// with HOUSE_TEST_JSON_TEXT_LIMIT and HOUSE_TEST_CBOR_SIZE_LIMIT, so that its
// tests reach the limits with documents of a few KiB. Included by the
// library's sources only; not installed.

#include "model/Cbor.h"
#include "model/JsonText.h"

#include <cstddef>

namespace house_limits {

#ifdef HOUSE_TEST_JSON_TEXT_LIMIT
inline constexpr std::size_t jsonText = HOUSE_TEST_JSON_TEXT_LIMIT;
#else
inline constexpr std::size_t jsonText = jsonTextLimit;
#endif

#ifdef HOUSE_TEST_CBOR_SIZE_LIMIT
inline constexpr std::size_t cborSize = HOUSE_TEST_CBOR_SIZE_LIMIT;
#else
inline constexpr std::size_t cborSize = cborSizeLimit;
#endif

// A smaller limit, never a larger one: whatever a test build writes, the
// library that users build reads.
static_assert(jsonText > 0 && jsonText <= jsonTextLimit && cborSize > 0 &&
                  cborSize <= cborSizeLimit,
              "the limits are the public ones, or smaller in a test build");

} // namespace house_limits
