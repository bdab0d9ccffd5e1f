// A libFuzzer target for reading objects back: from JSON (FromJson,
// FromJsonAs, nlohmann's hooks and CJsonLinesReader, which must read each
// line as FromJson reads it alone) and from their texts (FromString). Any
// bytes must give either an object that writes back to a document the readers
// accept again, as the same object, or a refusal: CJsonError from the JSON
// readers, nothing from FromString. The JSON reader is the format's own, and
// nlohmann's json::parse checks it: a text it reads, json::parse reads to the
// same document, and one json::parse refuses, it refuses. Every refusal says
// where in a message of under 1 KiB. Another exception, a crash or undefined
// behaviour is a finding; so is a broken law, which is printed to standard
// error and aborts the run.
//
// Most inputs build an object, write it as JSON or as its text and edit that
// in a few places, so that the fuzzer starts deep inside the readers; the
// others are read as they are. The target keeps no copy of any format.
// ReplayMain.cpp runs the same function over the seed corpus under any
// compiler.
#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Json.h"
#include "model/JsonFiles.h"
#include "model/Room.h"

#include "FuzzInput.h"
#include "FuzzObjects.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

// The object's JSON or its text, edited in up to eight places: a character
// replaced, put in or taken out, or a piece of the text copied elsewhere
// (which repeats keys and rooms).
std::string EditedText(FuzzInput& input)
{
    const std::unique_ptr<CBasicClass> object = MakeObject(input);
    std::string text = input.Bool() ? ToJson(*object, input.InRange(-1, 4)) : object->ToString();
    using namespace std::string_view_literals;
    constexpr std::string_view characters = "{}[]\":,-+.0123456789eE \n\t\\/~ntrufalsCR\0"sv;
    for (int edits = input.InRange(0, 8); edits != 0; --edits) {
        const auto position = input.InRange<std::size_t>(0, text.size());
        const char character = input.Pick(characters);
        switch (input.InRange(0, 3)) {
        case 0:
            if (position < text.size()) {
                text[position] = character;
            }
            break;
        case 1:
            text.insert(position, 1, character);
            break;
        case 2:
            text.erase(position, 1);
            break;
        default: {
            const auto from = input.InRange<std::size_t>(0, text.size());
            const auto length = input.InRange<std::size_t>(0, 40);
            text.insert(position, text.substr(from, length));
            break;
        }
        }
    }
    return text;
}

// A refusal says where it came, in a message short enough for any log: of a
// text, at an offset within it; of a tree, nowhere in a text.
void CheckRefusal(const CJsonError& error, const std::string* text)
{
    const std::string_view message = error.what();
    Check(message.size() < 1024, "a refusal's message stays under 1 KiB");
    Check(message.find(error.Pointer()) != std::string_view::npos &&
              message.find(error.Where()) != std::string_view::npos,
          "a refusal's message says where");
    if (text == nullptr) {
        Check(!error.Offset() && error.Where() == error.Pointer(),
              "a tree's refusal points at its value");
    } else {
        Check(error.Offset() && *error.Offset() <= std::max(text->size(), jsonTextLimit),
              "a text's refusal gives its offset in the text");
    }
}

template <typename Class> bool IsOfClass(const CBasicClass& object)
{
    return typeid(object) == typeid(Class);
}

bool IsSameClass(const CBasicClass& one, const CBasicClass& other)
{
    return typeid(one) == typeid(other);
}

// Reads the text as a `Class`: the same object the class-blind reader gave,
// or a refusal where it gave none or another class, from the text and from a
// tree of it.
template <typename Class>
void CheckReadAs(const std::string& text, const CBasicClass* read, const nlohmann::json* tree)
{
    const bool isClass = read != nullptr && IsOfClass<Class>(*read);
    try {
        const auto object = FromJsonAs<Class>(text);
        Check(isClass && object.IsEqual(read), "FromJsonAs reads what FromJson reads");
    } catch (const CJsonError& error) {
        CheckRefusal(error, &text);
        Check(!isClass, "FromJsonAs refuses only what FromJson does not read as its class");
    }
    if (tree == nullptr) {
        return;
    }
    // A tree merges repeated keys and sorts them, so it may read a text that
    // the text readers refuse, but never refuses one they read.
    try {
        const auto object = tree->get<Class>();
        const auto again = FromJsonAs<Class>(ToJson(object));
        Check(again == object, "what a tree reads writes back to a document of itself");
        Check(!isClass || object.IsEqual(read), "a tree reads what the text gives");
    } catch (const CJsonError& error) {
        CheckRefusal(error, nullptr);
        Check(!isClass, "a tree reads every document the text readers read");
    }
}

void CheckJson(const std::string& text)
{
    std::unique_ptr<CBasicClass> read;
    try {
        read = FromJson(text);
    } catch (const CJsonError& error) {
        // Refused: the class readers must refuse it too.
        CheckRefusal(error, &text);
    }
    if (read) {
        const std::string written = ToJson(*read);
        const std::unique_ptr<CBasicClass> again = FromJson(written);
        const CBasicClass& original = *read;
        const CBasicClass& readAgain = *again;
        Check(typeid(readAgain) == typeid(original) && again->IsEqual(read.get()),
              "an object read writes back to a document of itself");
        Check(ToJson(*again) == written, "the same object gives the same bytes");
        Check(nlohmann::json::parse(text) == nlohmann::json::parse(written),
              "a document read is, as a tree, the document of what it gives");
    }
    const nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* const parsed = tree.is_discarded() ? nullptr : &tree;
    // The reader is the format's own; nlohmann's parser is its check.
    Check(parsed != nullptr || !read, "every text json::parse refuses, the reader refuses");
    CheckReadAs<CDate>(text, read.get(), parsed);
    CheckReadAs<CRoom>(text, read.get(), parsed);
    CheckReadAs<CCashOffice>(text, read.get(), parsed);
    CheckReadAs<CHouse>(text, read.get(), parsed);
}

// The text as JSON Lines: each line gives what FromJson makes of it alone,
// the same object or a refusal, and the reader ends after the last line.
void CheckLines(const std::string& text)
{
    std::istringstream stream(text);
    CJsonLinesReader reader(stream);
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t feed = text.find('\n', begin);
        const std::string line =
            text.substr(begin, feed == std::string::npos ? feed : feed - begin);
        begin = feed == std::string::npos ? text.size() : feed + 1;
        std::unique_ptr<CBasicClass> alone;
        try {
            alone = FromJson(line);
        } catch (const CJsonError&) {
            alone = nullptr;
        }
        try {
            const std::unique_ptr<CBasicClass> object = reader.Next();
            Check(alone && object && IsSameClass(*object, *alone) && object->IsEqual(alone.get()),
                  "a line reads as its text alone does");
        } catch (const CJsonError& error) {
            CheckRefusal(error, &text);
            Check(!alone, "a line is refused only where its text alone is");
        }
    }
    Check(reader.Next() == nullptr, "the reader ends after the last line");
}

template <typename Class> void CheckTextOf(const std::string& text)
{
    if (const std::optional<Class> object = Class::FromString(text)) {
        Check(object->ToString() == text, "FromString accepts only the text of its object");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    FuzzInput input(bytes, size);
    const bool asItIs = input.InRange(0, 7) == 0;
    const std::string text = asItIs ? input.Rest() : EditedText(input);
    CheckJson(text);
    CheckLines(text);
    CheckTextOf<CDate>(text);
    CheckTextOf<CRoom>(text);
    CheckTextOf<CCashOffice>(text);
    CheckTextOf<CHouse>(text);
    return 0;
}
