/*
 * Settles the form a file is read in, and runs a command's reading over its files so that one
 * file's failure is told and remembered in the status while the rest go on.
 */
#include "app/house/Session.h"

namespace house_tool {

Form FormOf(const std::string& path, std::optional<Form> named)
{
    if (named) {
        return *named;
    }
    if (const std::optional<Form> form = FormOfExtension(path)) {
        return *form;
    }
    throw Failure(Printable(path) +
                  ": the form is not known from the name; give it with --from or --to "
                  "(json, cbor, jsonl or cborseq)");
}

Status ForEachFile(const Session& session, const std::vector<std::string>& files,
                   const std::function<void(const std::string& path)>& read)
{
    Status status = Status::accepted;
    for (const std::string& path : files) {
        try {
            read(path);
        } catch (const OutputFailure&) {
            // Caught ahead of the handler below, so that it is not put down to one file.
            throw;
        } catch (const Failure& failure) {
            session.messages.Failed(failure.what());
            status = Status::failed;
        }
    }
    return status;
}

} // namespace house_tool
