#pragma once

// The commands, each in a source of its own.

#include "app/house/Request.h"
#include "app/house/Session.h"
#include "app/house/Status.h"

namespace house_tool {

// Reads every object and reports each refusal, then how many were read.
[[nodiscard]] Status Check(const Request& request, const Session& session);

// Prints every object, in order.
[[nodiscard]] Status Show(const Request& request, const Session& session);

// Writes every object of IN to OUT, in OUT's form.
[[nodiscard]] Status Convert(const Request& request, const Session& session);

// Keeps the whole good records of a sequence, dropping the rest.
[[nodiscard]] Status Repair(const Request& request, const Session& session);

// Counts the objects of each class, and the houses' rooms and dates.
[[nodiscard]] Status Stats(const Request& request, const Session& session);

// The command the request names.
[[nodiscard]] Status Run(const Request& request, const Session& session);

} // namespace house_tool
