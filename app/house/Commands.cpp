/*
 * Hands the request and session to the command it names and returns that command's status
 * unchanged.
 */
#include "app/house/Commands.h"

namespace house_tool {

Status Run(const Request& request, const Session& session)
{
    switch (request.command) {
    case Command::check:
        return Check(request, session);
    case Command::show:
        return Show(request, session);
    case Command::convert:
        return Convert(request, session);
    case Command::repair:
        return Repair(request, session);
    case Command::stats:
        return Stats(request, session);
    }
    // Reached only when the value matches no case above.
    return Status::failed;
}

} // namespace house_tool
