#pragma once

// Each form's reading and writing over one interface: how its bytes split
// into records, how a record is read, and how an object is written as one.

#include "app/house/Forms.h"
#include "app/house/Refusal.h"
#include "model/BasicClass.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace house_tool {

// Whole records of a file, read together.
struct Chunk {
    std::string bytes;
    // Where the bytes begin in the file.
    std::uint64_t offset = 0;
    // The number of the first record, from 1 (for JSON Lines, its line).
    std::uint64_t firstRecord = 1;
    // Where each record ends in `bytes`, in order.
    std::vector<std::size_t> ends;
    // Whether reading stopped after the last record, whose end could not be
    // found: the rest of the file is not read.
    bool stopsReading = false;
};

// One record as read: its object, or why it was refused.
struct Record {
    // Where the record begins in the file, and its bytes (a line's feed too).
    std::uint64_t offset = 0;
    std::string_view bytes;
    // Its number, from 1: for JSON Lines, its line.
    std::uint64_t number = 0;
    std::unique_ptr<CBasicClass> object;
    std::optional<Refusal> refusal;
};

// Where the whole records in bytes at hand end.
struct Split {
    // Each record's end, from the bytes' start.
    std::vector<std::size_t> ends;
    // The last record's end could not be found: read no further.
    bool stopsReading = false;
};

class RecordFormat {
public:
    RecordFormat() = default;
    RecordFormat(const RecordFormat&) = delete;
    RecordFormat& operator=(const RecordFormat&) = delete;
    RecordFormat(RecordFormat&&) = delete;
    RecordFormat& operator=(RecordFormat&&) = delete;
    virtual ~RecordFormat() = default;

    // The whole records at the start of `pending`, the bytes read and not yet
    // split; all that is left once `atEnd` (no more bytes come).
    [[nodiscard]] virtual Split SplitRecords(std::string_view pending, bool atEnd) const = 0;

    // Reads every record of the chunk, giving each to `take` in order.
    virtual void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const = 0;

    // The object as one record of this form.
    [[nodiscard]] virtual std::string Encode(const CBasicClass& object) const = 0;
};

// The reading and writing of `form`, its reader refusing every class but
// `only`, where given.
[[nodiscard]] std::unique_ptr<RecordFormat> MakeFormat(Form form,
                                                       std::optional<ObjectClass> only = {});

} // namespace house_tool
