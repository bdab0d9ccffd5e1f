#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/Format.h" // fmt::formatter for every class; link fmt::fmt
#include "model/House.h"
#include "model/Room.h"

#include <fmt/format.h>

#include <chrono>
#include <set>
#include <unordered_set>

int main()
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CCashOffice(10, 20, 1)); // kept as a plain room: 10, 20
    house.AddRoom(CRoom(11, 21));

    // Read access: the rooms in the order they were added.
    for (const CRoom& room : house.GetRooms()) {
        fmt::print("room {} of {} square feet\n", room.GetNumberOfRoom(), room.GetArea());
    }

    // Dates order chronologically, and every class hashes.
    const std::set<CDate> dates = {CDate(1, 1, 2000, 0, 0, 0), house.GetDateOfFoundation()};
    const std::unordered_set<CRoom> rooms(house.GetRooms().begin(), house.GetRooms().end());
    fmt::print("first {}, {} distinct rooms, {}\n", *dates.begin(), rooms.size(),
               house != CHouse(CDate(1, 1, 2000, 0, 0, 0)) ? "unequal" : "equal");

    // A text read back, and local time to an instant of the clock and back.
    if (const std::optional<CDate> date = CDate::FromString("03.04.2024 - 09:05:07")) {
        if (const std::optional<CDate::TimePoint> instant = date->ToTimePoint()) {
            fmt::print("{} is {} s after 1970\n", *date, instant->time_since_epoch().count());
            fmt::print("[{:>25}]\n", CDate::FromTimePoint(*instant + std::chrono::hours(1)));
        }
    }
    return 0;
}
