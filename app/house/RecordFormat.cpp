/*
 * Builds, for one form, the object that splits, decodes and encodes its records. MakeFormat fixes
 * a decoder by class and, for the two sequence forms, an envelope by what to do at damage.
 * SplitRecords finds record ends in pending bytes; once these are packed into a Chunk, ReadChunk
 * has EachRecord cut it at those ends and decodes each piece. A decoder's CJsonError or CCborError
 * becomes that record's refusal, so the records after it are still read. The formats keep nothing
 * between calls: the caller carries the unsplit bytes and the split's place.
 */
#include "app/house/RecordFormat.h"

#include "app/house/CborItems.h"
#include "app/house/RecordSplit.h"
#include "model/CashOffice.h"
#include "model/Cbor.h"
#include "model/CborFiles.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/JsonFiles.h"
#include "model/JsonText.h"
#include "model/Room.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace house_tool {

namespace {

using JsonDecoder = std::unique_ptr<CBasicClass> (*)(std::string_view text);
using CborDecoder = std::unique_ptr<CBasicClass> (*)(const std::uint8_t* data, std::size_t size);

std::unique_ptr<CBasicClass> AnyJson(std::string_view text)
{
    return FromJson(text);
}

// Decodes as one given class and returns it behind the base pointer, so that each instance has
// AnyJson's signature and fits a JsonDecoder.
template <typename Class> std::unique_ptr<CBasicClass> JsonAs(std::string_view text)
{
    return std::make_unique<Class>(FromJsonAs<Class>(text));
}

std::unique_ptr<CBasicClass> AnyCbor(const std::uint8_t* data, std::size_t size)
{
    return FromCbor(data, size);
}

// The CBOR counterpart of JsonAs, with the signature of a CborDecoder.
template <typename Class>
std::unique_ptr<CBasicClass> CborAs(const std::uint8_t* data, std::size_t size)
{
    return std::make_unique<Class>(FromCborAs<Class>(data, size));
}

// Settles the class once, when the format is made; reading then calls through the pointer without
// looking at `only` again.
JsonDecoder JsonDecoderFor(std::optional<ObjectClass> only)
{
    if (!only) {
        return AnyJson;
    }
    switch (*only) {
    case ObjectClass::date:
        return JsonAs<CDate>;
    case ObjectClass::room:
        return JsonAs<CRoom>;
    case ObjectClass::cashOffice:
        return JsonAs<CCashOffice>;
    case ObjectClass::house:
        return JsonAs<CHouse>;
    }
    // Reached only by a value that is none of the enumerators, which is then read as if no class
    // were asked for.
    return AnyJson;
}

CborDecoder CborDecoderFor(std::optional<ObjectClass> only)
{
    if (!only) {
        return AnyCbor;
    }
    switch (*only) {
    case ObjectClass::date:
        return CborAs<CDate>;
    case ObjectClass::room:
        return CborAs<CRoom>;
    case ObjectClass::cashOffice:
        return CborAs<CCashOffice>;
    case ObjectClass::house:
        return CborAs<CHouse>;
    }
    return AnyCbor;
}

// The bytes of a record, as CBOR.
const std::uint8_t* BytesOf(std::string_view bytes) noexcept
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): chars read as bytes
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// The records of a chunk, one by one, as views of its bytes.
template <typename Read> void EachRecord(const Chunk& chunk, const Read& read)
{
    // The records' bytes are views into the chunk, so the chunk has to outlive each use of them,
    // also after a record has been moved to `take`.
    const std::string_view bytes = chunk.bytes;
    std::size_t start = 0;
    // The number of the next record that does not go on from the one before.
    std::uint64_t number = chunk.firstRecord;
    for (std::size_t index = 0; index < chunk.ends.size(); ++index) {
        const std::size_t end = chunk.ends[index];
        Record record;
        record.offset = chunk.offset + start;
        record.bytes = bytes.substr(start, end - start);
        // The marks are either absent or match the ends one for one; without them each record
        // keeps the default mark.
        if (!chunk.marks.empty()) {
            record.mark = chunk.marks[index];
        }
        // A continued record takes the number before it and uses up none. From firstRecord 7, a
        // plain, a continued and a plain record get 7, 7 and 8; a continued record at the chunk's
        // start gets 6.
        record.number = record.mark.continued ? number - 1 : number++;
        read(record, index + 1 == chunk.ends.size());
        start = end;
    }
}

// All the bytes at hand as the last record: nothing is read after it.
Split LastRecord(std::string_view pending)
{
    Split split;
    split.ends.push_back(pending.size());
    split.stopsReading = true;
    return split;
}

