#include "model/Date.h"
#include "model/TimeZone.h" // FromTimePointIn, ToTimePointIn; link house::zones

#include <chrono>
#include <iostream>
#include <optional>

int main()
{
    // A zone loaded by name from the system's zoneinfo; false for a name it does not know.
    cctz::time_zone newYork;
    if (!cctz::load_time_zone("America/New_York", &newYork)) {
        return 1;
    }
    // The local date and time of an instant there, and back, whatever TZ says.
    const CDate::TimePoint instant{std::chrono::seconds(1710054000)};
    const CDate local = FromTimePointIn(newYork, instant);
    const std::optional<CDate::TimePoint> back = ToTimePointIn(newYork, local);
    std::cout << local << " in New York, " << (back == instant ? "and back" : "lost") << '\n';

    // A local time that the change to summer time skipped has no instant.
    std::cout << ToTimePointIn(newYork, CDate(10, 3, 2024, 2, 30, 0)).has_value() << '\n';
    return 0;
}
