// Writes the documents that the checks in other languages read: valid/*.json
// and valid/*.cbor, as the writers write an object of each class that
// documents hold, and objects with values at the edges of their types (the
// JSON compact and indented), which the format's JSON Schema must take and
// Python's cbor2 read as the JSON's value, in its canonical encoding; and
// refused/*.json,
// each a valid document changed in one place so that the readers refuse it,
// in a way a schema can tell. Exits with 1 where a reader reads one of those.
//
// Usage: house_document_files FOLDER
#include "model/Cbor.h"
#include "model/JsonText.h"
#include "model/document/Descriptions.h"

#include "TestObjects.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// `text` with its one occurrence of `from` replaced by `to`.
std::string Edit(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    // The first test guards the second: were `at` npos, at + 1 would wrap to 0 and start a fresh
    // search. Searching on from at + 1 finds a second occurrence even where it overlaps the first.
    // Either way the edit throws, since a pattern that has gone stale or fits two places would no
    // longer make the one change its document is named for.
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        throw std::invalid_argument(R"(an edit of ")" + std::string(from) +
                                    R"(" that its document does not hold once)");
    }
    // `text` is the function's own copy, so the caller's document stays whole and can be edited
    // again for the next entry.
    return text.replace(at, from.size(), to);
}

// FOLDER/KIND/NAME.json
std::string FileOf(const std::string& folder, std::string_view kind, const std::string& name,
                   std::string_view extension = ".json")
{
    std::string file = folder;
    file.append("/").append(kind).append("/").append(name).append(extension);
    return file;
}

// Takes both writers' results, the text of ToJson and the bytes of ToCbor. Binary mode keeps a
// newline, or a CBOR byte of that value, from being translated on the way out.
template <typename Bytes> void Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    for (const auto byte : bytes) {
        file.put(static_cast<char>(byte));
    }
    // The flush brings a failure of buffered output to light here, where it can still be reported;
    // the destructor would swallow it. A file that did not open fails this test too.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

CHouse HouseOf(const CDate& founded, std::vector<CRoom> rooms)
{
    return *CHouse::FromRooms(founded, CHouse::RoomList(rooms.begin(), rooms.end()));
}

// An object of a described class built from its description alone: every
// integer 1, every object so built, every set of one element.
template <typename Class> Class SampleOf();

// Calls SampleOf for classes, which calls back here for each member, until integers end the
// recursion. A set's element must itself be a described class, as it goes straight to SampleOf.
template <typename Value> Value SampleValue()
{
    if constexpr (std::is_integral_v<Value>) {
        return 1;
    } else if constexpr (house_format::IsSet<Value>::value) {
        return Value{SampleOf<typename Value::value_type>()};
    } else {
        return SampleOf<Value>();
    }
}

template <typename Class> Class SampleOf()
{
    // std::apply spreads the tuple of member descriptions into a pack. Their types alone matter:
    // each one's nested Value picks the SampleValue to call, and decay_t first strips the const
    // reference, through which no nested name can be reached.
    auto built = std::apply(
        [](const auto&... member) {
            return house_format::Description<Class>::Build(
                SampleValue<typename std::decay_t<decltype(member)>::Value>()...);
        },
        house_format::Description<Class>::members);
    // Build may return the object itself or something that has to be dereferenced to get it. The
    // choice is made at compile time, so each class compiles just the branch that suits it.
    if constexpr (std::is_same_v<decltype(built), Class>) {
        return built;
    } else {
        return *built;
    }
}

// An object, named, and the indent its JSON is written with.
struct Written {
    std::string name;
    std::unique_ptr<CBasicClass> object;
    int indent;
};

// Copies the object as its static type, so pass the concrete class: through a base reference, the
// class would be deduced as the base.
template <typename Class> Written Named(std::string name, const Class& object, int indent = -1)
{
    return {std::move(name), std::make_unique<Class>(object), indent};
}

