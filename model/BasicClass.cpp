#include "model/BasicClass.h"

// Defined out of line so that the protocol's virtual table lives in this one
// translation unit instead of in every file that includes the header.
CBasicClass::~CBasicClass() = default;
