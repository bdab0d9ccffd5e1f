#include "app/house/Commands.h"

#include "model/Date.h"
#include "model/House.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace house_tool {

namespace {

// What stats keeps of an object.
struct Summary {
    std::string className;
    // A house's rooms and founding date.
    std::uint64_t rooms = 0;
    std::optional<CDate> founded;
};

Summary Summarised(const CBasicClass& object)
{
    Summary summary{object.ClassName(), 0, std::nullopt};
    if (const auto* house = dynamic_cast<const CHouse*>(&object)) {
        summary.rooms = house->GetRoomCount();
        summary.founded = house->GetDateOfFoundation();
    }
    return summary;
}

// The houses' rooms and founding dates, least and most.
struct Houses {
    std::uint64_t leastRooms = 0;
    std::uint64_t mostRooms = 0;
    std::uint64_t totalRooms = 0;
    std::optional<CDate> earliest;
    std::optional<CDate> latest;

    void Add(const Summary& house, bool first)
    {
        leastRooms = first ? house.rooms : std::min(leastRooms, house.rooms);
        mostRooms = std::max(mostRooms, house.rooms);
        totalRooms += house.rooms;
        if (!earliest || *house.founded < *earliest) {
            earliest = house.founded;
        }
        if (!latest || *latest < *house.founded) {
            latest = house.founded;
        }
    }
};

class Statistics {
public:
    void Add(const Summary& summary)
    {
        const std::uint64_t seen = m_counts[summary.className]++;
        if (summary.founded) {
            m_houses.Add(summary, seen == 0);
        }
    }

    // A line per class, in the classes' order; a house's rooms and dates
    // below its count.
    [[nodiscard]] std::string Text() const
    {
        std::string text;
        for (const auto& [name, objectClass] : ClassesByName()) {
            const auto counted = m_counts.find(name);
            if (counted == m_counts.end()) {
                continue;
            }
            text += name + ": " + std::to_string(counted->second) + '\n';
            if (objectClass == ObjectClass::house) {
                text += HousesText();
            }
        }
        return text;
    }

private:
    [[nodiscard]] std::string HousesText() const
    {
        return "  rooms: least " + std::to_string(m_houses.leastRooms) + ", most " +
               std::to_string(m_houses.mostRooms) + ", total " +
               std::to_string(m_houses.totalRooms) + "\n  founded: earliest " +
               m_houses.earliest->ToString() + ", latest " + m_houses.latest->ToString() + '\n';
    }

    std::map<std::string, std::uint64_t> m_counts;
    Houses m_houses;
};

} // namespace

Status Stats(const Request& request, const Session& session)
{
    Statistics statistics;
    Status status = Status::accepted;
    for (const std::string& path : request.files) {
        ReadRecords<Summary>(
            session, path, FormOf(path, request.from), std::nullopt,
            [](const CBasicClass& object, std::string_view /*bytes*/) {
                return Summarised(object);
            },
            [&](Outcome<Summary>& outcome) {
                if (outcome.refusal) {
                    session.messages.Line(Described(path, *outcome.refusal));
                    status = Status::refused;
                } else {
                    statistics.Add(outcome.digest);
                }
                return true;
            });
    }
    session.output.Write(statistics.Text());
    return status;
}

} // namespace house_tool