// The list argument carries no data and is there to deduce Classes. The fold pushes the samples in
// the list's order, and the prefix keeps their file names apart from those chosen by hand.
template <typename... Classes>
void AddSamples(std::vector<Written>& objects, house_format::ClassList<Classes...> /*classes*/)
{
    (objects.push_back(Named("sample-" + std::string(house_format::Description<Classes>::name),
                             SampleOf<Classes>())),
     ...);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: house_document_files FOLDER\n";
        return 2;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): the argument
    const std::string folder = argv[1];
    try {
        using test_objects::firstSigned;
        using test_objects::lastSigned;
        using test_objects::lastUnsigned;
        const CDate founded(27, 12, 1978, 0, 0, 0);
        // Names must differ within the list, since each becomes a file name and a repeated one
        // would overwrite the earlier document.
        std::vector<Written> valid;
        valid.push_back(Named("date", founded));
        // Fields need not form a calendar date to be a valid document: day 0 here, and month 13
        // and minute 60 in house-edges, are to be taken.
        valid.push_back(Named("date-zero", CDate(0, 0, 0, 0, 0, 0)));
        valid.push_back(Named("date-last", CDate(lastUnsigned, lastUnsigned, lastUnsigned,
                                                 lastUnsigned, lastUnsigned, lastUnsigned)));
        valid.push_back(Named("room", CRoom(10, 20)));
        valid.push_back(Named("room-edges", CRoom(firstSigned, lastSigned), 2));
        valid.push_back(Named("cash-office", CCashOffice(10, 20, 1)));
        valid.push_back(Named("cash-office-edges", CCashOffice(lastSigned, -1, firstSigned), 4));
        valid.push_back(Named("house-empty", CHouse(founded)));
        valid.push_back(Named("house", HouseOf(founded, {CRoom(10, 20), CRoom(11, 21)}), 2));
        // The last rooms straddle the places where a CBOR integer grows: up to 23 fits in the
        // first byte, 24 to 255 takes one more, 256 to 65535 two, and 65536 four. Negatives are
        // stored as -1 - n, so -24 becomes 23 and still fits, while -25 becomes 24 and does not.
        valid.push_back(
            Named("house-edges",
                  HouseOf(CDate(31, 13, lastUnsigned, 0, 60, 0),
                          {CRoom(firstSigned, 0), CRoom(0, firstSigned), CRoom(lastSigned, 0),
                           CRoom(23, 24), CRoom(-24, -25), CRoom(255, 256), CRoom(65535, 65536)})));
        AddSamples(valid, house_format::DocumentClasses());
        // The edits below match these texts character by character, so they depend on the compact
        // form, without spaces, and on the order of the members.
        const std::string room = ToJson(CRoom(10, 20));
        const std::string house = ToJson(HouseOf(founded, {CRoom(10, 20), CRoom(11, 21)}));
        const std::string date = ToJson(founded);
        // Built before the folder is touched, so an edit that throws leaves the files of an
        // earlier run in place. The range entries lie one step outside: 2147483648 is 2^31, and
        // 4294967296 is 2^32.
        const std::vector<std::pair<std::string, std::string>> refused = {
            {"missing-member", Edit(room, R"(,"area":20)", "")},
            {"missing-rooms", Edit(house,
                                   R"(,"rooms":[{"number":10,"area":20},)"
                                   R"({"number":11,"area":21}])",
                                   "")},
            {"missing-version", Edit(room, R"("version":1,)", "")},
            {"unknown-member", Edit(room, R"("area":20)", R"("area":20,"floor":3)")},
            {"unknown-envelope-key", Edit(room, R"("version":1)", R"("version":1,"comment":"")")},
            {"member-as-text", Edit(room, R"("area":20)", R"("area":"20")")},
            {"member-as-truth", Edit(room, R"("area":20)", R"("area":true)")},
            {"member-as-null", Edit(room, R"("area":20)", R"("area":null)")},
            {"member-as-array", Edit(date, R"("day":27)", R"("day":[27])")},
            {"date-as-number", Edit(house,
                                    R"("dateOfFoundation":{"day":27,"month":12,)"
                                    R"("year":1978,"hour":0,"minute":0,"second":0})",
                                    R"("dateOfFoundation":0)")},
            {"rooms-as-object", Edit(house, R"([{"number":10,"area":20},{"number":11,"area":21}])",
                                     R"({"number":10,"area":20})")},
            {"room-as-array", Edit(house, R"({"number":11,"area":21})", "[11,21]")},
            {"unknown-class", Edit(room, "CRoom", "CKitchen")},
            {"room-as-cash-office", Edit(room, "CRoom", "CCashOffice")},
            {"cash-office-as-room", Edit(ToJson(CCashOffice(10, 20, 1)), "CCashOffice", "CRoom")},
            {"past-signed", Edit(room, R"("area":20)", R"("area":2147483648)")},
            {"below-signed", Edit(room, R"("area":20)", R"("area":-2147483649)")},
            {"negative-unsigned", Edit(date, R"("day":27)", R"("day":-1)")},
            {"past-unsigned", Edit(date, R"("second":0)", R"("second":4294967296)")},
            {"other-format", Edit(room, "house-object", "house")},
            {"newer-version", Edit(room, R"("version":1)", R"("version":2)")},
            {"version-zero", Edit(room, R"("version":1)", R"("version":0)")},
            {"two-equal-rooms",
             Edit(house, R"({"number":11,"area":21})", R"({"number":10,"area":20})")},
            {"not-a-document", "[1,2]"},
        };
        // Clears out documents of earlier runs, which the checks would otherwise still pick up.
        // Everything in the folder goes, so it must be one kept for this output.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "/valid");
        std::filesystem::create_directories(folder + "/refused");
        // Both forms come from the same object and share a name, so that house.cbor can be
        // compared with house.json.
        for (const Written& written : valid) {
            Write(FileOf(folder, "valid", written.name), ToJson(*written.object, written.indent));
            Write(FileOf(folder, "valid", written.name, ".cbor"), ToCbor(*written.object));
        }
        for (const auto& [name, text] : refused) {
            bool read = true;
            try {
                (void)FromJson(text);
            } catch (const CJsonError&) {
                // Just a CJsonError counts as a refusal; another exception passes to the outer
                // handler and ends the run with 1.
                read = false;
            }
            if (read) {
                std::cerr << "the readers read refused/" << name << ".json\n";
                return 1;
            }
            // Written after the check, so a text that was read does not land among the refused
            // ones.
            Write(FileOf(folder, "refused", name), text);
        }
        std::cout << valid.size() << " valid documents, " << refused.size()
                  << " refused, written to " << folder << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
