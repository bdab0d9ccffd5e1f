#pragma once

// Reads a document, version 1, from a source of its values, as the classes'
// descriptions say: the envelope (format, version, class), then the object of
// the class it names, member by member, refusing at the first value that the
// format has no place for. A source is a JSON text (JsonParser.h) or one of
// nlohmann's trees (model/Json.h); both give the same values in the same
// order, and so the same objects and the same refusals; CBOR bytes
// (CborSource.h) likewise.
//
// A source offers:
//   ValueKind Next()            what the next value is (where it begins, in a
//                               text, past white space)
//   std::size_t At()            where the next value begins (inATree for a tree)
//   void EnterObject()          into the object that is next
//   std::optional<Key> NextKey(bool first, std::string_view likely)
//                               the next member's key, or none at the object's
//                               end; `likely` is the key expected there, which
//                               a text compares first
//   KeyOrder(names)             the order in which the form's writer writes
//                               the keys of an object with these names, by
//                               their places among them (constexpr)
//   std::size_t EndAt()         where the object just left ended
//   void EnterArray(), bool NextElement(bool first)
//   NumberValue TakeNumber(), StringValue TakeString()
//   std::string Describe()      the next value, as a message names it
//   void Finish()               nothing may follow the document
//   Refuse(path, at, problem)   throws the form's error for the value at the
//                               path, at `at`
//   Mark(), Rewind(mark)        a place to come back to, where a set is read
//                               again to name an element that repeats another
//   offersFlatObjects           whether it also offers ReadFlat<Class>() and
//                               ReadFlatElements<Element>(elements, most), a
//                               quicker way to objects all of whose members
//                               are integers (a text does, a tree does not)
//   offersWrittenObjects        whether it also offers ReadWritten<Class>(),
//                               a quicker way to an object whose members are
//                               integers, flat objects and sets of them (see
//                               house_format::IsShallow), exactly as the
//                               form's writer writes it (bytes do, a text and
//                               a tree do not)
//   offersEnvelopeHead          whether it also offers
//                               ReadEnvelopeHead<Accepted...>(), a quicker way
//                               past the envelope's members before its object,
//                               where their bytes are exactly those the form's
//                               writer writes (a text and bytes do, a tree
//                               does not), and after the object,
//                               ReadEnvelopeTail(), the same way past the
//                               members after it and the envelope's end

#include "model/document/Descriptions.h"
#include "model/document/Refusals.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace house_json {

enum class ValueKind : uint8_t { Object, Array, String, Number, Other };

// A string of a text or a tree: its first bytes, decoded, and the length of
// the whole. The format's own strings are short, so that no reader needs more
// of any string than this; a message shows less.
inline constexpr std::size_t stringHeadSize = 64;

struct StringValue {
    std::string_view head;
    std::size_t size;

    [[nodiscard]] bool Is(std::string_view text) const noexcept
    {
        return size == text.size() && head == text;
    }
};

// A number: an integer of up to 64 bits, in one form for either sign, or the
// text of any other.
struct NumberValue {
    bool integer;
    bool negative;
    uint64_t magnitude;
    std::string_view text;

    [[nodiscard]] std::string Found() const
    {
        if (!integer) {
            return "the number " + Shortened(text);
        }
        return (negative ? "-" : "") + std::to_string(magnitude);
    }
};

struct Key {
    StringValue name;
    std::size_t at;
};

// What messages call an object of the class, and a set of them.
template <typename Class> std::string ObjectNoun()
{
    return "a " + std::string(house_format::Description<Class>::noun) + " object";
}

template <typename Element> std::string SetNoun()
{
    return "an array of " + std::string(house_format::Description<Element>::noun) + "s";
}

template <typename Integral> std::string IntegerNoun()
{
    return "an integer from " + std::to_string(std::numeric_limits<Integral>::min()) + " to " +
           std::to_string(std::numeric_limits<Integral>::max());
}

