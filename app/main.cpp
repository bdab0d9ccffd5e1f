// Runs one fixed scenario over the object model and writes its 20-line
// transcript to standard output. Takes no input. Exits with 0 when the whole
// transcript was written, and with 1 when standard output could not take it or
// memory ran out; it writes nothing to standard error either way.
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"

#include <iostream>
#include <new>

int main()
{
    try {
        const CDate dateOfFoundation(27, 12, 1978, 0, 0, 0);
        const CCashOffice firstCashOffice(10, 20, 1);
        const CCashOffice secondCashOffice(11, 21, 2);
        CHouse firstHouse(dateOfFoundation);
        CHouse secondHouse; // founded now, from the local clock

        // Both rooms are new to the house, so neither call is refused.
        firstHouse.AddRoom(firstCashOffice);
        firstHouse.AddRoom(secondCashOffice);

        std::cout << firstHouse.ToString();
        std::cout << secondHouse.ToString();

        secondHouse = firstHouse;
        std::cout << secondHouse.ToString();
        std::cout << secondHouse.DebugInfo();

        std::cout << (firstHouse == secondHouse) << std::endl;

        // A full disk or a closed stream sets the stream's failure bits by the
        // flush above; report it so that a lost transcript does not look like
        // success.
        return std::cout.good() ? 0 : 1;
    } catch (const std::bad_alloc&) {
        // The library gives up nothing silently: a text it could not build was
        // never written, so the transcript is incomplete.
        return 1;
    }
}
