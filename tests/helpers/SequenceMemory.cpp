// Reads a gibibyte of houses of 100 rooms (or as many MiB as its argument
// says) as JSON Lines, then as a CBOR sequence, from a stream that makes them
// as it is read, and fails unless the process stays within 64 MiB of what it
// held at the start: the readers keep a record at a time, however long the
// stream. Then reads JSON Lines with a line of 300 MB between good ones, and
// one of exactly the limit, and fails unless the process stays within the
// limit and a quarter: a line refused for its length is passed over without
// being kept, and one of the limit is kept once.
#include "model/CborFiles.h"
#include "model/JsonFiles.h"

#include "TestObjects.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t bound = std::size_t{64} << 20U;

// `total` bytes of one record repeated, made as they are read.
class RepeatedRecord : public std::streambuf {
public:
    RepeatedRecord(std::string record, std::size_t total)
        : m_record(std::move(record)), m_nLeft(total / m_record.size())
    {
    }

protected:
    int_type underflow() override
    {
        if (m_nLeft == 0) {
            return traits_type::eof();
        }
        --m_nLeft;
        setg(m_record.data(), m_record.data(),
             std::next(m_record.data(), static_cast<std::ptrdiff_t>(m_record.size())));
        return traits_type::to_int_type(m_record.front());
    }

private:
    std::string m_record;
    std::size_t m_nLeft;
};

// A line of /proc/self/status, in bytes.
std::size_t StatusBytes(std::string_view name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stoul(line.substr(name.size() + 1)) * 1024;
        }
    }
    return 0;
}

template <typename Reader>
bool ReadsWithinTheBound(const char* form, std::size_t streamBytes, const std::string& record,
                         const CHouse& house)
{
    RepeatedRecord records(record, streamBytes);
    std::istream stream(&records);
    Reader reader(stream);
    const std::size_t start = StatusBytes("VmRSS:");
    std::size_t houses = 0;
    bool same = true;
    while (const std::unique_ptr<CBasicClass> object = reader.Next()) {
        same = same && object->IsEqual(&house);
        ++houses;
    }
    // The peak of the whole process so far, this form's read included.
    const std::size_t peak = StatusBytes("VmHWM:");
    const std::size_t grown = peak > start ? peak - start : 0;
    std::cout << form << ": " << houses << " houses in " << (houses * record.size() >> 20U)
              << " MiB, the process at most " << (grown >> 20U) << " MiB above its start\n";
    return same && houses == streamBytes / record.size() && grown < bound;
}

// Lines of spaces of the lengths given, each ended by a line feed, between
// two lines of a record, made as they are read.
class SpacedLines : public std::streambuf {
public:
    SpacedLines(std::string record, std::vector<std::size_t> lengths)
        : m_record(std::move(record)), m_lengths(std::move(lengths)), m_spaces(1U << 16U, ' ')
    {
    }

protected:
    int_type underflow() override
    {
        if (m_nPiece == 0 || m_nPiece == m_lengths.size() + 1) {
            ++m_nPiece;
            return Give(m_record, m_record.size());
        }
        if (m_nPiece > m_lengths.size()) {
            return traits_type::eof();
        }
        std::size_t& left = m_lengths.at(m_nPiece - 1);
        if (left == 0) {
            ++m_nPiece;
            return Give(m_feed, 1);
        }
        const std::size_t count = std::min(left, m_spaces.size());
        left -= count;
        return Give(m_spaces, count);
    }

private:
    int_type Give(std::string& bytes, std::size_t count)
    {
        setg(bytes.data(), bytes.data(),
             std::next(bytes.data(), static_cast<std::ptrdiff_t>(count)));
        return traits_type::to_int_type(bytes.front());
    }

    std::string m_record;
    std::vector<std::size_t> m_lengths;
    std::string m_spaces;
    std::string m_feed = "\n";
    std::size_t m_nPiece = 0;
};

bool PassesOverLongLinesWithinTheLimit()
{
    const CRoom expected(10, 20);
    const std::string room = ToJson(expected) + "\n";
    SpacedLines lines(room, {300000000, jsonTextLimit});
    std::istream stream(&lines);
    CJsonLinesReader reader(stream);
    const std::size_t start = StatusBytes("VmRSS:");
    std::size_t rooms = 0;
    std::size_t refused = 0;
    for (;;) {
        try {
            const std::unique_ptr<CBasicClass> object = reader.Next();
            if (object == nullptr) {
                break;
            }
            if (object->IsEqual(&expected)) {
                ++rooms;
            }
        } catch (const CJsonError&) {
            ++refused;
        }
    }
    const std::size_t peak = StatusBytes("VmHWM:");
    const std::size_t grown = peak > start ? peak - start : 0;
    std::cout << "JSON Lines of 300 MB and " << jsonTextLimit << " bytes: " << rooms
              << " rooms read, " << refused << " lines refused, the process at most "
              << (grown >> 20U) << " MiB above its start\n";
    return rooms == 2 && refused == 2 && grown < jsonTextLimit + jsonTextLimit / 4;
}

} // namespace

int main(int argc, char** argv)
try {
    const std::size_t mebibytes = argc > 1 ? std::stoul(std::next(argv, 1)[0]) : 1024;
    const std::size_t streamBytes = mebibytes << 20U;
    const CHouse house = test_objects::NumberedHouse(100, 1);
    const std::vector<std::uint8_t> bytes = ToCbor(house);
    const bool json = ReadsWithinTheBound<CJsonLinesReader>("JSON Lines", streamBytes,
                                                            ToJson(house) + "\n", house);
    const bool cbor = ReadsWithinTheBound<CCborSequenceReader>(
        "CBOR sequence", streamBytes, std::string(bytes.begin(), bytes.end()), house);
    if (!json || !cbor) {
        std::cout << "FAILED: a house wrong or missing, or the process grew by 64 MiB or more\n";
        return 1;
    }
    if (!PassesOverLongLinesWithinTheLimit()) {
        std::cout << "FAILED: a room missing, a line not refused, or the process grew past the "
                     "limit and a quarter\n";
        return 1;
    }
    return 0;
} catch (const std::exception& error) {
    std::cout << "FAILED: " << error.what() << '\n';
    return 1;
}
