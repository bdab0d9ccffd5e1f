// The std::hash specialisations: equal objects hash equal, as each class's
// equality operator decides, and distinct values rarely collide.
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace {

template <typename Value> std::size_t HashOf(const Value& value)
{
    return std::hash<Value>{}(value);
}

// How many of the hashes equal an earlier one.
std::size_t Collisions(std::vector<std::size_t> hashes)
{
    std::sort(hashes.begin(), hashes.end());
    const auto distinctEnd = std::unique(hashes.begin(), hashes.end());
    return static_cast<std::size_t>(hashes.end() - distinctEnd);
}

CHouse HouseOf(const CDate& founded, std::initializer_list<CRoom> rooms)
{
    CHouse house(founded);
    for (const CRoom& room : rooms) {
        house.AddRoom(room);
    }
    return house;
}

// Checks the law over a table: where two values compare equal, they hash equal.
template <typename Value> void ExpectEqualValuesHashEqual(const std::vector<Value>& values)
{
    std::size_t equalPairs = 0;
    for (const Value& left : values) {
        for (const Value& right : values) {
            if (left == right) {
                ++equalPairs;
                EXPECT_EQ(HashOf(left), HashOf(right)) << left.ToString() << right.ToString();
            }
        }
    }
    EXPECT_GT(equalPairs, values.size()) << "the table has no two equal values";
}

// Checks the other half of a good hash over a table of distinct values: no two
// of them hash alike.
template <typename Value> void ExpectDistinctValuesHashApart(const std::vector<Value>& values)
{
    for (auto left = values.begin(); left != values.end(); ++left) {
        for (auto right = std::next(left); right != values.end(); ++right) {
            ASSERT_FALSE(*left == *right) << "the table repeats " << left->ToString();
            EXPECT_NE(HashOf(*left), HashOf(*right)) << left->ToString() << right->ToString();
        }
    }
}

// Copies, and values built apart with equal fields, hash alike.
TEST(HashTest, EqualObjectsHashEqual)
{
    const CDate date(27, 12, 1978, 0, 0, 0);
    ExpectEqualValuesHashEqual<CDate>(
        {date, CDate(date), {27, 12, 1978, 0, 0, 0}, {27, 12, 1978, 0, 0, 1}, {0, 0, 0, 0, 0, 0}});
    ExpectEqualValuesHashEqual<CRoom>({{10, 20}, {10, 20}, {20, 10}, {-1, -1}});
    ExpectEqualValuesHashEqual<CCashOffice>({{10, 20, 1}, {10, 20, 1}, {10, 20, 2}, {11, 20, 1}});
    const CHouse house = HouseOf(date, {CRoom(10, 20), CRoom(11, 21), CRoom(12, 22)});
    ExpectEqualValuesHashEqual<CHouse>(
        {house, CHouse(house), HouseOf(date, {CRoom(12, 22), CRoom(10, 20), CRoom(11, 21)}),
         HouseOf(date, {CRoom(10, 20), CRoom(11, 21)}), CHouse(date), CHouse(date)});
}

// A room and a cash office with the same room part are equal as rooms, so
// std::hash<CRoom> gives both the same hash; the cash office's own hash also
// covers the counter.
TEST(HashTest, CashOfficeHashesAsItsRoomPartWhenSeenAsARoom)
{
    const CCashOffice first(10, 20, 1);
    const CCashOffice second(10, 20, 2);
    const CRoom& firstAsRoom = first;
    EXPECT_EQ(HashOf<CRoom>(first), HashOf(CRoom(10, 20)));
    EXPECT_EQ(HashOf(firstAsRoom), HashOf<CRoom>(second));
    EXPECT_NE(HashOf(first), HashOf(second));

    std::unordered_set<CRoom> rooms = {CRoom(10, 20), CRoom(11, 21)};
    EXPECT_FALSE(rooms.insert(first).second);
    EXPECT_TRUE(rooms.insert(CCashOffice(12, 22, 1)).second);
    EXPECT_EQ(rooms.size(), 3U);
    EXPECT_EQ(rooms.count(CRoom(12, 22)), 1U);
}

// Each room and date used below as a key of an unordered container.
TEST(HashTest, ClassesServeAsUnorderedKeys)
{
    const CDate date(27, 12, 1978, 0, 0, 0);
    std::unordered_set<CDate> dates = {date, CDate(date), CDate(28, 12, 1978, 0, 0, 0)};
    EXPECT_EQ(dates.size(), 2U);
    std::unordered_set<CHouse> houses = {HouseOf(date, {CRoom(1, 1), CRoom(2, 2)}),
                                         HouseOf(date, {CRoom(2, 2), CRoom(1, 1)}),
                                         HouseOf(date, {CRoom(1, 1)})};
    EXPECT_EQ(houses.size(), 2U);
    std::unordered_set<CCashOffice> cashOffices = {{1, 1, 1}, {1, 1, 1}, {1, 1, 2}};
    EXPECT_EQ(cashOffices.size(), 2U);
}

// Values that differ in one field only, across each field's whole range, hash
// apart: every field of a date, the number and the area of a room far beyond
// the legal 1 to 100, a cash office's counter, and a house's founding date.
TEST(HashTest, ValuesDifferingInOneFieldHashApart)
{
    constexpr uint32_t lastUnsigned = 4294967295U;
    std::vector<CDate> dates = {{27, 12, 1978, 10, 20, 30},
                                {12, 27, 1978, 10, 20, 30},
                                {27, 12, 1978, 20, 10, 30},
                                {27, 12, 1978, 10, 30, 20}};
    for (std::size_t field = 0; field < 6; ++field) {
        for (const uint32_t value : {0U, 31U, lastUnsigned}) {
            std::array<uint32_t, 6> fields = {27, 12, 1978, 10, 20, 30};
            fields.at(field) = value;
            dates.emplace_back(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
        }
    }
    ExpectDistinctValuesHashApart(dates);

    constexpr int32_t firstSigned = -2147483647 - 1;
    constexpr int32_t lastSigned = 2147483647;
    const std::array<int32_t, 8> edges = {firstSigned, -1, 0, 1, 100, 101, 65536, lastSigned};
    std::vector<CRoom> rooms;
    std::vector<CCashOffice> cashOffices;
    for (const int32_t number : edges) {
        for (const int32_t area : edges) {
            rooms.emplace_back(number, area);
        }
        cashOffices.emplace_back(10, 20, number);
    }
    // A pair that a mixing multiplier without its lowest bit would merge.
    rooms.emplace_back(-2147483646, 8);
    ExpectDistinctValuesHashApart(rooms);
    ExpectDistinctValuesHashApart(cashOffices);

    const std::initializer_list<CRoom> sameRooms = {CRoom(10, 20), CRoom(11, 21)};
    std::vector<CHouse> houses = {
        HouseOf(CDate(27, 12, 1978, 10, 20, 30), {}),
        HouseOf(CDate(27, 12, 1978, 10, 20, 30), {CRoom(10, 20)}),
        HouseOf(CDate(27, 12, 1978, 10, 20, 30), {CRoom(11, 21)}),
        HouseOf(CDate(27, 12, 1978, 10, 20, 30), {CRoom(lastSigned, 20)})};
    for (const CDate& date : dates) {
        houses.push_back(HouseOf(date, sameRooms));
    }
    ExpectDistinctValuesHashApart(houses);
}

// All 10,000 legal rooms hash apart.
TEST(HashTest, LegalRoomsNeverCollide)
{
    std::vector<std::size_t> hashes;
    for (int32_t number = 1; number <= 100; ++number) {
        for (int32_t area = 1; area <= 100; ++area) {
            hashes.push_back(HashOf(CRoom(number, area)));
        }
    }
    ASSERT_EQ(hashes.size(), 10000U);
    EXPECT_EQ(Collisions(hashes), 0U);
}

// All 527,040 minutes of the leap year 2024 hash apart where size_t has 64
// bits. With 32 bits a perfect hash would still collide about 32 times.
TEST(HashTest, MinutesOfAYearRarelyCollide)
{
    constexpr std::array<uint32_t, 12> daysInMonth = {31, 29, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    std::vector<std::size_t> hashes;
    for (uint32_t month = 1; month <= 12; ++month) {
        for (uint32_t day = 1; day <= daysInMonth.at(month - 1); ++day) {
            for (uint32_t hour = 0; hour < 24; ++hour) {
                for (uint32_t minute = 0; minute < 60; ++minute) {
                    hashes.push_back(HashOf(CDate(day, month, 2024, hour, minute, 0)));
                }
            }
        }
    }
    ASSERT_EQ(hashes.size(), 527040U);
    if constexpr (sizeof(std::size_t) >= sizeof(uint64_t)) {
        EXPECT_EQ(Collisions(hashes), 0U);
    } else {
        EXPECT_LE(Collisions(hashes), 64U);
    }
}

} // namespace