template <typename Source>
[[noreturn]] void RefuseValue(Source& source, const Path& path, std::string_view expected)
{
    const std::size_t at = source.At();
    source.Refuse(path, at, "expected " + std::string(expected) + ", found " + source.Describe());
}

template <typename Class, typename Source> Class ReadObject(Source& source, Path& path);

// An element of a set as its members' values, which compare as the
// element's equality does.
template <typename Element> auto KeyOf(const Element& element)
{
    return std::apply(
        [&element](const auto&... member) {
            return std::make_tuple(std::invoke(member.get, element)...);
        },
        house_format::Description<Element>::members);
}

// A member's value as it is read: an integer or an object, or a set's
// elements and the place in the source where they began, to read them again
// should two of them be equal.
template <typename Value, typename Source, typename = void> struct Slot {
    std::optional<Value> value;

    Value Take() { return std::move(*value); }
};

template <typename Value, typename Source>
struct Slot<Value, Source, std::enable_if_t<house_format::IsSet<Value>::value>> {
    Value value;
    std::optional<decltype(std::declval<const Source&>().Mark())> mark;

    Value Take() { return std::move(value); }
};

// Where each element of a set began, with its key, to name a repeat.
template <typename Element>
using Places = std::vector<std::pair<decltype(KeyOf(std::declval<const Element&>())), std::size_t>>;

// The number as a value of the type, where it is an integer the type holds.
template <typename Integral> std::optional<Integral> IntegerOf(const NumberValue& number) noexcept
{
    constexpr uint64_t largest = std::numeric_limits<Integral>::max();
    // The magnitude of the type's smallest value: 0, or one past the largest.
    constexpr uint64_t smallest = std::is_signed_v<Integral> ? largest + 1 : 0;
    if (!number.integer || number.magnitude > (number.negative ? smallest : largest)) {
        return std::nullopt;
    }
    return static_cast<Integral>(number.negative ? -static_cast<int64_t>(number.magnitude - 1) - 1
                                                 : static_cast<int64_t>(number.magnitude));
}

template <typename Integral, typename Source> Integral ReadInteger(Source& source, const Path& path)
{
    if (source.Next() == ValueKind::Number) {
        const std::size_t at = source.At();
        const NumberValue number = source.TakeNumber();
        if (const std::optional<Integral> value = IntegerOf<Integral>(number)) {
            return *value;
        }
        source.Refuse(path, at,
                      "expected " + IntegerNoun<Integral>() + ", found " + number.Found());
    }
    RefuseValue(source, path, IntegerNoun<Integral>());
}

// The elements of a set into `elements`, and into `places` where they began,
// where it is given.
template <typename Owner, typename Value, typename Source>
void ReadSet(Source& source, Path& path, Value& elements, std::size_t most,
             Places<typename Value::value_type>* places)
{
    using Element = typename Value::value_type;
    if (source.Next() != ValueKind::Array) {
        RefuseValue(source, path, SetNoun<Element>());
    }
    source.EnterArray();
    std::size_t index = 0;
    if constexpr (Source::offersFlatObjects && house_format::IsFlat<Element>()) {
        if (places == nullptr) {
            index = source.template ReadFlatElements<Element>(elements, most);
        }
    }
    for (; source.NextElement(index == 0); ++index) {
        const std::size_t at = source.At();
        if (index == most) {
            source.Refuse(path, at,
                          "a " + std::string(house_format::Description<Owner>::noun) +
                              " holds at most " + std::to_string(most) + " " +
                              std::string(house_format::Description<Element>::noun) + "s");
        }
        path.Push(index);
        auto element = ReadObject<Element>(source, path);
        path.Pop();
        if (places != nullptr) {
            places->emplace_back(KeyOf(element), at);
        }
        elements.push_back(std::move(element));
    }
}

