#pragma once

// What the library's documents know of each class, in one place: the class's
// name in documents, what messages call it, its members (each a name in
// documents and the accessor that gives its value) and how an object is built
// from its members' values. The JSON form follows from these alone: its
// writer, its readers, nlohmann's hooks and the messages; the CBOR form likewise.
//
// A member's value is an integer, an object of a described class, or a set:
// an array of distinct objects of a described class, in their order.

#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

namespace house_format {

template <typename Class> struct Description;

// Every class a document can hold, each with its Description below.
template <typename... Classes> struct ClassList {
};
using DocumentClasses = ClassList<CDate, CRoom, CCashOffice, CHouse>;

// The format's name and version, which every document carries.
inline constexpr std::string_view formatName = "house-object";
inline constexpr uint64_t formatVersion = 1;

// The document around an object: its members, in the order ToJson writes
// them. It names the format and its version, then the object's class, then
// holds the object.
inline constexpr std::array<std::string_view, 4> envelope = {"format", "version", "class",
                                                             "object"};

// One member: its name in documents and the accessor that gives its value.
template <typename Class, typename Getter> struct Member {
    using Value = std::decay_t<std::invoke_result_t<Getter, const Class&>>;
    std::string_view name;
    Getter get;
};

template <typename Class, typename Getter>
constexpr Member<Class, Getter> MemberOf(std::string_view name, Getter get) noexcept
{
    return {name, get};
}

// A set member also says how many elements an object holds at the most.
template <typename Class, typename Getter> struct SetMember : Member<Class, Getter> {
    std::size_t (*most)();
};

template <typename Class, typename Getter>
constexpr SetMember<Class, Getter> SetOf(std::string_view name, Getter get,
                                         std::size_t (*most)()) noexcept
{
    return {{name, get}, most};
}

template <> struct Description<CDate> {
    static constexpr std::string_view name = "CDate";
    static constexpr std::string_view noun = "date";
    static constexpr auto members = std::make_tuple(
        MemberOf<CDate>("day", &CDate::GetDay), MemberOf<CDate>("month", &CDate::GetMonth),
        MemberOf<CDate>("year", &CDate::GetYear), MemberOf<CDate>("hour", &CDate::GetHour),
        MemberOf<CDate>("minute", &CDate::GetMinute), MemberOf<CDate>("second", &CDate::GetSecond));
    static CDate Build(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute,
                       uint32_t second)
    {
        return {day, month, year, hour, minute, second};
    }
};

template <> struct Description<CRoom> {
    static constexpr std::string_view name = "CRoom";
    static constexpr std::string_view noun = "room";
    static constexpr auto members =
        std::make_tuple(MemberOf<CRoom>("number", &CRoom::GetNumberOfRoom),
                        MemberOf<CRoom>("area", &CRoom::GetArea));
    static CRoom Build(int32_t number, int32_t area) { return {number, area}; }
};

template <> struct Description<CCashOffice> {
    static constexpr std::string_view name = "CCashOffice";
    static constexpr std::string_view noun = "cash office";
    static constexpr auto members =
        std::make_tuple(MemberOf<CCashOffice>("number", &CCashOffice::GetNumberOfRoom),
                        MemberOf<CCashOffice>("area", &CCashOffice::GetArea),
                        MemberOf<CCashOffice>("counter", &CCashOffice::GetNumberOfCounter));
    static CCashOffice Build(int32_t number, int32_t area, int32_t counter)
    {
        return {number, area, counter};
    }
};

template <> struct Description<CHouse> {
    static constexpr std::string_view name = "CHouse";
    static constexpr std::string_view noun = "house";
    static constexpr auto members =
        std::make_tuple(MemberOf<CHouse>("dateOfFoundation", &CHouse::GetDateOfFoundation),
                        SetOf<CHouse>("rooms", &CHouse::GetRooms, &CHouse::MaxRoomCount));
    // Empty where two rooms are equal, which the reader then names.
    static std::optional<CHouse> Build(const CDate& dateOfFoundation, CHouse::RoomList rooms)
    {
        return CHouse::FromRooms(dateOfFoundation, std::move(rooms));
    }
};

// The place in the list of the object's run-time class, or the list's
// length where it is none of them (a class derived from one of them). The
// classes' type information is first compared by its address, which within
// a program is most often the one object of each class, and only then as
// type_info's equality does, which compares the names' bytes for every class
// but the object's.
template <typename... Classes>
std::size_t PlaceOfClass(const CBasicClass& object, ClassList<Classes...> /*classes*/) noexcept
{
    const std::type_info& type = typeid(object);
    const std::array<const std::type_info*, sizeof...(Classes)> types = {&typeid(Classes)...};
    auto found = std::find(types.begin(), types.end(), &type);
    if (found == types.end()) {
        found = std::find_if(types.begin(), types.end(),
                             [&type](const std::type_info* each) { return *each == type; });
    }
    return static_cast<std::size_t>(std::distance(types.begin(), found));
}

template <typename Write, typename Otherwise>
decltype(auto) AsClassAt(std::size_t /*place*/, const CBasicClass& /*object*/,
                         const Write& /*write*/, const Otherwise& otherwise,
                         ClassList<> /*classes*/)
{
    return otherwise();
}

template <typename Write, typename Otherwise, typename Class, typename... Rest>
decltype(auto) AsClassAt(std::size_t place, const CBasicClass& object, const Write& write,
                         const Otherwise& otherwise, ClassList<Class, Rest...> /*classes*/)
{
    if (place == 0) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-static-cast-downcast): typeid said so
        return write(static_cast<const Class&>(object));
    }
    return AsClassAt(place - 1, object, write, otherwise, ClassList<Rest...>());
}

