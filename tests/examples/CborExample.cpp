#include "model/CashOffice.h"
#include "model/Cbor.h" // ToCbor, FromCbor, FromCborAs; no library but this one
#include "model/House.h"

#include <cstdint>
#include <exception>
#include <iomanip>
#include <iostream>
#include <vector>

int main()
{
    try {
        CHouse house(CDate(27, 12, 1978, 0, 0, 0));
        house.AddRoom(CCashOffice(10, 20, 1)); // kept as a plain room: 10, 20
        house.AddRoom(CRoom(11, 21));

        // The JSON form's document in deterministic CBOR: the same object
        // always gives the same bytes.
        const std::vector<std::uint8_t> bytes = ToCbor(house);
        std::cout << bytes.size() << " bytes, a room's:";
        for (const std::uint8_t byte : ToCbor(CRoom(10, 20))) {
            std::cout << ' ' << std::hex << std::setw(2) << std::setfill('0') << int{byte};
        }
        std::cout << std::dec << "\nread back: " << (FromCborAs<CHouse>(bytes) == house) << ", "
                  << FromCbor(ToCbor(CCashOffice(12, 22, 3)))->ClassName() << '\n';

        // A refusal of either form is a CReadError, which says where.
        try {
            std::cout << FromCborAs<CRoom>(ToCbor(CCashOffice(12, 22, 3))).ToString();
        } catch (const CReadError& error) {
            std::cout << error.Pointer() << ", byte " << error.Offset().value_or(0) << " | "
                      << error.what() << '\n';
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
