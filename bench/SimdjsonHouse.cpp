// Compiled for AVX2 CPUs (see SimdjsonHouse.h), so that simdjson's On-Demand
// API runs its haswell kernel.
#include "SimdjsonHouse.h"

#include "model/Date.h"
#include "model/House.h"

#include <simdjson.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

// simdjson.h defines the macro; a checker that does not read it skips the test.
#if defined(SIMDJSON_CAN_ALWAYS_RUN_HASWELL) && !SIMDJSON_CAN_ALWAYS_RUN_HASWELL
#error "simdjson's On-Demand reader would be compiled for a slower kernel than haswell"
#endif

namespace {

namespace ondemand = simdjson::ondemand;

template <typename Integer> bool ReadInteger(ondemand::value& value, Integer& read)
{
    int64_t number = 0;
    if (value.get_int64().get(number) != simdjson::SUCCESS ||
        number < std::numeric_limits<Integer>::min() ||
        number > std::numeric_limits<Integer>::max()) {
        return false;
    }
    read = static_cast<Integer>(number);
    return true;
}

// Each reader below takes an object's members in any order, and refuses a
// member of another name, a repeated or missing one, and a value of another
// kind or out of its type's range.
std::optional<CDate> ReadDate(ondemand::value& value)
{
    constexpr std::array<std::string_view, 6> names = {"day",  "month",  "year",
                                                       "hour", "minute", "second"};
    std::array<uint32_t, 6> fields{};
    std::array<bool, 6> seen{};
    ondemand::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    for (auto member : object) {
        ondemand::field field;
        if (std::move(member).get(field) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        std::size_t index = 0;
        while (index < names.size() && !(field.key() == names.at(index))) {
            ++index;
        }
        if (index == names.size() || seen.at(index) ||
            !ReadInteger(field.value(), fields.at(index))) {
            return std::nullopt;
        }
        seen.at(index) = true;
    }
    for (const bool member : seen) {
        if (!member) {
            return std::nullopt;
        }
    }
    return CDate(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

// Not const: iterating an On-Demand object moves it through the text.
// cppcheck-suppress constParameter
bool ReadRoom(ondemand::object& room, CHouse::RoomList& rooms)
{
    int32_t number = 0;
    int32_t area = 0;
    bool seenNumber = false;
    bool seenArea = false;
    for (auto member : room) {
        ondemand::field field;
        if (std::move(member).get(field) != simdjson::SUCCESS) {
            return false;
        }
        const ondemand::raw_json_string key = field.key();
        bool& seen = key == "number" ? seenNumber : seenArea;
        if ((!(key == "number") && !(key == "area")) || seen ||
            !ReadInteger(field.value(), key == "number" ? number : area)) {
            return false;
        }
        seen = true;
    }
    if (!seenNumber || !seenArea) {
        return false;
    }
    rooms.emplace_back(number, area);
    return true;
}

bool ReadRooms(ondemand::value& value, CHouse::RoomList& rooms)
{
    ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS) {
        return false;
    }
    for (auto element : array) {
        ondemand::object room;
        if (element.get_object().get(room) != simdjson::SUCCESS || !ReadRoom(room, rooms)) {
            return false;
        }
    }
    return true;
}

std::optional<CHouse> ReadHouse(ondemand::value& value)
{
    ondemand::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::optional<CDate> date;
    CHouse::RoomList rooms;
    bool seenRooms = false;
    for (auto member : object) {
        ondemand::field field;
        if (std::move(member).get(field) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        const ondemand::raw_json_string key = field.key();
        if (key == "dateOfFoundation" && !date) {
            date = ReadDate(field.value());
            if (!date) {
                return std::nullopt;
            }
        } else if (key == "rooms" && !seenRooms) {
            seenRooms = ReadRooms(field.value(), rooms);
            if (!seenRooms) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!date || !seenRooms) {
        return std::nullopt;
    }
    // Empty where two rooms are equal, as the library refuses them.
    return CHouse::FromRooms(*date, std::move(rooms));
}

bool IsText(ondemand::value& value, std::string_view expected)
{
    std::string_view text;
    return value.get_string().get(text) == simdjson::SUCCESS && text == expected;
}

bool IsVersion(ondemand::value& value)
{
    uint64_t version = 0;
    return value.get_uint64().get(version) == simdjson::SUCCESS && version == 1;
}

// The envelope's members seen so far.
struct Envelope {
    bool format = false;
    bool version = false;
    bool klass = false;
    std::optional<CHouse> house;
};

// Takes one of the envelope's members; false where it refuses it.
bool TakeMember(ondemand::field& field, Envelope& envelope)
{
    const ondemand::raw_json_string key = field.key();
    if (key == "format" && !envelope.format) {
        envelope.format = IsText(field.value(), "house-object");
        return envelope.format;
    }
    if (key == "version" && !envelope.version) {
        envelope.version = IsVersion(field.value());
        return envelope.version;
    }
    if (key == "class" && !envelope.klass) {
        envelope.klass = IsText(field.value(), "CHouse");
        return envelope.klass;
    }
    if (key == "object" && !envelope.house) {
        envelope.house = ReadHouse(field.value());
        return envelope.house.has_value();
    }
    return false;
}

// A house's document read with simdjson's On-Demand API, as strictly as
// FromJsonAs<CHouse> reads it: the envelope's format, version and class, then
// the house built through the library's FromRooms.
std::optional<CHouse> ReadWithSimdjson(ondemand::parser& parser,
                                       const simdjson::padded_string& text)
{
    ondemand::document document;
    ondemand::object object;
    if (parser.iterate(text).get(document) != simdjson::SUCCESS ||
        document.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    Envelope envelope;
    for (auto member : object) {
        ondemand::field field;
        if (std::move(member).get(field) != simdjson::SUCCESS || !TakeMember(field, envelope)) {
            return std::nullopt;
        }
    }
    // Nothing may follow the envelope: at its end, the document has no
    // location left.
    if (!envelope.format || !envelope.version || !envelope.klass ||
        document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        return std::nullopt;
    }
    return std::move(envelope.house);
}

} // namespace

struct CSimdjsonHouseReader::Parts {
    explicit Parts(std::string_view json) : text(json) {}

    simdjson::padded_string text;
    ondemand::parser parser;
};

CSimdjsonHouseReader::CSimdjsonHouseReader(std::string_view text)
    : m_parts(std::make_unique<Parts>(text))
{
}

CSimdjsonHouseReader::~CSimdjsonHouseReader() = default;

std::optional<CHouse> CSimdjsonHouseReader::Read() const
{
    return ReadWithSimdjson(m_parts->parser, m_parts->text);
}
