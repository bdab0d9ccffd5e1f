#include "model/CborFiles.h" // WriteCborItem, CCborSequenceReader
#include "model/House.h"
#include "model/JsonFiles.h" // WriteJsonLine, CJsonLinesReader

#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>

int main()
{
    try {
        // Any stream will do: a file, a pipe, a socket's. A reader holds one
        // record at a time, however long the stream.
        std::stringstream lines;
        for (int32_t number = 1; number <= 3; ++number) {
            CHouse house(CDate(1, 1, 2000, 0, 0, 0));
            house.AddRoom(CRoom(number, 10 * number));
            WriteJsonLine(lines, house);
            if (number == 1) {
                lines << "{\"format\":\"house-object\",\"version\":2}\n"; // a bad record
            }
        }

        // A bad record throws and is passed over: the next call reads on.
        CJsonLinesReader reader(lines);
        for (;;) {
            try {
                const std::unique_ptr<CBasicClass> object = reader.Next();
                if (!object) {
                    break;
                }
                std::cout << "line " << reader.Line() << ": " << object->ClassName() << " with "
                          << dynamic_cast<const CHouse&>(*object).GetRoomCount() << " room\n";
            } catch (const CJsonError& error) {
                std::cout << "line " << reader.Line() << " passed over: " << error.what() << '\n';
            }
        }

        // A CBOR sequence: the documents one after another.
        std::stringstream items;
        WriteCborItem(items, CRoom(10, 20));
        WriteCborItem(items, CDate(27, 12, 1978, 0, 0, 0));
        CCborSequenceReader sequence(items);
        while (const std::unique_ptr<CBasicClass> object = sequence.Next()) {
            std::cout << "byte " << sequence.Offset() << ": " << object->ClassName() << '\n';
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
