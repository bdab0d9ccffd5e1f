// The floor of `house convert` from JSON Lines to a CBOR sequence: the
// library's own reading and writing of the same records, with nothing of the
// command around them. Reads the JSON Lines file IN with CJsonLinesReader,
// writes each object with WriteCborItem, and saves the result at OUT as a
// save does. Run as: house-bench-convert-floor IN OUT
#include "model/CborFiles.h"
#include "model/FileContents.h"
#include "model/JsonFiles.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc); // NOLINT: main's own arguments
    if (arguments.size() != 3) {
        std::cerr << "usage: house-bench-convert-floor IN OUT\n";
        return 2;
    }
    try {
        std::ifstream in(arguments[1], std::ios::binary);
        CJsonLinesReader reader(in);
        std::ostringstream out;
        while (const auto object = reader.Next()) {
            WriteCborItem(out, *object);
        }
        house_files::ReplaceContents(arguments[2], out.str());
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
