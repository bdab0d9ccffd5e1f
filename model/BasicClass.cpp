#include "model/BasicClass.h"

#include <locale>
#include <ostream>

// Defined out of line so that the protocol's virtual table lives in this one
// translation unit instead of in every file that includes the header.
CBasicClass::~CBasicClass() = default;

std::ostringstream CBasicClass::NewTextStream()
{
    std::ostringstream text;
    // Imbuing costs more than the comparison, and programs rarely change the
    // global locale.
    if (text.getloc() != std::locale::classic()) {
        text.imbue(std::locale::classic());
    }
    return text;
}

std::ostream& operator<<(std::ostream& out, const CBasicClass& object)
{
    return out << object.ToString();
}
