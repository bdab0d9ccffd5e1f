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
    throw Failure(path + ": the form is not known from the name; give it with --from or --to "
                         "(json, cbor, jsonl or cborseq)");
}

} // namespace house_tool
