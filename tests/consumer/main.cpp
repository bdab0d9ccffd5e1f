// Uses the installed library as a program would: through CBasicClass
// pointers, the accessors, the standard containers, the clock conversions,
// FromString, JSON texts, CBOR, both in streams and files, {fmt} and, where the suite says so, the
// JSON hooks and the zones components. Prints what it gets and fails when any text or result
// differs from the expected one.
#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Cbor.h"
#include "model/CborFiles.h"
#include "model/Date.h"
#include "model/FileContents.h"
#include "model/Format.h"
#include "model/House.h"
#include "model/JsonFiles.h"
#include "model/JsonText.h"
#include "model/Room.h"

#include <fmt/format.h>

#if defined(HOUSE_CONSUMER_JSON)
#include "model/Json.h"
#endif
#if defined(HOUSE_CONSUMER_ZONES)
#include "model/TimeZone.h"
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The protocol, through base pointers.
void PrintProtocol(std::ostream& printed)
{
    auto house = std::make_unique<CHouse>(CDate(27, 12, 1978, 0, 0, 0));
    house->AddRoom(CCashOffice(10, 20, 1));

    std::vector<std::unique_ptr<CBasicClass>> objects;
    objects.push_back(std::make_unique<CDate>(3, 4, 2024, 9, 5, 7));
    objects.push_back(std::make_unique<CRoom>(10, 20));
    objects.push_back(std::make_unique<CCashOffice>(11, 21, 2));
    objects.push_back(std::move(house));

    for (const auto& object : objects) {
        printed << object->ClassName() << ": " << *object << '\n';
    }
    // Room given a cash office: accepted as a room. The reverse is refused.
    printed << objects[1]->Assign(objects[2].get()) << objects[2]->Assign(objects[1].get())
            << objects[3]->IsEqual(objects[3].get()) << objects[0]->IsValid() << '\n';
}

// Values read back, compared, ordered, hashed, converted and formatted.
void PrintValues(std::ostream& printed)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CCashOffice(11, 21, 2));
    house.AddRoom(CRoom(10, 20));
    for (const CRoom& room : house.GetRooms()) {
        printed << room.GetNumberOfRoom() << '/' << room.GetArea() << ' ';
    }
    printed << house.GetRoomCount() << ' ' << house.GetDateOfFoundation().GetYear() << '\n';

    std::unordered_set<CRoom> rooms(house.GetRooms().begin(), house.GetRooms().end());
    rooms.insert(CCashOffice(10, 20, 7)); // already there, as a room
    const std::set<CDate> dates = {CDate(1, 1, 2000, 0, 0, 0), CDate(27, 12, 1978, 0, 0, 0),
                                   CDate(31, 12, 1999, 23, 59, 59)};
    printed << rooms.size() << ' ' << dates.begin()->ToString() << ' '
            << (CRoom(1, 2) != CRoom(2, 1)) << '\n';

    const std::optional<CDate> read = CDate::FromString("03.04.2024 - 12:00:00");
    const std::optional<CDate::TimePoint> instant = read ? read->ToTimePoint() : std::nullopt;
    const bool roundTrip = instant && CDate::FromTimePoint(*instant) == *read;
    const bool clockReads = CDate::FromTimePoint(std::chrono::system_clock::now()).IsValid();
    printed << roundTrip << clockReads << CDate::FromString("3.4.2024 - 12:00:00").has_value()
            << '\n';

    printed << fmt::format("[{:>25}]\n", house.GetDateOfFoundation());
}

// Past the end of a 32-bit time_t in 2038, and in 2100, both ways (run under
// TZ=UTC). The program sets nothing for it, even in a 32-bit build.
void PrintFarInstants(std::ostream& printed)
{
    for (const int64_t seconds : {int64_t{2147483648}, int64_t{4102444800}}) {
        const CDate::TimePoint instant{std::chrono::seconds(seconds)};
        const CDate date = CDate::FromTimePoint(instant);
        printed << date.ToString() << ' ' << (date.ToTimePoint() == instant) << '\n';
    }
}

