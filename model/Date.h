#pragma once

#include "model/BasicClass.h"

#include <cstdint>
#include <ctime>
#include <string>

// A calendar date with a time of day to the second, in local time. Any six
// values can be stored, rendered, copied and compared; only IsValid judges
// whether they form a real moment of the Gregorian calendar.
class CDate : public CBasicClass {
public:
    // The current local date and time, read once from the clock through
    // GetLocalDateTime. All six fields are 0 when the clock cannot be read.
    CDate();

    // Stores the six values unchanged and unchecked.
    CDate(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute,
          uint32_t second);

    CDate(const CDate&) = default;
    CDate(CDate&&) = default;
    CDate& operator=(const CDate&) = default;
    CDate& operator=(CDate&&) = default;
    ~CDate() override = default;

    // True when all six fields are equal.
    bool operator==(const CDate& other) const;

    // "DD.MM.YYYY - hh:mm:ss": every field but the year at least two digits,
    // zero padded; the year unpadded; wider values in full. No line feed.
    [[nodiscard]] std::string ToString() const override;

    // "DEBUG info for 'CDate'" and one "      m_nDay    = 27" line per field,
    // values unpadded.
    [[nodiscard]] std::string DebugInfo() const override;

    // "CDate".
    [[nodiscard]] std::string ClassName() const override;

    // Copies another date; false for null, a non-date, or this very date.
    bool Assign(const CBasicClass* other) override;

    // Compares with another date; false for null or a non-date.
    [[nodiscard]] bool IsEqual(const CBasicClass* other) const override;

    // Month 1 to 12, day 1 to the month's length (leap Februaries have 29),
    // hour up to 23, minute and second up to 59. Every year is valid.
    [[nodiscard]] bool IsValid() const override;

private:
    uint32_t m_nDay = 0;
    uint32_t m_nMonth = 0;
    uint32_t m_nYear = 0;
    uint32_t m_nHour = 0;
    uint32_t m_nMinute = 0;
    uint32_t m_nSecond = 0;
};

// Reads the clock once and fills the six fields with that instant's local date
// and time. When the clock cannot be read or converted, all six are 0.
void GetLocalDateTime(uint32_t& day, uint32_t& month, uint32_t& year, uint32_t& hour,
                      uint32_t& minute, uint32_t& second);

// Fills the six fields with the local date and time of the given calendar time,
// in the zone that TZ selects. When it cannot be converted, all six are 0.
void GetLocalDateTime(std::time_t calendarTime, uint32_t& day, uint32_t& month, uint32_t& year,
                      uint32_t& hour, uint32_t& minute, uint32_t& second);

// The Gregorian rule: divisible by 4, and by 400 or not by 100. The year 0 is
// a leap year.
[[nodiscard]] bool IsLeapYear(uint32_t year);