// A single document: one record, the whole file, or as much as the reader
// takes and one byte more, which it refuses as too long, or the first bytes
// where they settle its refusal, as the library's loaders take them. Nothing
// is read after it.
Split WholeDocument(std::string_view pending, bool atEnd, std::size_t limit,
                    house_files::RefusedFromStart refused)
{
    // At the end even empty bytes make one record, of length 0, which the decoder then judges.
    // Until one of the conditions holds, the empty split leaves all the bytes pending.
    if (atEnd || pending.size() > limit || refused(pending)) {
        return LastRecord(pending);
    }
    return {};
}

class JsonDocument : public RecordFormat {
public:
    explicit JsonDocument(JsonDecoder decode) noexcept : m_decode(decode) {}

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd,
                                     SplitFrom /*from*/) const override
    {
        return WholeDocument(pending, atEnd, jsonTextLimit, house_files::JsonRefusedFromStart);
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &take](Record& record, bool /*last*/) {
            // Only CJsonError is turned into a refusal; another exception leaves ReadChunk and
            // ends the chunk.
            try {
                record.object = m_decode(record.bytes);
            } catch (const CJsonError& error) {
                record.refusal = JsonRefusal(error, record.bytes, {record.offset, 1});
            }
            take(std::move(record));
        });
    }

    [[nodiscard]] std::string Encode(const CBasicClass& object) const override
    {
        return ToJson(object);
    }

private:
    JsonDecoder m_decode;
};

class JsonLines : public RecordFormat {
public:
    // The envelope is copied into the member, because MakeFormat passes a view of a temporary
    // string.
    JsonLines(JsonDecoder decode, std::string_view envelope)
        : m_decode(decode), m_envelope(envelope)
    {
    }

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd,
                                     SplitFrom from) const override
    {
        // An envelope means resynchronising, where damage is cut out and marked; the code below is
        // the plain split, which sets no marks and has no use for `from`.
        if (!m_envelope.empty()) {
            return SplitLinesAtEnvelopes(pending, atEnd, from, m_envelope);
        }
        // Each record includes its feed. "{}\n{}\n{" gives the ends 3 and 6 and leaves one byte
        // pending, or gives 7 as well at the end of the file.
        Split split;
        for (std::size_t feed = pending.find('\n'); feed != std::string_view::npos;
             feed = pending.find('\n', feed + 1)) {
            split.ends.push_back(feed + 1);
        }
        // The length test below applies only when no whole line is at hand: lines before an
        // overlong one are handed out first, and what remains is judged by a later call.
        const std::size_t whole = split.ends.empty() ? 0 : split.ends.back();
        if (atEnd && whole < pending.size()) {
            split.ends.push_back(pending.size());
        } else if (split.ends.empty() && pending.size() > jsonTextLimit) {
            // A line longer than the reader takes ends the reading.
            split = LastRecord(pending);
        }
        return split;
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &take](Record& record, bool /*last*/) {
            std::string_view line = record.bytes;
            // The decoder gets the line without its feed, which the file's last line may lack;
            // record.bytes keeps it.
            if (!line.empty() && line.back() == '\n') {
                line.remove_suffix(1);
            }
            try {
                record.object = m_decode(line);
            } catch (const CJsonError& error) {
                // The refusal is given the line's place in the file, its offset and number, where
                // a single document passes 1 as the number.
                record.refusal = JsonRefusal(error, line, {record.offset, record.number});
            }
            take(std::move(record));
        });
    }

    [[nodiscard]] std::string Encode(const CBasicClass& object) const override
    {
        return ToJson(object) + '\n';
    }

private:
    JsonDecoder m_decode;
    // What a record begins with, where the reader resynchronises after
    // damage; empty where it stops.
    std::string m_envelope;
};

// The bytes ToCbor writes, as the chars of a record.
std::string CborText(const CBasicClass& object)
{
    const std::vector<std::uint8_t> bytes = ToCbor(object);
    return {bytes.begin(), bytes.end()};
}

class CborDocument : public RecordFormat {
public:
    explicit CborDocument(CborDecoder decode) noexcept : m_decode(decode) {}

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd,
                                     SplitFrom /*from*/) const override
    {
        return WholeDocument(pending, atEnd, cborSizeLimit, house_files::CborRefusedFromStart);
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &take](Record& record, bool /*last*/) {
            try {
                record.object = m_decode(BytesOf(record.bytes), record.bytes.size());
            } catch (const CCborError& error) {
                record.refusal = CborRefusal(error, record.offset);
            }
            take(std::move(record));
        });
    }

    [[nodiscard]] std::string Encode(const CBasicClass& object) const override
    {
        return CborText(object);
    }

