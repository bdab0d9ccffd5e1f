#pragma once

#include <cstdint>

namespace bench {

// The values a room and a date hold, as plain structs: what the baselines
// search, copy and format in place of the model's classes.
struct PlainRoom {
    int32_t number;
    int32_t area;
};

// The room's comparison: areas, then numbers.
inline bool operator==(const PlainRoom& left, const PlainRoom& right)
{
    return left.area == right.area && left.number == right.number;
}

struct PlainDate {
    uint32_t day;
    uint32_t month;
    uint32_t year;
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
};

inline bool operator==(const PlainDate& left, const PlainDate& right)
{
    return left.day == right.day && left.month == right.month && left.year == right.year &&
           left.hour == right.hour && left.minute == right.minute && left.second == right.second;
}

} // namespace bench
