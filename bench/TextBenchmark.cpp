// Every class's ToString and DebugInfo (model) beside the same text built as a
// C programmer would (baseline): snprintf into a stack buffer, then one
// std::string of the written length. Each baseline is checked to give the
// model's text before anything is timed, so that the two sides do the same
// work.
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The measured objects; the baselines below format the same values.
const CDate& Date()
{
    static const CDate date(5, 3, 2024, 7, 8, 9);
    return date;
}

const CRoom& Room()
{
    static const CRoom room(10, 20);
    return room;
}

const CCashOffice& CashOffice()
{
    static const CCashOffice cashOffice(11, 21, 2);
    return cashOffice;
}

const CHouse& House()
{
    static const CHouse house = [] {
        CHouse made(CDate(27, 12, 1978, 0, 0, 0));
        made.AddRoom(CRoom(10, 20));
        made.AddRoom(CRoom(11, 21));
        return made;
    }();
    return house;
}

// A stack buffer that snprintf appends to. It is left unfilled, as a C buffer
// would be: snprintf writes before anything reads.
class Printed { // NOLINT(cppcoreguidelines-pro-type-member-init)
public:
    template <typename... Fields> Printed& Append(const char* format, Fields... fields)
    {
        // snprintf is the baseline; the formats are this file's own literals.
        // NOLINTBEGIN(cppcoreguidelines-pro-type-vararg)
        const int written =
            std::snprintf(&m_text.at(m_used), m_text.size() - m_used, format, fields...);
        // NOLINTEND(cppcoreguidelines-pro-type-vararg)
        m_used += written > 0 ? static_cast<std::size_t>(written) : 0;
        return *this;
    }

    [[nodiscard]] std::string Text() const { return {m_text.data(), m_used}; }

private:
    std::array<char, 512> m_text;
    std::size_t m_used = 0;
};

constexpr const char* roomFormat = "Room no. %d covers an area of %d square feet.\n";

std::string DateText()
{
    return Printed().Append("%02u.%02u.%u - %02u:%02u:%02u", 5U, 3U, 2024U, 7U, 8U, 9U).Text();
}

std::string DateDump()
{
    return Printed()
        .Append("DEBUG info for 'CDate'\n      m_nDay    = %u\n      m_nMonth  = %u\n"
                "      m_nYear   = %u\n      m_nHour   = %u\n      m_nMinute = %u\n"
                "      m_nSecond = %u\n",
                5U, 3U, 2024U, 7U, 8U, 9U)
        .Text();
}

std::string RoomText()
{
    return Printed().Append(roomFormat, 10, 20).Text();
}

std::string RoomDump()
{
    return Printed()
        .Append("DEBUG info for 'CRoom'\n      m_nArea         = %d\n"
                "      m_nNumberOfRoom = %d\n",
                20, 10)
        .Text();
}

std::string CashOfficeText()
{
    return Printed().Append(roomFormat, 11, 21).Append(" Counter no. %d.\n", 2).Text();
}

std::string CashOfficeDump()
{
    return Printed()
        .Append("DEBUG info for 'CRoom'\n      m_nArea         = %d\n"
                "      m_nNumberOfRoom = %d\nDEBUG info for 'CCashOffice'\n"
                "      m_nNumberOfCounter = %d\n",
                21, 11, 2)
        .Text();
}

std::string HouseText()
{
    return Printed()
        .Append("The house was founded on %02u.%02u.%u - %02u:%02u:%02u and consists of %zu "
                "rooms: \n",
                27U, 12U, 1978U, 0U, 0U, 0U, std::size_t{2})
        .Append("   Room no. %d covers an area of %d square feet.\n\n", 10, 20)
        .Append("   Room no. %d covers an area of %d square feet.\n\n", 11, 21)
        .Text();
}

std::string HouseDump()
{
    return Printed()
        .Append("DEBUG info for 'CHouse'\n  m_dtDateOfFoundation=%02u.%02u.%u - %02u:%02u:%02u\n"
                "   m_nCount=%zu\n  m_vecSet=\n",
                27U, 12U, 1978U, 0U, 0U, 0U, std::size_t{2})
        .Append("        Room no. %d covers an area of %d square feet.\n\n", 10, 20)
        .Append("        Room no. %d covers an area of %d square feet.\n\n", 11, 21)
        .Text();
}

// Times one way of building a text that must equal `modelText`; reports the
// allocations per text. Both sides are called through a function pointer.
void Text(benchmark::State& state, std::string (*make)(), const std::string& modelText)
{
    if (make() != modelText) {
        state.SkipWithError("the baseline's text is not the model's");
        return;
    }
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        std::string text = make();
        benchmark::DoNotOptimize(text);
    }
    state.counters["allocs_per_text"] =
        static_cast<double>(allocation_counter::Count() - allocationsBefore) /
        static_cast<double>(state.iterations());
}

struct TextCase {
    const char* name;
    std::string (*model)();
    std::string (*baseline)();
};

constexpr std::array<TextCase, 8> textCases = {{
    {"DateToString", [] { return Date().ToString(); }, DateText},
    {"DateDebugInfo", [] { return Date().DebugInfo(); }, DateDump},
    {"RoomToString", [] { return Room().ToString(); }, RoomText},
    {"RoomDebugInfo", [] { return Room().DebugInfo(); }, RoomDump},
    {"CashOfficeToString", [] { return CashOffice().ToString(); }, CashOfficeText},
    {"CashOfficeDebugInfo", [] { return CashOffice().DebugInfo(); }, CashOfficeDump},
    {"HouseToString", [] { return House().ToString(); }, HouseText},
    {"HouseDebugInfo", [] { return House().DebugInfo(); }, HouseDump},
}};

// Registers "Text/<case>/model" and "Text/<case>/baseline" for every case.
bool RegisterTextBenchmarks()
{
    for (const TextCase& textCase : textCases) {
        const std::string modelText = textCase.model();
        const std::string name = std::string("Text/") + textCase.name;
        benchmark::RegisterBenchmark((name + "/model").c_str(), Text, textCase.model, modelText);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), Text, textCase.baseline,
                                     modelText);
    }
    return true;
}

// NOLINTNEXTLINE(cert-err58-cpp): registered before main, as BENCHMARK() does.
const bool registered = RegisterTextBenchmarks();

} // namespace
