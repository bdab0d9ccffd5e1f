#pragma once

#include "model/Room.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A room that also has the number of its cash counter. Each operation builds on
// the room's own version and adds the counter. Through the protocol a cash
// office accepts only cash offices, while a room accepts a cash office as a
// room.
// Moves are left undeclared on purpose: a cash office is copied only through
// its virtual copy assignment, which rvalues use too.
// NOLINTNEXTLINE(cppcoreguidelines-special-member-functions)
class HOUSE_MODEL_EXPORT CCashOffice : public CRoom {
public:
    // Constructs the room part from number and area, then stores the counter;
    // nothing is checked.
    CCashOffice(int32_t number, int32_t area, int32_t counter);

    CCashOffice(const CCashOffice&) = default;
    ~CCashOffice() override = default;

    // Copies the room part, then the counter. Virtual by design, so that
    // Assign reaches the copy of the object's run-time class.
    // NOLINTNEXTLINE(cppcoreguidelines-c-copy-assignment-signature,misc-unconventional-assign-operator)
    virtual CCashOffice& operator=(const CCashOffice& other) = default;

    // Reads back a text that ToString wrote: the room's text, as
    // CRoom::FromString reads it, then " Counter no. <counter>." and a line
    // feed. Gives the cash office whose ToString is `text`; empty for every
    // other text.
    [[nodiscard]] static std::optional<CCashOffice> FromString(std::string_view text) noexcept;

    // The counter, as given.
    [[nodiscard]] int32_t GetNumberOfCounter() const noexcept { return m_nNumberOfCounter; }

    // True when the room parts and the counters are equal. Virtual, like the
    // copy assignment.
    virtual bool operator==(const CCashOffice& other) const;
    bool operator!=(const CCashOffice& other) const { return !(*this == other); }

    // The room's line, then " Counter no. 1." and a line feed.
    [[nodiscard]] std::string ToString() const override;

    // The room's complete dump, then "DEBUG info for 'CCashOffice'" and the
    // counter line.
    [[nodiscard]] std::string DebugInfo() const override;

    // "CCashOffice".
    [[nodiscard]] std::string ClassName() const override;

    // Copies another cash office; false for null, a plain room, any other
    // class, or this very cash office.
    bool Assign(const CBasicClass* other) override;

    // Compares number, area and counter with another cash office; false for
    // null, a plain room or any other class.
    [[nodiscard]] bool IsEqual(const CBasicClass* other) const override;

    // The room's ranges, then the counter from 1 to 100.
    [[nodiscard]] bool IsValid() const override;

private:
    int32_t m_nNumberOfCounter;
};

// Hashes the room part and the counter, as the equality operator compares
// them. Seen as a room, a cash office hashes by std::hash<CRoom>.
namespace std {
template <> struct HOUSE_MODEL_EXPORT hash<CCashOffice> {
    [[nodiscard]] std::size_t operator()(const CCashOffice& cashOffice) const noexcept;
};
} // namespace std
