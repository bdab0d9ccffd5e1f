/*
 * Counts the objects read by class and sums up the houses' rooms and founding dates. Each object
 * is first cut down to a small summary, and the summaries then go one by one into two tallies, the
 * file's own and the command's. Refused records are told as they come and counted apart. A file's
 * figures are written once its reading ends, and only where several files are named; the total
 * comes last.
 */
#include "app/house/Commands.h"
#include "app/house/Printable.h"

#include "model/Date.h"
#include "model/House.h"

#include <algorithm>
#include <cstddef>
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
    // Set for a house alone, which is how the tally tells one from other objects.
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

    // The caller must pass a summary with its date set, as it is read unchecked. `first` seeds the
    // least, which would otherwise stay at its initial 0: houses of 5 and 3 rooms give least 5,
    // then 3, with most 5 and total 8.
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
        // The count before this object, so 0 marks the first of its class.
        const std::uint64_t seen = m_counts[summary.className]++;
        if (summary.founded) {
            m_houses.Add(summary, seen == 0);
        }
    }

    void Refuse() noexcept { ++m_refused; }

    // A line per class, in the classes' order, a house's rooms and dates
    // below its count, or "no objects"; then the records refused, if any.
    [[nodiscard]] std::string Text() const
    {
        // Refused records are not objects: a file with two of them and nothing else gives "no
        // objects", then "refused: 2".
        std::string text = m_counts.empty() ? "no objects\n" : "";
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
        if (m_refused != 0) {
            text += "refused: " + std::to_string(m_refused) + '\n';
        }
        return text;
    }

private:
    // Called only once a house is counted, for both dates are empty until then.
    [[nodiscard]] std::string HousesText() const
    {
        return "  rooms: least " + std::to_string(m_houses.leastRooms) + ", most " +
               std::to_string(m_houses.mostRooms) + ", total " +
               std::to_string(m_houses.totalRooms) + "\n  founded: earliest " +
               m_houses.earliest->ToString() + ", latest " + m_houses.latest->ToString() + '\n';
    }

    std::map<std::string, std::uint64_t> m_counts;
    Houses m_houses;
    std::uint64_t m_refused = 0;
};

// Each line of `text` indented by two.
std::string Indented(const std::string& text)
{
    std::string indented;
    std::size_t start = 0;
    while (start < text.size()) {
        // The text must end with a line feed: without one `end` is npos, `end + 1` wraps to 0 and
        // the loop begins again.
        const std::size_t end = text.find('\n', start);
        indented += "  " + text.substr(start, end + 1 - start);
        start = end + 1;
    }
    return indented;
}

} // namespace

Status Stats(const Request& request, const Session& session)
{
    Statistics total;
    Status status = Status::accepted;
    const bool several = request.files.size() > 1;
    const Status read = ForEachFile(session, request.files, [&](const std::string& path) {
        Statistics file;
        ReadRecords<Summary>(
            session, path, FormOf(path, request.from), std::nullopt,
            [](const CBasicClass& object, std::string_view /*bytes*/) {
                return Summarised(object);
            },
            [&](Outcome<Summary>& outcome) {
                if (outcome.refusal) {
                    session.messages.Line(Described(path, *outcome.refusal));
                    file.Refuse();
                    total.Refuse();
                    status = Status::refused;
                } else {
                    file.Add(outcome.digest);
                    // Fed record by record, so the total keeps what was taken from a file whose
                    // reading fails later, though that file's own figures are not written.
                    total.Add(outcome.digest);
                }
                return true;
            });
        if (several) {
            session.output.Write(Printable(path) + ":\n" + Indented(file.Text()));
        }
    });
    // With several files, the total after each file's, as wc gives it.
    session.output.Write(several ? "total:\n" + Indented(total.Text()) : total.Text());
    // A failed file and a refused record are noted separately; the worse of the two is the
    // command's status.
    return Worse(read, status);
}

} // namespace house_tool
