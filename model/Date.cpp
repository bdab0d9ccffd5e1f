#include "model/Date.h"

#include <array>
#include <iomanip>
#include <sstream>

CDate::CDate()
{
    GetLocalDateTime(m_nDay, m_nMonth, m_nYear, m_nHour, m_nMinute, m_nSecond);
}

CDate::CDate(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute,
             uint32_t second)
    : m_nDay(day), m_nMonth(month), m_nYear(year), m_nHour(hour), m_nMinute(minute),
      m_nSecond(second)
{
}

bool CDate::operator==(const CDate& other) const
{
    return m_nDay == other.m_nDay && m_nMonth == other.m_nMonth && m_nYear == other.m_nYear &&
           m_nHour == other.m_nHour && m_nMinute == other.m_nMinute && m_nSecond == other.m_nSecond;
}

std::string CDate::ToString() const
{
    std::ostringstream text = NewTextStream();
    // The width lapses after each padded number; the zero fill stays, which is
    // harmless because the year and separators are never given a width.
    text << std::setfill('0') << std::setw(2) << m_nDay << '.' << std::setw(2) << m_nMonth << '.'
         << m_nYear << " - " << std::setw(2) << m_nHour << ':' << std::setw(2) << m_nMinute << ':'
         << std::setw(2) << m_nSecond;
    return text.str();
}

std::string CDate::DebugInfo() const
{
    std::ostringstream text = NewTextStream();
    // Each line feed goes out with the next line's name: one insertion fewer
    // per line.
    text << "DEBUG info for 'CDate'\n      m_nDay    = " << m_nDay;
    text << "\n      m_nMonth  = " << m_nMonth;
    text << "\n      m_nYear   = " << m_nYear;
    text << "\n      m_nHour   = " << m_nHour;
    text << "\n      m_nMinute = " << m_nMinute;
    text << "\n      m_nSecond = " << m_nSecond << '\n';
    return text.str();
}

std::string CDate::ClassName() const
{
    return "CDate";
}

bool CDate::Assign(const CBasicClass* other)
{
    return AssignAs(*this, other);
}

bool CDate::IsEqual(const CBasicClass* other) const
{
    return IsEqualAs(*this, other);
}

bool CDate::IsValid() const
{
    if (m_nMonth < 1 || m_nMonth > 12) {
        return false;
    }
    constexpr std::array<uint32_t, 12> daysInMonth = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    const bool leapDay = m_nMonth == 2 && IsLeapYear(m_nYear);
    const uint32_t monthLength = daysInMonth.at(m_nMonth - 1) + (leapDay ? 1U : 0U);
    return m_nDay >= 1 && m_nDay <= monthLength && m_nHour <= 23 && m_nMinute <= 59 &&
           m_nSecond <= 59;
}

namespace {

void SetAllToZero(uint32_t& day, uint32_t& month, uint32_t& year, uint32_t& hour, uint32_t& minute,
                  uint32_t& second)
{
    day = month = year = hour = minute = second = 0;
}

} // namespace

void GetLocalDateTime(uint32_t& day, uint32_t& month, uint32_t& year, uint32_t& hour,
                      uint32_t& minute, uint32_t& second)
{
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) {
        SetAllToZero(day, month, year, hour, minute, second);
        return;
    }
    GetLocalDateTime(now, day, month, year, hour, minute, second);
}

void GetLocalDateTime(std::time_t calendarTime, uint32_t& day, uint32_t& month, uint32_t& year,
                      uint32_t& hour, uint32_t& minute, uint32_t& second)
{
    std::tm local{};
    // The reentrant conversion fills our own tm instead of a shared static one.
    if (localtime_r(&calendarTime, &local) == nullptr) {
        SetAllToZero(day, month, year, hour, minute, second);
        return;
    }
    // tm_year counts from 1900 and may be near INT_MAX, so add in 64 bits.
    constexpr int64_t tmYearBase = 1900;
    day = static_cast<uint32_t>(local.tm_mday);
    month = static_cast<uint32_t>(local.tm_mon + 1);
    year = static_cast<uint32_t>(int64_t{local.tm_year} + tmYearBase);
    hour = static_cast<uint32_t>(local.tm_hour);
    minute = static_cast<uint32_t>(local.tm_min);
    second = static_cast<uint32_t>(local.tm_sec);
}

bool IsLeapYear(uint32_t year)
{
    return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}
