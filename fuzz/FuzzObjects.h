#pragma once

// Objects of every class made from a fuzzer's input, for the targets that
// write and read documents: values at the edges of their types often, and
// small ones, so that equal rooms turn up.

#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "FuzzInput.h"
#include "TestObjects.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

using test_objects::signedEdges;
using test_objects::unsignedEdges;

inline uint32_t UnsignedField(FuzzInput& input)
{
    return input.Bool() ? input.Pick(unsignedEdges) : input.Any<uint32_t>();
}

inline int32_t SignedField(FuzzInput& input)
{
    // Small values often, so that equal rooms turn up.
    switch (input.InRange(0, 2)) {
    case 0:
        return input.Pick(signedEdges);
    case 1:
        return input.InRange(0, 4);
    default:
        return input.Any<int32_t>();
    }
}

inline CDate MakeDate(FuzzInput& input)
{
    // Read in sequence, so that every compiler makes the same date.
    const uint32_t day = UnsignedField(input);
    const uint32_t month = UnsignedField(input);
    const uint32_t year = UnsignedField(input);
    const uint32_t hour = UnsignedField(input);
    const uint32_t minute = UnsignedField(input);
    return {day, month, year, hour, minute, UnsignedField(input)};
}

inline CRoom MakeRoom(FuzzInput& input)
{
    const int32_t number = SignedField(input);
    return {number, SignedField(input)};
}

inline std::unique_ptr<CBasicClass> MakeObject(FuzzInput& input)
{
    switch (input.InRange(0, 3)) {
    case 0:
        return std::make_unique<CDate>(MakeDate(input));
    case 1:
        return std::make_unique<CRoom>(MakeRoom(input));
    case 2: {
        const CRoom room = MakeRoom(input);
        return std::make_unique<CCashOffice>(room.GetNumberOfRoom(), room.GetArea(),
                                             SignedField(input));
    }
    default: {
        auto house = std::make_unique<CHouse>(MakeDate(input));
        for (auto rooms = input.InRange<std::size_t>(0, 30); rooms != 0; --rooms) {
            house->AddRoom(MakeRoom(input));
        }
        return house;
    }
    }
}
