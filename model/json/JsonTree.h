#pragma once

// nlohmann's trees as documents: a tree built from an object's description,
// and a tree as a source of a document's values for the document reader
// (DocumentReader.h), which gives the same objects and the same refusals as
// from the tree's text. Included by model/Json.h; not meant to be used on its
// own.

#include "model/document/Descriptions.h"
#include "model/document/DocumentReader.h"
#include "model/document/Refusals.h"
#include "model/json/JsonRefusal.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

namespace house_json {

template <typename Json, typename Class> Json TreeOf(const Class& object);

template <typename Json, typename Value> Json TreeValue(const Value& value)
{
    if constexpr (std::is_integral_v<Value>) {
        return value;
    } else if constexpr (house_format::IsSet<Value>::value) {
        Json array = Json::array();
        for (const auto& element : value) {
            array.push_back(TreeOf<Json>(element));
        }
        return array;
    } else {
        return TreeOf<Json>(value);
    }
}

// The members of an object, as a tree whose keys an ordered tree keeps in
// the description's order.
template <typename Json, typename Class> Json TreeOf(const Class& object)
{
    Json tree = Json::object();
    std::apply(
        [&tree, &object](const auto&... member) {
            ((tree[std::string(member.name)] = TreeValue<Json>(std::invoke(member.get, object))),
             ...);
        },
        house_format::Description<Class>::members);
    return tree;
}

template <typename Json, typename Class> Json DocumentTree(const Class& object)
{
    using house_format::envelope;
    Json tree = Json::object();
    tree[std::string(envelope.at(0))] = house_format::formatName;
    tree[std::string(envelope.at(1))] = house_format::formatVersion;
    tree[std::string(envelope.at(2))] = house_format::Description<Class>::name;
    tree[std::string(envelope.at(3))] = TreeOf<Json>(object);
    return tree;
}

// A tree's values in the order a text of it would give them: the document's
// envelope first, in the order ToJson writes it, then any other keys; every
// other object's keys in the tree's own order (which nlohmann's json sorts).
// A tree can hold what no text does, such as a string that is no UTF-8 or a
// floating-point number: the reader refuses those as any value the format
// has no place for. The reader refuses a value nested deeper than the format
// before the walk goes into it, so that a few frames are room enough.
template <typename Json> class TreeSource {
    struct Frame {
        const Json* node = nullptr;
        typename Json::const_iterator item;
        std::size_t index = 0;
        std::size_t envelopeNext = 0;
    };

public:
    explicit TreeSource(const Json& document) noexcept : m_value(&document) {}

    [[nodiscard]] ValueKind Next() const noexcept
    {
        switch (m_value->type()) {
        case nlohmann::json::value_t::object:
            return ValueKind::Object;
        case nlohmann::json::value_t::array:
            return ValueKind::Array;
        case nlohmann::json::value_t::string:
            return ValueKind::String;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return ValueKind::Number;
        default:
            return ValueKind::Other;
        }
    }

    [[nodiscard]] std::size_t At() const noexcept { return inATree; }

    [[noreturn]] static void Refuse(const Path& path, std::size_t /*at*/, std::string_view problem)
    {
        throw Refusal::OfValue(path.Pointer(), problem);
    }
    [[nodiscard]] std::size_t EndAt() const noexcept { return inATree; }
    static constexpr bool offersFlatObjects = false;
    static constexpr bool offersEnvelopeHead = false;
    static constexpr bool offersWrittenObjects = false;
    // A tree gives the envelope's keys in the order of its names, as ToJson
    // writes them (and any other object's in its own): the order serves only
    // to find a key among the names sooner.
    template <std::size_t count>
    static constexpr std::array<std::size_t, count>
    KeyOrder(const std::array<std::string_view, count>& names) noexcept
    {
        return InTheirOrder(names);
    }

    // Where the walk is, to come back to.
    struct State {
        const Json* value;
        std::array<Frame, 8> frames;
        std::size_t depth;
    };
    [[nodiscard]] State Mark() const { return {m_value, m_frames, m_nDepth}; }
    void Rewind(const State& state)
    {
        m_value = state.value;
        m_frames = state.frames;
        m_nDepth = state.depth;
    }

    void EnterObject() { Enter(); }
    void EnterArray() { Enter(); }

    std::optional<Key> NextKey(bool /*first*/, std::string_view /*likely*/)
    {
        Frame& frame = m_frames.at(m_nDepth - 1);
        const Json& object = *frame.node;
        using house_format::envelope;
        // The document's envelope, in its order, before every other key.
        const bool isDocument = m_nDepth == 1;
        for (; isDocument && frame.envelopeNext < envelope.size(); ++frame.envelopeNext) {
            if (const auto found = object.find(std::string(envelope.at(frame.envelopeNext)));
                found != object.end()) {
                ++frame.envelopeNext;
                return Member(found.key(), found.value());
            }
        }
        for (; frame.item != object.end(); ++frame.item) {
            const std::string& key = frame.item.key();
            if (!isDocument || std::find(envelope.begin(), envelope.end(), key) == envelope.end()) {
                const Json& value = frame.item.value();
                ++frame.item;
                return Member(key, value);
            }
        }
        Leave();
        return std::nullopt;
    }

    bool NextElement(bool /*first*/)
    {
        Frame& frame = m_frames.at(m_nDepth - 1);
        if (frame.index == frame.node->size()) {
            Leave();
            return false;
        }
        m_value = &frame.node->at(frame.index++);
        return true;
    }

    NumberValue TakeNumber()
    {
        switch (m_value->type()) {
        case nlohmann::json::value_t::number_integer: {
            const auto number = m_value->template get<int64_t>();
            // Negated in unsigned arithmetic, which the smallest value survives.
            return {true,
                    number < 0,
                    number < 0 ? uint64_t{0} - static_cast<uint64_t>(number)
                               : static_cast<uint64_t>(number),
                    {}};
        }
        case nlohmann::json::value_t::number_unsigned:
            return {true, false, m_value->template get<uint64_t>(), {}};
        default:
            m_strNumber = m_value->dump();
            return {false, false, 0, m_strNumber};
        }
    }

    [[nodiscard]] StringValue TakeString() const
    {
        const auto& text = m_value->template get_ref<const typename Json::string_t&>();
        return {std::string_view(text).substr(0, stringHeadSize), text.size()};
    }

    std::string Describe()
    {
        switch (m_value->type()) {
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string: {
            const StringValue text = TakeString();
            return "the string " + Quoted(text.head, text.size);
        }
        case nlohmann::json::value_t::boolean:
            return m_value->template get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::binary:
            return "binary data";
        case nlohmann::json::value_t::discarded:
            return "a discarded value";
        default:
            return TakeNumber().Found();
        }
    }

    void Finish() const noexcept {}

private:
    void Enter()
    {
        Frame& frame = m_frames.at(m_nDepth++);
        frame.node = m_value;
        frame.item = m_value->is_object() ? m_value->cbegin() : typename Json::const_iterator();
        frame.index = 0;
        frame.envelopeNext = 0;
    }

    void Leave() noexcept { --m_nDepth; }

    std::optional<Key> Member(const std::string& key, const Json& value)
    {
        m_value = &value;
        return Key{{std::string_view(key).substr(0, stringHeadSize), key.size()}, inATree};
    }

    const Json* m_value;
    std::array<Frame, 8> m_frames{};
    std::size_t m_nDepth = 0;
    // The text of a floating-point number, for a message.
    std::string m_strNumber;
};

// nlohmann's hooks for one class, so that a program's own documents hold the
// objects in exactly the format, with the same refusals. Like ToJson, they
// write an object as its run-time class: a cash office held as a room is
// written as a cash office, and reads back as one.
template <typename Class> struct Serializer {
    // NOLINTBEGIN(readability-identifier-naming): the names nlohmann calls
    template <typename Json> static void to_json(Json& json, const Class& object)
    {
        std::optional<Json> tree;
        AsItsClass(object, [&tree](const auto& exact) { tree = DocumentTree<Json>(exact); });
        json = std::move(*tree);
    }

    template <typename Json> static Class from_json(const Json& json)
    {
        Path path;
        TreeSource<Json> source(json);
        return std::get<0>(ReadDocument<Class>(source, path));
    }

    // Reads into `object` only once the whole value has been read.
    template <typename Json> static void from_json(const Json& json, Class& object)
    {
        object = from_json(json);
    }
    // NOLINTEND(readability-identifier-naming)
};

} // namespace house_json
