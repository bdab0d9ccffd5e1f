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
// A failure is printed on the standard error, and the status is 1.
#include "TestObjects.h"
#include "model/CborFiles.h"
#include "model/JsonFiles.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv, std::next(argv, argc));
    if (arguments.size() < 4 || (arguments[1] != "json" && arguments[1] != "cbor")) {
        std::cerr << "usage: house_save_file json|cbor PATH ROOMS [forever]\n";
        return 2;
    }
    const bool json = arguments[1] == "json";
    const std::filesystem::path path(arguments[2]);
    const auto rooms =
        static_cast<std::size_t>(std::strtoul(std::string(arguments[3]).c_str(), nullptr, 10));
    const bool forever = arguments.size() > 4 && arguments[4] == "forever";
    try {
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
