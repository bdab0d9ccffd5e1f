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

// How a record's bytes stand to those around them, as a split that finds its
// way back to the records after damaged bytes marks them. A split that stops
// at damage marks nothing: every record is then as the default says.
struct Mark {
    // The bytes end where the form ends no record: the next record's envelope
    // came first, or a bound on what one record may hold.
    bool cutShort = false;
    // They begin where a record surely begins: with the envelope that every
    // record of the library's writers begins with, at the file's start, or
    // (JSON Lines) at a line's start; else they may be the debris of the
    // damaged record before them.
    bool anchored = true;
    // They go on with the bytes before them, in their line or in their
    // damage, and take their number.
    bool continued = false;
};

// Where a split stands between the bytes it split and those it left.
enum class SplitFrom {
    // At the start of a record.
    recordStart,
    // At an envelope inside a line whose start was damaged (JSON Lines).
    insideLine,
    // Inside damaged bytes, which hold no record up to the next envelope
    // (for JSON Lines, or the next line).
    insideDamage
};

// Whole records of a file, read together.
struct Chunk {
    std::string bytes;
    // Where the bytes begin in the file.
    std::uint64_t offset = 0;
    // The number of the first record, from 1 (for JSON Lines, its line).
    std::uint64_t firstRecord = 1;
    // Where each record ends in `bytes`, in order.
    std::vector<std::size_t> ends;
    // Each record's mark, in order; none where the split marks nothing.
    std::vector<Mark> marks;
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
    Mark mark;
    std::unique_ptr<CBasicClass> object;
    std::optional<Refusal> refusal;
};

// Where the whole records in bytes at hand end.
struct Split {
    // Each record's end, from the bytes' start.
    std::vector<std::size_t> ends;
    // The last record's end could not be found: read no further.
    bool stopsReading = false;
    // Each record's mark, where the split marks them.
    std::vector<Mark> marks;
    // Where the bytes left after the last record stand.
    SplitFrom next = SplitFrom::recordStart;
};

// What a reader does at bytes whose record's end cannot be found.
enum class AfterDamage {
    // Takes the rest of the file as one refused record, and reads no further.
    stop,
    // Finds the next record by its envelope's bytes, and reads on: every
    // record after the damage is read as it stands.
    resynchronise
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
    // split, which stand where the split before left them (`from`); all that
    // is left once `atEnd` (no more bytes come).
    [[nodiscard]] virtual Split SplitRecords(std::string_view pending, bool atEnd,
                                             SplitFrom from) const = 0;

    // Reads every record of the chunk, giving each to `take` in order.
    virtual void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const = 0;

    // The object as one record of this form.
    [[nodiscard]] virtual std::string Encode(const CBasicClass& object) const = 0;
};

// The reading and writing of `form`, its reader refusing every class but
// `only`, where given, and doing at damaged bytes what `afterDamage` says
// (a sequence's; a single document is one record whatever it holds).
[[nodiscard]] std::unique_ptr<RecordFormat> MakeFormat(Form form,
                                                       std::optional<ObjectClass> only = {},
                                                       AfterDamage afterDamage = AfterDamage::stop);

} // namespace house_tool
