#include "model/BasicClass.h"

#include <ostream>

// Defined out of line so that the protocol's virtual table lives in this one
// translation unit instead of in every file that includes the header.
CBasicClass::~CBasicClass() = default;

std::ostream& operator<<(std::ostream& out, const CBasicClass& object)
{
    return out << object.ToString();
}