// Reads the member at `index` of the class into its slot.
template <typename Class, std::size_t index, typename Source, typename Slots>
void ReadMember(Source& source, Path& path, Slots& slots)
{
    using Value = house_format::MemberValue<Class, index>;
    auto& slot = std::get<index>(slots);
    if constexpr (std::is_integral_v<Value>) {
        slot.value = ReadInteger<Value>(source, path);
    } else if constexpr (house_format::IsSet<Value>::value) {
        slot.mark = source.Mark();
        ReadSet<Class>(source, path, slot.value,
                       std::get<index>(house_format::Description<Class>::members).most(), nullptr);
    } else {
        slot.value = ReadObject<Value>(source, path);
    }
}

template <typename Class, typename Source, typename Slots, std::size_t... indices>
void ReadMemberAt(std::size_t index, Source& source, Path& path, Slots& slots,
                  std::index_sequence<indices...> /*members*/)
{
    (void)((index == indices && (ReadMember<Class, indices>(source, path, slots), true)) || ...);
}

// The first element of a set that repeats an earlier one, and that one.
template <typename Places>
std::optional<std::pair<std::size_t, std::size_t>> FirstRepeat(const Places& places)
{
    std::vector<std::pair<typename Places::value_type::first_type, std::size_t>> sorted;
    sorted.reserve(places.size());
    for (std::size_t index = 0; index < places.size(); ++index) {
        sorted.emplace_back(places.at(index).first, index);
    }
    std::sort(sorted.begin(), sorted.end());
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (std::size_t index = 1; index < sorted.size(); ++index) {
        if (sorted.at(index).first == sorted.at(index - 1).first &&
            (!first || sorted.at(index).second < first->first)) {
            first = {sorted.at(index).second, sorted.at(index - 1).second};
        }
    }
    return first;
}

// The object built from its members' values. Where the description cannot
// build it, the first element of a set that repeats an earlier one is named,
// as AddRoom would have refused it: the set is read again, from its mark,
// for where its elements began.
template <typename Class, typename Source, typename Slots, std::size_t... indices>
Class Build(Source& source, Slots& slots, Path& path, std::index_sequence<indices...> /*members*/)
{
    using Description = house_format::Description<Class>;
    auto built = Description::Build(std::get<indices>(slots).Take()...);
    if constexpr (std::is_same_v<decltype(built), Class>) {
        return built;
    } else {
        if (built) {
            return std::move(*built);
        }
        const auto nameRepeat = [&source, &path](const auto& slot, std::size_t member) {
            using Value = std::decay_t<decltype(slot.value)>;
            if constexpr (house_format::IsSet<Value>::value) {
                using Element = typename Value::value_type;
                Value again;
                Places<Element> places;
                const std::string_view name = house_format::MemberNames<Class>().at(member);
                source.Rewind(*slot.mark);
                path.Push(name);
                ReadSet<Class>(source, path, again, std::numeric_limits<std::size_t>::max(),
                               &places);
                if (const auto repeat = FirstRepeat(places)) {
                    const std::string noun(house_format::Description<Element>::noun);
                    path.Push(repeat->first);
                    source.Refuse(path, places.at(repeat->first).second,
                                  "the " + noun + " equals " + noun + " " +
                                      std::to_string(repeat->second) + ", and a " +
                                      std::string(Description::noun) + " holds no two equal " +
                                      noun + "s");
                }
                path.Pop();
            }
        };
        (nameRepeat(std::get<indices>(slots), indices), ...);
        source.Refuse(path, source.At(),
                      ObjectNoun<Class>() + " cannot be built from these members");
    }
}

// The names of a class's members, and of the envelope's, as types that hold
// them, so that what follows from them is known when compiling.
template <typename Class> struct MembersOf {
    static constexpr auto names = house_format::MemberNames<Class>();
};
struct EnvelopeMembers {
    static constexpr auto names = house_format::envelope;
};

// The members of an object read so far: a bit for each, by its place among
// the names, and the place of the last one read (the count of the names
// where none has been).
struct MembersRead {
    uint32_t seen;
    std::size_t last;
};