// Gives what `write` gives for the object as its own run-time class, where
// that is one of the list's, else what `otherwise` gives (both the same
// type), with no copy of what they give.
template <typename Write, typename Otherwise, typename... Classes>
decltype(auto) AsItsClass(const CBasicClass& object, const Write& write, const Otherwise& otherwise,
                          ClassList<Classes...> classes)
{
    return AsClassAt(PlaceOfClass(object, classes), object, write, otherwise, classes);
}

// Calls `write` with the object as its own run-time class, where that is one
// of the list's; false where it is none.
template <typename Write, typename... Classes>
bool AsItsClass(const CBasicClass& object, const Write& write, ClassList<Classes...> classes)
{
    return AsItsClass(
        object,
        [&write](const auto& exact) {
            write(exact);
            return true;
        },
        [] { return false; }, classes);
}

// An object read as one of several classes, owned through the common base.
template <typename... Classes>
std::unique_ptr<CBasicClass> OwnedObject(std::variant<Classes...>&& read)
{
    return std::visit(
        [](auto&& object) -> std::unique_ptr<CBasicClass> {
            using Class = std::decay_t<decltype(object)>;
            return std::make_unique<Class>(std::forward<decltype(object)>(object));
        },
        std::move(read));
}

// ---------------------------------------------------------------------------
// What follows from the descriptions, and the checks the compiler makes of
// them.

template <typename Class> constexpr std::size_t MemberCount() noexcept
{
    return std::tuple_size_v<std::decay_t<decltype(Description<Class>::members)>>;
}

// The members' names, by their place in the description.
template <typename Class>
constexpr std::array<std::string_view, MemberCount<Class>()> MemberNames() noexcept
{
    return std::apply(
        [](const auto&... member) {
            return std::array<std::string_view, sizeof...(member)>{member.name...};
        },
        Description<Class>::members);
}

// The value of the member `index` of an object: its accessor called as a
// constant, directly, which the compilers inline where, through the tuple
// and std::invoke, they may find what it calls too late to inline it.
template <typename Class, std::size_t index>
[[gnu::always_inline]] inline decltype(auto) ValueOf(const Class& object)
{
    constexpr auto get = std::get<index>(Description<Class>::members).get;
    return (object.*get)();
}

// The type of a member's value, by its place.
template <typename Class, std::size_t index>
using MemberValue =
    typename std::tuple_element_t<index,
                                  std::decay_t<decltype(Description<Class>::members)>>::Value;

template <typename Type, typename = void> struct IsDescribed : std::false_type {
};
template <typename Type>
struct IsDescribed<Type, std::void_t<decltype(Description<Type>::name)>> : std::true_type {
};

