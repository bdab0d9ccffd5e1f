#pragma once

// HOUSE_MODEL_EXPORT marks what a shared build of the library exports.
#include "model/Export.h"

#include <iosfwd>
#include <sstream>
#include <string>

// The object protocol shared by every domain class. Code that holds only a
// CBasicClass pointer can render, dump, name, copy, compare and check any
// object through it. No operation writes anywhere or throws an exception of
// its own: a refusal is a false result. Running out of memory, while a text is
// built or a house grows, lets std::bad_alloc propagate and leaves every
// object as it was before the call.
class HOUSE_MODEL_EXPORT CBasicClass {
public:
    virtual ~CBasicClass();

    // The object's human-readable text, in the class's own format.
    [[nodiscard]] virtual std::string ToString() const = 0;

    // A dump of the members: a header line naming the class, then one line per
    // member, every line ended by a line feed.
    [[nodiscard]] virtual std::string DebugInfo() const = 0;

    // The name of the object's run-time class, such as "CDate".
    [[nodiscard]] virtual std::string ClassName() const = 0;

    // Copies `other` into this object when its run-time type is this class (or
    // derived from it) and it is not this very object. True only when it
    // copied; a refused copy changes nothing. `other` may be null.
    virtual bool Assign(const CBasicClass* other) = 0;

    // Compares this object with `other` when its run-time type is this class
    // (or derived from it); false otherwise. An object is equal to itself.
    // `other` may be null.
    [[nodiscard]] virtual bool IsEqual(const CBasicClass* other) const = 0;

    // True when every member lies in its legal range. Nothing else checks
    // ranges: construction, copies and texts accept any values.
    [[nodiscard]] virtual bool IsValid() const = 0;

protected:
    // A fresh, empty stream for one text, in the classic "C" locale: a
    // program's global locale must not put digit grouping into a text.
    [[nodiscard]] static std::ostringstream NewTextStream();

    // The text built in `text`. Throws std::bad_alloc when the stream failed,
    // which a string stream does only when it could not grow, so that a text
    // is never returned cut short.
    [[nodiscard]] static std::string TextOf(const std::ostringstream& text);

    // The rule every Assign follows: cast `other` down to `Class` with a test
    // of its run-time type, refuse null, unfitting types and the receiver
    // itself, and otherwise copy with Class's copy assignment.
    template <typename Class> static bool AssignAs(Class& receiver, const CBasicClass* other)
    {
        const auto* source = dynamic_cast<const Class*>(other);
        if (source == nullptr || source == &receiver) {
            return false;
        }
        receiver = *source;
        return true;
    }

    // The rule every IsEqual follows: the same cast, then Class's equality
    // operator, which finds an object equal to itself.
    template <typename Class> static bool IsEqualAs(const Class& receiver, const CBasicClass* other)
    {
        const auto* source = dynamic_cast<const Class*>(other);
        return source != nullptr && receiver == *source;
    }

    // Copying through the base would slice, so only derived classes copy.
    CBasicClass() = default;
    CBasicClass(const CBasicClass&) = default;
    CBasicClass(CBasicClass&&) = default;
    CBasicClass& operator=(const CBasicClass&) = default;
    CBasicClass& operator=(CBasicClass&&) = default;
};

// Writes the object's ToString text, so that any object can be streamed
// (std::cout << house) and shows readably in test failure messages.
HOUSE_MODEL_EXPORT std::ostream& operator<<(std::ostream& out, const CBasicClass& object);