// The order of the members' names, for a source whose keys come in it.
template <std::size_t count>
constexpr std::array<std::size_t, count>
InTheirOrder(const std::array<std::string_view, count>& /*names*/) noexcept
{
    std::array<std::size_t, count> order{};
    for (std::size_t index = 0; index < count; ++index) {
        order.at(index) = index;
    }
    return order;
}

// For each member, by its place among the names, the one whose key most
// often follows its key in the source (the count of the names where none
// does), and last, the one whose key comes first: the order of the keys as
// the form's writer writes them, which the source gives.
template <typename Source, std::size_t count>
constexpr std::array<std::size_t, count + 1>
FollowingKeys(const std::array<std::string_view, count>& names)
{
    const std::array<std::size_t, count> order = Source::KeyOrder(names);
    std::array<std::size_t, count + 1> following{};
    following.at(count) = order.at(0);
    for (std::size_t position = 0; position < count; ++position) {
        following.at(order.at(position)) = position + 1 < count ? order.at(position + 1) : count;
    }
    return following;
}

// Reads the rest of the members of the object entered, of which `read` have
// been read (and `first`, none): each key is looked up among the names and
// its value read by `readMember(index, at)`, with the member's place among
// the names and where its key began; an unknown, repeated or missing key is
// the object's fault, which `noun()` names. The words are made only for a
// refusal: a document read costs none.
template <typename Names, typename Source, typename Noun, typename ReadMember>
void ReadMoreMembers(Source& source, Path& path, const Noun& noun, const ReadMember& readMember,
                     MembersRead read, bool first)
{
    constexpr auto& names = Names::names;
    constexpr std::size_t count = names.size();
    static_assert(count <= 32, "an object has a bit for each member in the mask of those seen");
    static constexpr std::array<std::size_t, count + 1> following = FollowingKeys<Source>(names);
    uint32_t seen = read.seen;
    std::size_t likely = following.at(read.last);
    for (;; first = false) {
        const std::optional<Key> key =
            source.NextKey(first, likely < count ? names.at(likely) : std::string_view());
        if (!key) {
            break;
        }
        // The keys come most often in the order the form's writer writes them.
        std::size_t index = likely < count && key->name.Is(names.at(likely)) ? likely : 0;
        while (index < count && !key->name.Is(names.at(index))) {
            ++index;
        }
        if (index == count) {
            source.Refuse(path, key->at,
                          noun() + " has no key " + Quoted(key->name.head, key->name.size));
        }
        const uint32_t bit = uint32_t{1} << index;
        if ((seen & bit) != 0) {
            source.Refuse(path, key->at,
                          "the key " + Quoted(key->name.head, key->name.size) + " is repeated");
        }
        seen |= bit;
        path.Push(names.at(index));
        readMember(index, key->at);
        path.Pop();
        likely = following.at(index);
    }
    for (std::size_t index = 0; index < count; ++index) {
        if ((seen & (uint32_t{1} << index)) == 0) {
            source.Refuse(path, source.EndAt(),
                          "the key " + Quoted(names.at(index)) + " is missing");
        }
    }
}

// Reads the object that is next, member by member, as ReadMoreMembers says.
template <typename Names, typename Source, typename Noun, typename ReadMember>
void ReadMembers(Source& source, Path& path, const Noun& noun, const ReadMember& readMember)
{
    if (source.Next() != ValueKind::Object) {
        RefuseValue(source, path, noun());
    }
    source.EnterObject();
    ReadMoreMembers<Names>(source, path, noun, readMember, MembersRead{0, Names::names.size()},
                           true);
}

