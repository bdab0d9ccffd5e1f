#pragma once

#include "model/BasicClass.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A room: a number and a floor area in square feet. Any pair of integers can
// be stored; only IsValid judges them.
class HOUSE_MODEL_EXPORT CRoom : public CBasicClass {
public:
    // Stores number and area unchanged and unchecked.
    CRoom(int32_t number, int32_t area);

    // Copying from a cash office takes its number and area only: the copy is a
    // plain room.
    CRoom(const CRoom&) = default;
    CRoom(CRoom&&) = default;
    CRoom& operator=(const CRoom&) = default;
    CRoom& operator=(CRoom&&) = default;
    ~CRoom() override = default;

    // Reads back a text that ToString wrote: exactly "Room no. <number> covers
    // an area of <area> square feet." and a line feed, each number as a
    // stream writes an int32_t (a minus sign only below zero, no leading
    // zero). Gives the room whose ToString is `text`, for any stored values;
    // empty for every other text.
    //   CRoom::FromString("Room no. 10 covers an area of 20 square feet.\n")
    [[nodiscard]] static std::optional<CRoom> FromString(std::string_view text) noexcept;

    // The stored values, as given.
    [[nodiscard]] int32_t GetNumberOfRoom() const noexcept { return m_nNumberOfRoom; }
    [[nodiscard]] int32_t GetArea() const noexcept { return m_nArea; }

    // True when the areas and the numbers are equal.
    bool operator==(const CRoom& other) const
    {
        return m_nArea == other.m_nArea && m_nNumberOfRoom == other.m_nNumberOfRoom;
    }
    bool operator!=(const CRoom& other) const { return !(*this == other); }

    // "Room no. 10 covers an area of 20 square feet." and a line feed.
    [[nodiscard]] std::string ToString() const override;

    // "DEBUG info for 'CRoom'", then the area line, then the number line.
    [[nodiscard]] std::string DebugInfo() const override;

    // "CRoom".
    [[nodiscard]] std::string ClassName() const override;

    // Copies the number and area of another room or cash office; false for
    // null, any other class, or this very room.
    bool Assign(const CBasicClass* other) override;

    // Compares number and area with another room or cash office (its counter
    // plays no part); false for null or any other class.
    [[nodiscard]] bool IsEqual(const CBasicClass* other) const override;

    // Area and number each from 1 to 100.
    [[nodiscard]] bool IsValid() const override;

private:
    int32_t m_nNumberOfRoom;
    int32_t m_nArea;
};

// Hashes the number and the area, as the equality operator compares them, so a
// cash office seen as a room hashes as that room:
//   std::unordered_set<CRoom> rooms;
namespace std {
template <> struct HOUSE_MODEL_EXPORT hash<CRoom> {
    [[nodiscard]] std::size_t operator()(const CRoom& room) const noexcept;
};
} // namespace std
