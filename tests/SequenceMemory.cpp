// Reads a gibibyte of houses of 100 rooms (or as many MiB as its argument
// says) as JSON Lines, then as a CBOR sequence, from a stream that makes them
// as it is read, and fails unless the process stays within 64 MiB of what it
// held at the start: the readers keep a record at a time, however long the
// stream.
#include "model/CborFiles.h"
#include "model/JsonFiles.h"

#include "TestObjects.h"

#include <cstddef>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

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
    return 0;
} catch (const std::exception& error) {
    std::cout << "FAILED: " << error.what() << '\n';
    return 1;
}