template <typename Class, typename Source> Class ReadObject(Source& source, Path& path)
{
    if constexpr (Source::offersFlatObjects && house_format::IsFlat<Class>()) {
        if (std::optional<Class> object = source.template ReadFlat<Class>()) {
            return std::move(*object);
        }
    } else if constexpr (Source::offersWrittenObjects && house_format::IsShallow<Class>()) {
        if (std::optional<Class> object = source.template ReadWritten<Class>()) {
            return std::move(*object);
        }
    }
    constexpr std::size_t count = house_format::MemberCount<Class>();
    auto slots = std::apply(
        [](const auto&... member) {
            return std::tuple<Slot<typename std::decay_t<decltype(member)>::Value, Source>...>();
        },
        house_format::Description<Class>::members);
    ReadMembers<MembersOf<Class>>(source, path, &ObjectNoun<Class>,
                                  [&source, &path, &slots](std::size_t index, std::size_t /*at*/) {
                                      ReadMemberAt<Class>(index, source, path, slots,
                                                          std::make_index_sequence<count>());
                                  });
    return Build<Class>(source, slots, path, std::make_index_sequence<count>());
}

// ---------------------------------------------------------------------------
// The document: its envelope, then the object of one of the classes accepted.

template <typename... Accepted> std::string ClassNamesExpected()
{
    constexpr std::array<std::string_view, sizeof...(Accepted)> names = {
        house_format::Description<Accepted>::name...};
    if (names.size() == 1) {
        return "the class name " + Quoted(names.front());
    }
    std::string expected = "one of the class names ";
    for (std::size_t index = 0; index < names.size(); ++index) {
        expected += (index == 0                  ? ""
                     : index + 1 == names.size() ? " and "
                                                 : ", ") +
                    Quoted(names.at(index));
    }
    return expected;
}

template <typename Source, typename Result, typename... Accepted, std::size_t... indices>
void ReadObjectOf(std::size_t kind, Source& source, Path& path, std::optional<Result>& result,
                  std::index_sequence<indices...> /*classes*/)
{
    (void)((kind == indices &&
            (result.emplace(std::in_place_index<indices>, ReadObject<Accepted>(source, path)),
             true)) ||
           ...);
}

// The format's name, the envelope's first member.
template <typename Source> void ReadFormatName(Source& source, const Path& path)
{
    // The messages are made only for a refusal: a document read costs none.
    const auto expected = [] { return "the format's name " + Quoted(house_format::formatName); };
    if (source.Next() != ValueKind::String) {
        RefuseValue(source, path, expected());
    }
    const std::size_t at = source.At();
    const StringValue name = source.TakeString();
    if (!name.Is(house_format::formatName)) {
        source.Refuse(path, at,
                      "expected " + expected() + ", found the string " +
                          Quoted(name.head, name.size));
    }
}

// The format's version, which must be this reader's; a newer one is named
// beside it.
template <typename Source> void ReadVersion(Source& source, const Path& path)
{
    constexpr std::string_view expected = "the format's version, a whole number from 1";
    if (source.Next() != ValueKind::Number) {
        RefuseValue(source, path, expected);
    }
    const std::size_t at = source.At();
    const NumberValue version = source.TakeNumber();
    if (version.integer && !version.negative && version.magnitude == house_format::formatVersion) {
        return;
    }
    if (version.integer && !version.negative && version.magnitude > house_format::formatVersion) {
        source.Refuse(path, at,
                      "version " + version.Found() + " is newer than this reader's version " +
                          std::to_string(house_format::formatVersion));
    }
    source.Refuse(path, at, "expected " + std::string(expected) + ", found " + version.Found());
}

// The class's name, one of those accepted: gives its place among them.
template <typename... Accepted, typename Source>
std::size_t ReadClassName(Source& source, const Path& path)
{
    constexpr std::array<std::string_view, sizeof...(Accepted)> classNames = {
        house_format::Description<Accepted>::name...};
    if (source.Next() != ValueKind::String) {
        RefuseValue(source, path, ClassNamesExpected<Accepted...>());
    }
    const std::size_t at = source.At();
    const StringValue name = source.TakeString();
    const auto* const named =
        std::find_if(classNames.begin(), classNames.end(),
                     [&name](std::string_view candidate) { return name.Is(candidate); });
    if (named == classNames.end()) {
        source.Refuse(path, at,
                      "expected " + ClassNamesExpected<Accepted...>() + ", found the string " +
                          Quoted(name.head, name.size));
    }
    return static_cast<std::size_t>(named - classNames.begin());
}

