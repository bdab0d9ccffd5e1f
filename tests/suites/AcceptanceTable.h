#pragma once

#include <array>
#include <cstddef>

// Which receiver's Assign and IsEqual accept which argument, by run-time
// class: only the receiver's own class, and for a room also a cash office.
// Shared by the protocol tests and the protocol fuzzer.
namespace acceptance {

// The classes, in the order of the table's rows (receivers) and columns
// (arguments).
enum class Kind : std::size_t { Date, Room, CashOffice, House };
constexpr std::size_t kindCount = 4;

constexpr std::array<std::array<bool, kindCount>, kindCount> accepts = {{
    //  date   room   cash   house
    {{true, false, false, false}}, // CDate
    {{false, true, true, false}},  // CRoom
    {{false, false, true, false}}, // CCashOffice
    {{false, false, false, true}}, // CHouse
}};

constexpr bool Accepts(Kind receiver, Kind argument)
{
    return accepts.at(static_cast<std::size_t>(receiver)).at(static_cast<std::size_t>(argument));
}

} // namespace acceptance
