#include "model/BasicClass.h"

#include <locale>
#include <new>
#include <ostream>

// Defined out of line so that the protocol's virtual table lives in this one
// translation unit instead of in every file that includes the header.
CBasicClass::~CBasicClass() = default;

std::ostringstream CBasicClass::NewTextStream()
{
    std::ostringstream text;
    if (text.getloc() != std::locale::classic()) {
        text.imbue(std::locale::classic());
    }
    return text;
}

std::string CBasicClass::TextOf(const std::ostringstream& text)
{
    // A stream that cannot grow its buffer swallows the std::bad_alloc and
    // sets its bad bit (or, in some standard libraries, is only told that the
    // write failed).
    if (!text) {
        throw std::bad_alloc();
    }
    return text.str();
}

std::ostream& operator<<(std::ostream& out, const CBasicClass& object)
{
    return out << object.ToString();
}
