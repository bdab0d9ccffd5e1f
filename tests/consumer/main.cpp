// Uses the installed library through CBasicClass pointers only, prints what
// it gets, and fails when any text or result differs from the expected one.
#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

int main()
{
    auto house = std::make_unique<CHouse>(CDate(27, 12, 1978, 0, 0, 0));
    house->AddRoom(CCashOffice(10, 20, 1));

    std::vector<std::unique_ptr<CBasicClass>> objects;
    objects.push_back(std::make_unique<CDate>(3, 4, 2024, 9, 5, 7));
    objects.push_back(std::make_unique<CRoom>(10, 20));
    objects.push_back(std::make_unique<CCashOffice>(11, 21, 2));
    objects.push_back(std::move(house));

    std::ostringstream printed;
    for (const auto& object : objects) {
        printed << object->ClassName() << ": " << *object << '\n';
    }
    // Room given a cash office: accepted as a room. The reverse is refused.
    printed << objects[1]->Assign(objects[2].get()) << objects[2]->Assign(objects[1].get())
            << objects[3]->IsEqual(objects[3].get()) << objects[0]->IsValid() << '\n';

    const std::string expected =
        "CDate: 03.04.2024 - 09:05:07\n"
        "CRoom: Room no. 10 covers an area of 20 square feet.\n\n"
        "CCashOffice: Room no. 11 covers an area of 21 square feet.\n Counter no. 2.\n\n"
        "CHouse: The house was founded on 27.12.1978 - 00:00:00 and consists of 1 rooms: \n"
        "   Room no. 10 covers an area of 20 square feet.\n\n\n"
        "1011\n";

    std::cout << printed.str();
    if (printed.str() != expected) {
        std::cout << "MISMATCH: expected\n" << expected;
        return 1;
    }
    std::cout << "consumer output as expected\n";
    return 0;
}
