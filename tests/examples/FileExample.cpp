#include "model/CborFiles.h" // SaveCborFile, LoadCborFile, LoadCborFileAs
#include "model/House.h"
#include "model/JsonFiles.h" // SaveJsonFile, LoadJsonFile, LoadJsonFileAs

#include <exception>
#include <filesystem>
#include <iostream>

int main()
{
    try {
        CHouse house(CDate(27, 12, 1978, 0, 0, 0));
        house.AddRoom(CRoom(10, 20));
        house.AddRoom(CRoom(11, 21));

        // Each save replaces the file whole: were the program killed or the
        // disk full halfway, the file would hold the old house, not half of
        // the new one.
        SaveJsonFile("house.json", house, 2);
        house.AddRoom(CRoom(12, 22));
        SaveJsonFile("house.json", house, 2);
        SaveCborFile("house.cbor", house);
        std::cout << std::filesystem::file_size("house.json") << " and "
                  << std::filesystem::file_size("house.cbor") << " bytes\n";

        const auto loaded = LoadJsonFileAs<CHouse>("house.json");
        std::cout << loaded.GetRoomCount() << " rooms, the same house: "
                  << (loaded == house && LoadCborFileAs<CHouse>("house.cbor") == house) << '\n';

        // The file system's failures name the path; a document the format
        // refuses throws CJsonError or CCborError, as the readers in memory.
        try {
            (void)LoadJsonFile("missing.json");
        } catch (const std::filesystem::filesystem_error& error) {
            std::cout << error.path1().string() << ": " << error.code().message() << '\n';
        }
        try {
            (void)LoadJsonFileAs<CRoom>("house.json");
        } catch (const CJsonError& error) {
            std::cout << error.what() << '\n';
        }
        std::filesystem::remove("house.json");
        std::filesystem::remove("house.cbor");
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
