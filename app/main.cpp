// Runs one fixed scenario over the object model and writes its 20-line
// transcript to standard output. Takes no input; exits with 1 only when
// standard output could not take the whole transcript.
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"

#include <iostream>

int main()
{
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
}
