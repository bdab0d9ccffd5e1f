#include "app/house/RecordFormat.h"

#include "app/house/CborItems.h"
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

namespace house_tool {

namespace {

using JsonDecoder = std::unique_ptr<CBasicClass> (*)(std::string_view text);
using CborDecoder = std::unique_ptr<CBasicClass> (*)(const std::uint8_t* data, std::size_t size);

std::unique_ptr<CBasicClass> AnyJson(std::string_view text)
{
    return FromJson(text);
}

template <typename Class> std::unique_ptr<CBasicClass> JsonAs(std::string_view text)
{
    return std::make_unique<Class>(FromJsonAs<Class>(text));
}

std::unique_ptr<CBasicClass> AnyCbor(const std::uint8_t* data, std::size_t size)
{
    return FromCbor(data, size);
}

template <typename Class>
std::unique_ptr<CBasicClass> CborAs(const std::uint8_t* data, std::size_t size)
{
    return std::make_unique<Class>(FromCborAs<Class>(data, size));
}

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
    const std::string_view bytes = chunk.bytes;
    std::size_t start = 0;
    for (std::size_t index = 0; index < chunk.ends.size(); ++index) {
        const std::size_t end = chunk.ends[index];
        Record record;
        record.offset = chunk.offset + start;
        record.bytes = bytes.substr(start, end - start);
        record.number = chunk.firstRecord + index;
        read(record, index + 1 == chunk.ends.size());
        start = end;
    }
}

// A single document: one record, the whole file, or as much as the reader
// takes and one byte more, which it refuses as too long, or the first bytes
// where they settle its refusal, as the library's loaders take them. Nothing
// is read after it.
Split WholeDocument(std::string_view pending, bool atEnd, std::size_t limit,
                    house_files::RefusedFromStart refused)
{
    if (atEnd || pending.size() > limit || refused(pending)) {
        return {{pending.size()}, true};
    }
    return {};
}

class JsonDocument : public RecordFormat {
public:
    explicit JsonDocument(JsonDecoder decode) noexcept : m_decode(decode) {}

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd) const override
    {
        return WholeDocument(pending, atEnd, jsonTextLimit, house_files::JsonRefusedFromStart);
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &take](Record& record, bool /*last*/) {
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
    explicit JsonLines(JsonDecoder decode) noexcept : m_decode(decode) {}

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd) const override
    {
        Split split;
        for (std::size_t feed = pending.find('\n'); feed != std::string_view::npos;
             feed = pending.find('\n', feed + 1)) {
            split.ends.push_back(feed + 1);
        }
        const std::size_t whole = split.ends.empty() ? 0 : split.ends.back();
        if (atEnd && whole < pending.size()) {
            split.ends.push_back(pending.size());
        } else if (split.ends.empty() && pending.size() > jsonTextLimit) {
            // A line longer than the reader takes ends the reading.
            split = {{pending.size()}, true};
        }
        return split;
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &take](Record& record, bool /*last*/) {
            std::string_view line = record.bytes;
            if (!line.empty() && line.back() == '\n') {
                line.remove_suffix(1);
            }
            try {
                record.object = m_decode(line);
            } catch (const CJsonError& error) {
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

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd) const override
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
    explicit CborSequence(CborDecoder decode) noexcept : m_decode(decode) {}

    [[nodiscard]] Split SplitRecords(std::string_view pending, bool atEnd) const override
    {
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
                split.ends.push_back(pending.size());
                split.stopsReading = true;
            }
            break;
        }
        return split;
    }

    void ReadChunk(const Chunk& chunk, const std::function<void(Record&&)>& take) const override
    {
        EachRecord(chunk, [this, &chunk, &take](Record& record, bool last) {
            const bool endless = last && chunk.stopsReading;
            const std::size_t size =
                endless ? std::min(record.bytes.size(), cborSizeLimit + 1) : record.bytes.size();
            try {
                record.object = m_decode(BytesOf(record.bytes), size);
            } catch (const CCborError& error) {
                record.refusal = CborRefusal(error, record.offset);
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
};

} // namespace

std::unique_ptr<RecordFormat> MakeFormat(Form form, std::optional<ObjectClass> only)
{
    switch (form) {
    case Form::json:
        return std::make_unique<JsonDocument>(JsonDecoderFor(only));
    case Form::jsonLines:
        return std::make_unique<JsonLines>(JsonDecoderFor(only));
    case Form::cbor:
        return std::make_unique<CborDocument>(CborDecoderFor(only));
    case Form::cborSequence:
        return std::make_unique<CborSequence>(CborDecoderFor(only));
    }
    return nullptr;
}

} // namespace house_tool