// Every name of JSON texts: writing, reading back as any class and as one,
// and the error.
void PrintJsonText(std::ostream& printed)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CRoom(10, 20));
    const std::string text = ToJson(house);
    const std::unique_ptr<CBasicClass> any = FromJson(ToJson(CCashOffice(11, 21, 2), 2));
    printed << text.size() << ' ' << (FromJsonAs<CHouse>(text) == house) << ' ' << any->ClassName()
            << ' ';
    try {
        (void)FromJsonAs<CRoom>(ToJson(CCashOffice(11, 21, 2)));
    } catch (const CJsonError& error) {
        printed << error.Where() << ' ' << error.Offset().value_or(0) << '\n';
    }
}

// Every name of CBOR: writing, reading back as any class and as one, and the
// error.
void PrintCbor(std::ostream& printed)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CRoom(10, 20));
    const std::vector<std::uint8_t> bytes = ToCbor(house);
    const std::unique_ptr<CBasicClass> any = FromCbor(ToCbor(CCashOffice(11, 21, 2)));
    printed << bytes.size() << ' ' << (FromCborAs<CHouse>(bytes) == house) << ' '
            << any->ClassName() << ' ';
    try {
        (void)FromCborAs<CRoom>(ToCbor(CCashOffice(11, 21, 2)));
    } catch (const CReadError& error) {
        printed << error.Pointer() << ' ' << error.Offset().value_or(0) << '\n';
    }
}

// Every name of both forms in streams and files: one document and many, a
// record refused in the middle of a stream, files saved and loaded, and
// files saved as they are written.
void PrintStreamsAndFiles(std::ostream& printed)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CRoom(10, 20));
    std::stringstream lines;
    WriteJsonLine(lines, house);
    lines << "{}\n";
    WriteJsonLine(lines, CRoom(10, 20));
    CJsonLinesReader lineReader(lines);
    printed << house.IsEqual(lineReader.Next().get()) << ' ';
    try {
        (void)lineReader.Next();
    } catch (const CReadError& error) {
        printed << lineReader.Line() << ' ' << lineReader.Offset() << ' ' << error.Pointer() << ' ';
    }
    printed << lineReader.Next()->ClassName() << ' ' << (lineReader.Next() == nullptr) << ' ';

    std::stringstream items;
    WriteCborItem(items, house);
    WriteCborItem(items, CRoom(10, 20));
    CCborSequenceReader itemReader(items);
    printed << house.IsEqual(itemReader.Next().get()) << ' ' << itemReader.Next()->ClassName()
            << ' ' << itemReader.Offset() << ' ' << (itemReader.Next() == nullptr) << '\n';

    std::stringstream json;
    WriteJson(json, house, 2);
    std::stringstream cbor;
    WriteCbor(cbor, house);
    printed << house.IsEqual(ReadJson(json).get()) << ' ' << house.IsEqual(ReadCbor(cbor).get())
            << ' ';

    // A folder of its own, as the consumer's builds may run at once.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("house-consumer-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    SaveJsonFile(folder / "house.json", house);
    SaveCborFile(folder / "house.cbor", house);
    printed << (LoadJsonFileAs<CHouse>(folder / "house.json") == house) << ' '
            << house.IsEqual(LoadJsonFile(folder / "house.json").get()) << ' '
            << (LoadCborFileAs<CHouse>(folder / "house.cbor") == house) << ' '
            << house.IsEqual(LoadCborFile(folder / "house.cbor").get()) << '\n';

    // Many documents saved as they are written, and a save abandoned.
    {
        house_files::CPendingFile jsonLines(folder / "houses.jsonl");
        house_files::CPendingFile cborItems(folder / "houses.cbors");
        for (int record = 0; record < 3; ++record) {
            WriteJsonLine(jsonLines, house);
            WriteCborItem(cborItems, house);
        }
        jsonLines.Commit();
        cborItems.Commit();
        house_files::CPendingFile abandoned(folder / "houses.jsonl");
        abandoned.Write(std::string_view("{}\n"));
        printed << abandoned.ReplacesWhole() << ' ';
        abandoned.Abandon();
    }
    std::ifstream jsonFile(folder / "houses.jsonl", std::ios::binary);
    std::ifstream cborFile(folder / "houses.cbors", std::ios::binary);
    CJsonLinesReader savedLines(jsonFile);
    CCborSequenceReader savedItems(cborFile);
    int records = 0;
    while (const std::unique_ptr<CBasicClass> line = savedLines.Next()) {
        const std::unique_ptr<CBasicClass> item = savedItems.Next();
        records += line->IsEqual(&house) && item && item->IsEqual(&house) ? 1 : 0;
    }
    printed << records << ' ' << (savedItems.Next() == nullptr) << '\n';
    std::filesystem::remove_all(folder);
}

