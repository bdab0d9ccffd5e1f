// Saves a house to a file, as a program would, for the tests that cut a save
// short or watch its calls: with libhouse_system_call_faults.so preloaded
// (a full disk, interrupted and short writes, a failing close, no extended
// attributes, the calls recorded in order, the save held at a step while
// another runs) or by killing the program.
//   house_save_file json|cbor PATH ROOMS           saves NumberedHouse(ROOMS, 1)
//   house_save_file json|cbor PATH ROOMS forever   saves versions 1 and 2 in turn
//                                                  until killed or its standard
//                                                  input ends, printing "saved"
//                                                  after each save and making
//                                                  the next when a line comes
//   house_save_file json|cbor PATH ROOMS stream MIB streams NumberedHouse(ROOMS, 1)
//                                                  as JSON Lines or a CBOR
//                                                  sequence through a pending
//                                                  file until MIB MiB are
//                                                  written, commits it and
//                                                  prints "grew BYTES": how far
//                                                  the process's peak rose
//                                                  above its size before
// A failure is printed on the standard error, and the status is 1.
#include "TestObjects.h"
#include "model/CborFiles.h"
#include "model/JsonFiles.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A line of /proc/self/status, in bytes.
std::size_t StatusBytes(std::string_view name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name, 0) == 0) {
            return std::stoul(line.substr(name.size() + 1)) * 1024;
        }
    }
    return 0;
}

// Streams the house to the file until `bytes` are written, and commits it.
void Stream(bool json, const std::filesystem::path& path, const CHouse& house, std::size_t bytes)
{
    const std::size_t record = json ? ToJson(house).size() + 1 : ToCbor(house).size();
    const std::size_t start = StatusBytes("VmRSS:");
    house_files::CPendingFile file(path);
    for (std::size_t written = 0; written < bytes; written += record) {
        if (json) {
            WriteJsonLine(file, house);
        } else {
            WriteCborItem(file, house);
        }
    }
    file.Commit();
    const std::size_t peak = StatusBytes("VmHWM:");
    std::cout << "grew " << (peak > start ? peak - start : 0) << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv, std::next(argv, argc));
    if (arguments.size() < 4 || (arguments[1] != "json" && arguments[1] != "cbor")) {
        std::cerr << "usage: house_save_file json|cbor PATH ROOMS [forever | stream MIB]\n";
        return 2;
    }
    const bool json = arguments[1] == "json";
    const std::filesystem::path path(arguments[2]);
    const auto rooms =
        static_cast<std::size_t>(std::strtoul(std::string(arguments[3]).c_str(), nullptr, 10));
    const bool forever = arguments.size() > 4 && arguments[4] == "forever";
    try {
        if (arguments.size() > 5 && arguments[4] == "stream") {
            const auto mebibytes = std::strtoul(std::string(arguments[5]).c_str(), nullptr, 10);
            Stream(json, path, test_objects::NumberedHouse(rooms, 1), mebibytes << 20U);
            return 0;
        }
        const std::array<CHouse, 2> houses = {test_objects::NumberedHouse(rooms, 1),
                                              test_objects::NumberedHouse(rooms, 2)};
        for (std::size_t save = 0;; ++save) {
            const CHouse& house = houses.at(save % 2);
            if (json) {
                SaveJsonFile(path, house);
            } else {
                SaveCborFile(path, house);
            }
            if (!forever) {
                return 0;
            }
            // A test that kills the program times the kill from this report,
            // not from the program's start, which a loaded machine delays.
            std::cout << "saved" << std::endl;
            std::string line;
            if (!std::getline(std::cin, line)) {
                return 0;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