// A set is a container of described objects, which grows at its end.
template <typename Type, typename = void> struct IsSet : std::false_type {
};
template <typename Type>
struct IsSet<
    Type, std::void_t<typename Type::value_type, decltype(std::declval<Type&>().push_back(
                                                     std::declval<typename Type::value_type>()))>>
    : IsDescribed<typename Type::value_type> {
};

template <typename Class, std::size_t index> constexpr bool IsSetMember() noexcept
{
    return IsSet<MemberValue<Class, index>>::value;
}

// An object all of whose members are integers, which the JSON form reads and
// writes a quicker way.
template <typename Class> constexpr bool IsFlat() noexcept
{
    return std::apply(
        [](const auto&... member) {
            return (std::is_integral_v<typename std::decay_t<decltype(member)>::Value> && ...);
        },
        Description<Class>::members);
}

// An object whose members are integers, flat objects, or sets of flat
// objects, which the CBOR form reads a quicker way as its writer writes it.
template <typename Value> constexpr bool IsIntegerOrFlat()
{
    if constexpr (std::is_integral_v<Value>) {
        return true;
    } else if constexpr (IsSet<Value>::value) {
        return IsFlat<typename Value::value_type>();
    } else {
        return IsFlat<Value>();
    }
}

template <typename Class> constexpr bool IsShallow() noexcept
{
    return std::apply(
        [](const auto&... member) {
            return (IsIntegerOrFlat<typename std::decay_t<decltype(member)>::Value>() && ...);
        },
        Description<Class>::members);
}

// Whether a value of the type holds no set, however deep: an integer, or an
// object whose members hold none. The longest a writer makes of such a value
// is known when compiling.
template <typename Value> constexpr bool HoldsNoSet();

template <typename Class, std::size_t... indices>
constexpr bool MembersHoldNoSet(std::index_sequence<indices...> /*members*/)
{
    return (HoldsNoSet<MemberValue<Class, indices>>() && ...);
}

template <typename Value> constexpr bool HoldsNoSet()
{
    if constexpr (std::is_integral_v<Value>) {
        return true;
    } else if constexpr (IsSet<Value>::value) {
        return false;
    } else {
        return MembersHoldNoSet<Value>(std::make_index_sequence<MemberCount<Value>()>());
    }
}

// Build's result, which is the object or an optional one.
template <typename Class, std::size_t... indices>
constexpr bool BuildsFrom(std::index_sequence<indices...> /*members*/) noexcept
{
    using Result =
        std::invoke_result_t<decltype(&Description<Class>::Build), MemberValue<Class, indices>...>;
    return std::is_same_v<Result, Class> || std::is_same_v<Result, std::optional<Class>>;
}

template <std::size_t count>
constexpr bool AllDistinct(const std::array<std::string_view, count>& names) noexcept
{
    for (std::size_t first = 0; first < count; ++first) {
        for (std::size_t second = first + 1; second < count; ++second) {
            if (names.at(first) == names.at(second)) {
                return false;
            }
        }
    }
    return true;
}

template <typename Class> constexpr bool IsWellDescribed() noexcept
{
    static_assert(MemberCount<Class>() > 0 && MemberCount<Class>() <= 32,
                  "a class has 1 to 32 members, one bit each in the reader's mask of those seen");
    static_assert(AllDistinct(MemberNames<Class>()), "no two members of a class share a name");
    static_assert(BuildsFrom<Class>(std::make_index_sequence<MemberCount<Class>()>()),
                  "Build takes the members' values in their order and gives the object, or an "
                  "optional one");
    return true;
}

template <typename... Classes>
constexpr bool AreWellDescribed(ClassList<Classes...> /*list*/) noexcept
{
    static_assert((IsDescribed<Classes>::value && ...),
                  "every class of the list has a description");
    static_assert(AllDistinct(std::array<std::string_view, sizeof...(Classes)>{
                      Description<Classes>::name...}),
                  "no two classes share a name in documents");
    return (IsWellDescribed<Classes>() && ...);
}
static_assert(AreWellDescribed(DocumentClasses()));

} // namespace house_format