#if defined(HOUSE_CONSUMER_JSON)
// A program's own nlohmann document holding a house.
void PrintJsonHooks(std::ostream& printed)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CRoom(10, 20));
    const nlohmann::json document = {{"home", house}};
    printed << (document.at("home").get<CHouse>() == house) << '\n';
}
#endif

#if defined(HOUSE_CONSUMER_ZONES)
// Both conversions in a zone loaded by name, whatever TZ says, and a name that
// loads none.
void PrintZones(std::ostream& printed)
{
    cctz::time_zone newYork;
    cctz::time_zone unknown;
    if (!cctz::load_time_zone("America/New_York", &newYork) ||
        cctz::load_time_zone("Nowhere/Nothing", &unknown)) {
        printed << "zones not loaded as expected\n";
        return;
    }
    const CDate local =
        FromTimePointIn(newYork, CDate::TimePoint(std::chrono::seconds(1712135107)));
    const std::optional<CDate::TimePoint> instant = ToTimePointIn(newYork, local);
    printed << local.ToString() << ' ' << (instant ? instant->time_since_epoch().count() : 0) << ' '
            << ToTimePointIn(newYork, CDate(10, 3, 2024, 2, 30, 0)).has_value() << '\n';
}
#endif

} // namespace

int main()
{
    std::ostringstream printed;
    PrintProtocol(printed);
    PrintValues(printed);
    PrintFarInstants(printed);
    PrintJsonText(printed);
    PrintCbor(printed);
    PrintStreamsAndFiles(printed);
#if defined(HOUSE_CONSUMER_JSON)
    PrintJsonHooks(printed);
#endif
#if defined(HOUSE_CONSUMER_ZONES)
    PrintZones(printed);
#endif

    const std::string expected =
        "CDate: 03.04.2024 - 09:05:07\n"
        "CRoom: Room no. 10 covers an area of 20 square feet.\n\n"
        "CCashOffice: Room no. 11 covers an area of 21 square feet.\n Counter no. 2.\n\n"
        "CHouse: The house was founded on 27.12.1978 - 00:00:00 and consists of 1 rooms: \n"
        "   Room no. 10 covers an area of 20 square feet.\n\n\n"
        "1011\n"
        "11/21 10/20 2 1978\n"
        "2 27.12.1978 - 00:00:00 1\n"
        "110\n"
        "[    27.12.1978 - 00:00:00]\n"
        "19.01.2038 - 03:14:08 1\n"
        "01.01.2100 - 00:00:00 1\n"
        "183 1 CCashOffice /class 45\n"
        "134 1 CCashOffice /class 7\n"
        "1 2 184  CRoom 1 1 CRoom 134 1\n"
        "1 1 1 1 1 1\n"
        "1 3 1\n"
#if defined(HOUSE_CONSUMER_JSON)
        "1\n"
#endif
#if defined(HOUSE_CONSUMER_ZONES)
        "03.04.2024 - 05:05:07 1712135107 0\n"
#endif
        ;

    std::cout << printed.str();
    if (printed.str() != expected) {
        std::cout << "MISMATCH: expected\n" << expected;
        return 1;
    }
    std::cout << "consumer output as expected\n";
    return 0;
}
