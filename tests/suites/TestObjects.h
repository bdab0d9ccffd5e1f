#pragma once

// What the tests and the fuzz targets share: the edges of the fields' types,
// the demo's house, objects of every class for the documents (JSON and CBOR)
// to write and read, and what the tests check of every refusal's message.

#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace test_objects {

inline constexpr uint32_t lastUnsigned = 4294967295U;
inline constexpr int32_t firstSigned = -2147483647 - 1;
inline constexpr int32_t lastSigned = 2147483647;

// Field values at the edges of their types and of the legal dates, and small
// ones, so that equal rooms turn up.
inline constexpr std::array<uint32_t, 10> unsignedEdges = {0,  1,  2,   12,          13,
                                                           29, 59, 100, 2147483648U, lastUnsigned};
inline constexpr std::array<int32_t, 9> signedEdges = {firstSigned, -101, -1,  0,         1,
                                                       2,           100,  101, lastSigned};

inline CHouse HouseOf(const CDate& founded, const std::vector<CRoom>& rooms)
{
    CHouse house(founded);
    for (const CRoom& room : rooms) {
        house.AddRoom(room);
    }
    return house;
}

// The demo's founding date, 27.12.1978 - 00:00:00.
inline CDate DemoFounding()
{
    return {27, 12, 1978, 0, 0, 0};
}

// A house founded on `founded` with `count` rooms numbered from `firstNumber`
// on, the nth of them (from 0) of area 20 + n.
inline CHouse RowHouse(int32_t count, int32_t firstNumber, const CDate& founded = DemoFounding())
{
    CHouse house(founded);
    for (int32_t room = 0; room < count; ++room) {
        house.AddRoom(CRoom(firstNumber + room, 20 + room));
    }
    return house;
}

// The demo's first house, founded on 27.12.1978 with rooms 10/20 and 11/21.
inline CHouse DemoHouse()
{
    return RowHouse(2, 10);
}

// A house of `rooms` rooms, which `version` tells from the others of its size:
// founded in the year 2000 + `version`, room n having the area n * `version`.
inline CHouse NumberedHouse(std::size_t rooms, int32_t version)
{
    CHouse::RoomList list;
    for (std::size_t room = 1; room <= rooms; ++room) {
        const auto number = static_cast<int32_t>(room);
        list.emplace_back(number, number * version);
    }
    return *CHouse::FromRooms(CDate(1, 1, 2000 + static_cast<uint32_t>(version), 0, 0, 0),
                              std::move(list));
}

// Objects of every class with values at the edges of their types, valid or
// not, and houses of none to thousands of rooms.
inline std::vector<std::unique_ptr<CBasicClass>> EdgeObjects()
{
    std::vector<std::unique_ptr<CBasicClass>> objects;
    const std::vector<uint32_t> fields = {0, 1, 12, 13, 59, 60, lastUnsigned};
    for (const uint32_t value : fields) {
        objects.push_back(std::make_unique<CDate>(value, value, value, value, value, value));
        objects.push_back(std::make_unique<CDate>(29, 2, value, 23, 59, value));
    }
    const std::vector<int32_t> values = {firstSigned, -4, -1, 0, 1, 100, 101, lastSigned};
    for (const int32_t value : values) {
        objects.push_back(std::make_unique<CRoom>(value, -1 - value));
        objects.push_back(std::make_unique<CCashOffice>(-1 - value, value, value));
    }
    // A fixed seed, so that every run checks the same houses.
    std::mt19937 generator(20261223); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::uniform_int_distribution<int32_t> anyValue(firstSigned, lastSigned);
    for (const std::size_t rooms : {0U, 1U, 2U, 25U, 2000U}) {
        CHouse house(CDate(31, 13, lastUnsigned, 0, 60, 0));
        while (house.GetRoomCount() < rooms) {
            house.AddRoom(CRoom(anyValue(generator), anyValue(generator) % 3));
        }
        objects.push_back(std::make_unique<CHouse>(house));
    }
    return objects;
}

// The length of the UTF-8 character that `lead` begins, 0 for a byte that
// begins none.
inline std::size_t Utf8Length(unsigned char lead)
{
    return lead < 0x80                   ? 1
           : lead >= 0xC2 && lead < 0xE0 ? 2
           : lead >= 0xE0 && lead < 0xF0 ? 3
           : lead >= 0xF0 && lead < 0xF5 ? 4
                                         : 0;
}

// A refusal's message is for people and logs: valid UTF-8 with no control
// character, short, however the input was broken.
inline bool IsPrintableUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8Length(lead);
        if (length == 0 || lead < 0x20 || lead == 0x7F || at + length > text.size()) {
            return false;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) & 0xC0U) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

} // namespace test_objects