private:
    CborDecoder m_decode;
};

class CborSequence : public RecordFormat {
public:
    CborSequence(CborDecoder decode, std::string_view envelope)
        : m_decode(decode), m_envelope(envelope)
    {
    }

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd,
                                     SplitFrom from) const override
    {
        if (!m_envelope.empty()) {
            return SplitItemsAtEnvelopes(pending, atEnd, from, m_envelope);
        }
        // Whole items are taken one after another: items of 3 and 5 bytes give the ends 3 and 8.
        // Unlike lines, they have no separator to look for, so each start depends on the length
        // measured before it.
        Split split;
        std::size_t at = 0;
        while (at < pending.size()) {
            const ItemExtent extent = MeasureItem(pending.substr(at));
            if (extent.kind == ItemExtent::Kind::whole) {
                at += extent.length;
                split.ends.push_back(at);
                continue;
            }
            // An item whose end cannot be found is the last record read.
            if (extent.kind == ItemExtent::Kind::malformed || atEnd ||
                pending.size() - at > cborSizeLimit) {
                // The last record takes all the bytes at hand, which may be more than the one
                // broken item.
                split.ends.push_back(pending.size());
                split.stopsReading = true;
            }
            // A partial item within the limit gets no end and stays pending; the next call
            // measures it again from its first byte.
            break;
        }
        return split;
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &chunk, &take](Record& record, bool last) {
            // Only the last record of a chunk that stopped the reading can lack a found end; the
            // records before it were measured whole.
            const bool endless = last && chunk.stopsReading;
            // Such a record may hold far more than one item may. The decoder sees at most one byte
            // over the limit, which still lets it tell that the item is too long.
            const std::size_t size =
                endless ? std::min(record.bytes.size(), cborSizeLimit + 1) : record.bytes.size();
            try {
                record.object = m_decode(BytesOf(record.bytes), size);
            } catch (const CCborError& error) {
                record.refusal = CborRefusal(error, record.offset);
                // Added only on a refusal, so that the message also accounts for the bytes after
                // this record.
                if (endless) {
                    record.refusal->problem += "; the rest of the file is not read";
                }
            }
            take(std::move(record));
        });
    }

    [[nodiscard]] std::string Encode(const CBasicClass& object) const override
    {
        return CborText(object);
    }

private:
    CborDecoder m_decode;
    // As JsonLines's.
    std::string m_envelope;
};

// The bytes before the class's name in a record the library's writers write,
// the same for every class: what a reader that resynchronises after damage
// looks for; none where it stops.
std::string EnvelopeOf(Form form, AfterDamage afterDamage)
{
    // The empty envelope is what makes JsonLines and CborSequence choose their plain split.
    if (afterDamage == AfterDamage::stop) {
        return {};
    }
    // A sample object is encoded and cut at its class name, so the envelope follows what the
    // writers produce; the room's own values come after the cut and do not matter.
    const CRoom any(1, 1);
    const std::string name = any.ClassName();
    if (IsJson(form)) {
        const std::string text = ToJson(any);
        // The cut falls right before the name, so the envelope keeps the quote that opens it.
        return text.substr(0, text.find(name));
    }
    // The name is a text string shorter than 24 bytes, whose head is one byte.
    const std::string bytes = CborText(any);
    // One byte less than in JSON: the name's head holds its length and so differs between classes,
    // 0x65 for a name of 5 bytes and 0x6b for one of 11. A name found at 12 leaves 11 bytes of
    // envelope.
    return bytes.substr(0, bytes.find(name) - 1);
}

} // namespace

// The single-document forms take no envelope, so `afterDamage` has no effect on them.
std::unique_ptr<RecordFormat> MakeFormat(Form form, std::optional<ObjectClass> only,
                                         AfterDamage afterDamage)
{
    switch (form) {
    case Form::json:
        return std::make_unique<JsonDocument>(JsonDecoderFor(only));
    case Form::jsonLines:
        return std::make_unique<JsonLines>(JsonDecoderFor(only), EnvelopeOf(form, afterDamage));
    case Form::cbor:
        return std::make_unique<CborDocument>(CborDecoderFor(only));
    case Form::cborSequence:
        return std::make_unique<CborSequence>(CborDecoderFor(only), EnvelopeOf(form, afterDamage));
    }
    // A value outside the enumerators gives a null pointer rather than a format.
    return nullptr;
}

} // namespace house_tool
