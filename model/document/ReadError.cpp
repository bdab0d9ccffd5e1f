#include "model/ReadError.h"

// Defined here, so that the error's type is the library's own wherever it is
// caught: in a program, in a shared library, or in both.
CReadError::~CReadError() = default;
