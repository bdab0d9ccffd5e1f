#include "app/house/Commands.h"

#include "model/Date.h"
#include "model/JsonText.h"

#include <functional>
#include <string>

namespace house_tool {

namespace {

// A text as show prints it: each ends with a line feed.
std::string Rendered(const CBasicClass& object, Rendering rendering)
{
    switch (rendering) {
    case Rendering::debug:
        return object.DebugInfo();
    case Rendering::json:
        return ToJson(object, 2) + '\n';
    case Rendering::text:
        break;
    }
    // A date's text is the one without a line feed of its own.
    return dynamic_cast<const CDate*>(&object) != nullptr ? object.ToString() + '\n'
                                                          : object.ToString();
}

} // namespace

Status Show(const Request& request, const Session& session)
{
    Status status = Status::accepted;
    const Status read = ForEachFile(session, request.files, [&](const std::string& path) {
        ReadRecords<std::string>(
            session, path, FormOf(path, request.from), std::nullopt,
            [&request](const CBasicClass& object, std::string_view /*bytes*/) {
                return Rendered(object, request.rendering);
            },
            [&](Outcome<std::string>& outcome) {
                if (outcome.refusal) {
                    session.messages.Line(Described(path, *outcome.refusal));
                    status = Status::refused;
                } else {
                    session.output.Write(outcome.digest);
                }
                return true;
            });
    });
    return Worse(read, status);
}

} // namespace house_tool