// Reads past the value that is next, nested no deeper than the format's
// documents: false, having read part of it, where it nests deeper or holds a
// literal, which no object of the format holds.
template <typename Source> bool PassOver(Source& source)
{
    constexpr std::size_t formatDepth = 4;
    // Each container entered, an object or else an array.
    std::array<bool, formatDepth> objects{};
    std::size_t depth = 0;
    bool first = true;
    for (;;) {
        if (depth > 0) {
            const bool more = objects.at(depth - 1) ? source.NextKey(first, {}).has_value()
                                                    : source.NextElement(first);
            first = false;
            if (!more) {
                if (--depth == 0) {
                    return true;
                }
                continue;
            }
        }
        const ValueKind kind = source.Next();
        switch (kind) {
        case ValueKind::Object:
        case ValueKind::Array:
            if (depth == formatDepth) {
                return false;
            }
            objects.at(depth) = kind == ValueKind::Object;
            if (objects.at(depth++)) {
                source.EnterObject();
            } else {
                source.EnterArray();
            }
            first = true;
            continue;
        case ValueKind::String:
            (void)source.TakeString();
            break;
        case ValueKind::Number:
            (void)source.TakeNumber();
            break;
        case ValueKind::Other:
            return false;
        }
        if (depth == 0) {
            return true;
        }
    }
}

// The envelope's members before its object, where a source has read them
// the quick way: the class's place among those accepted, and a bit for each
// member read, by its place in house_format::envelope.
struct EnvelopeHead {
    std::size_t kind;
    uint32_t seen;
};

template <typename... Accepted, typename Source>
std::variant<Accepted...> ReadDocument(Source& source, Path& path)
{
    using Result = std::variant<Accepted...>;
    enum Member : std::size_t { format, version, className, object };
    std::optional<Result> read;
    std::optional<std::size_t> kind;
    // An object before any class is passed over, as deep as the format
    // nests, to tell an object that comes before its class from a document
    // that has none, which the missing key then refuses.
    std::optional<std::size_t> objectFirst;
    const auto refuseObjectFirst = [&source](std::size_t at) {
        Path objectPath;
        objectPath.Push(house_format::envelope.at(object));
        source.Refuse(objectPath, at, "the object comes before its class");
    };
    const auto readMember = [&](std::size_t index, std::size_t at) {
        switch (index) {
        case format:
            ReadFormatName(source, path);
            break;
        case version:
            ReadVersion(source, path);
            break;
        case className:
            if (objectFirst) {
                refuseObjectFirst(*objectFirst);
            }
            kind = ReadClassName<Accepted...>(source, path);
            break;
        default:
            // The object is read as its class, which must be known by then.
            if (kind) {
                ReadObjectOf<Source, Result, Accepted...>(*kind, source, path, read,
                                                          std::index_sequence_for<Accepted...>());
            } else if (PassOver(source)) {
                objectFirst = at;
            } else {
                refuseObjectFirst(at);
            }
            break;
        }
    };
    const auto noun = [] { return std::string("a house-object document"); };
    if constexpr (Source::offersEnvelopeHead) {
        if (const std::optional<EnvelopeHead> head =
                source.template ReadEnvelopeHead<Accepted...>()) {
            // The source is where the members read the long way would have
            // left it, just past the object's key: the object and the rest
            // are read as they would have been.
            kind = head->kind;
            path.Push(house_format::envelope.at(object));
            readMember(object, source.At());
            path.Pop();
            if (!source.ReadEnvelopeTail()) {
                ReadMoreMembers<EnvelopeMembers>(source, path, noun, readMember,
                                                 {head->seen | uint32_t{1} << object, object},
                                                 false);
            }
            source.Finish();
            return std::move(*read);
        }
    }
    ReadMembers<EnvelopeMembers>(source, path, noun, readMember);
    source.Finish();
    return std::move(*read);
}

} // namespace house_json
