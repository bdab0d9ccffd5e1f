// The promises of the common object protocol, checked once for every class
// through CBasicClass pointers.
#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "AcceptanceTable.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace {

struct Kind {
    const char* className;
    // Two objects of the class with different values.
    std::function<std::unique_ptr<CBasicClass>()> makeOne;
    std::function<std::unique_ptr<CBasicClass>()> makeOther;
};

std::unique_ptr<CBasicClass> MakeHouse(int32_t firstNumber)
{
    return std::make_unique<CHouse>(test_objects::RowHouse(2, firstNumber));
}

const std::array<Kind, 4> kinds = {{
    {"CDate", [] { return std::make_unique<CDate>(27, 12, 1978, 0, 0, 0); },
     [] { return std::make_unique<CDate>(1, 2, 2003, 4, 5, 6); }},
    {"CRoom", [] { return std::make_unique<CRoom>(10, 20); },
     [] { return std::make_unique<CRoom>(11, 21); }},
    {"CCashOffice", [] { return std::make_unique<CCashOffice>(10, 20, 1); },
     [] { return std::make_unique<CCashOffice>(11, 21, 2); }},
    {"CHouse", [] { return MakeHouse(10); }, [] { return MakeHouse(30); }},
}};

std::ostream& operator<<(std::ostream& out, const Kind& kind)
{
    return out << kind.className;
}

// The observable state of an object, to prove an operation left it alone.
std::string Snapshot(const CBasicClass& object)
{
    return object.ToString() + object.DebugInfo();
}

class ProtocolTest : public testing::TestWithParam<Kind> {};

// ClassName names the run-time class; the dump's first line names it too.
TEST_P(ProtocolTest, NamesItsClass)
{
    const auto object = GetParam().makeOne();
    EXPECT_EQ(object->ClassName(), GetParam().className);
    const std::string dump = object->DebugInfo();
    const std::string header = std::string("DEBUG info for '") + GetParam().className + "'\n";
    // A cash office's dump begins with its room's dump, so look for the header anywhere.
    EXPECT_NE(dump.find(header), std::string::npos) << dump;
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.back(), '\n');
}

// Null and the object itself are refused by Assign and change nothing.
TEST_P(ProtocolTest, AssignRefusesNullAndItself)
{
    const auto object = GetParam().makeOne();
    const std::string before = Snapshot(*object);
    EXPECT_FALSE(object->Assign(nullptr));
    EXPECT_FALSE(object->Assign(object.get()));
    EXPECT_EQ(Snapshot(*object), before);
}

// IsEqual refuses null and is reflexive, like the equality operators.
TEST_P(ProtocolTest, IsEqualRefusesNullAndIsReflexive)
{
    const auto object = GetParam().makeOne();
    const std::string before = Snapshot(*object);
    EXPECT_FALSE(object->IsEqual(nullptr));
    EXPECT_TRUE(object->IsEqual(object.get()));
    EXPECT_EQ(Snapshot(*object), before);
}

// A successful Assign makes the two objects equal both ways and alike in every text.
TEST_P(ProtocolTest, AssignCopiesAnotherObjectOfTheClass)
{
    const auto target = GetParam().makeOne();
    const auto source = GetParam().makeOther();
    const std::string sourceBefore = Snapshot(*source);
    EXPECT_FALSE(target->IsEqual(source.get()));

    EXPECT_TRUE(target->Assign(source.get()));

    EXPECT_EQ(Snapshot(*target), sourceBefore);
    EXPECT_EQ(Snapshot(*source), sourceBefore);
    EXPECT_TRUE(target->IsEqual(source.get()));
    EXPECT_TRUE(source->IsEqual(target.get()));
}

// IsValid only reports; it never changes the object.
TEST_P(ProtocolTest, ValidityLeavesTheObjectUnchanged)
{
    const auto object = GetParam().makeOne();
    const std::string before = Snapshot(*object);
    EXPECT_TRUE(object->IsValid());
    EXPECT_EQ(Snapshot(*object), before);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ProtocolTest, testing::ValuesIn(kinds),
                         [](const testing::TestParamInfo<Kind>& testCase) {
                             return testCase.param.className;
                         });

// Across classes, Assign and IsEqual accept exactly the receiver's own class and
// classes derived from it; a refusal changes nothing.
TEST(ProtocolCrossClassTest, AcceptsOnlyFittingRunTimeTypes)
{
    for (std::size_t receiver = 0; receiver < kinds.size(); ++receiver) {
        for (std::size_t argument = 0; argument < kinds.size(); ++argument) {
            SCOPED_TRACE(std::string(kinds.at(receiver).className) + " given " +
                         kinds.at(argument).className);
            const auto target = kinds.at(receiver).makeOne();
            const auto source = kinds.at(argument).makeOther();
            const std::string before = Snapshot(*target);
            // `kinds` lists the classes in the table's order.
            const bool fits = acceptance::accepts.at(receiver).at(argument);

            EXPECT_FALSE(target->IsEqual(source.get()));
            EXPECT_EQ(target->Assign(source.get()), fits);
            EXPECT_EQ(target->IsEqual(source.get()), fits);
            if (!fits) {
                EXPECT_EQ(Snapshot(*target), before);
            }
        }
    }
}

// A room given a cash office takes its number and area and stays a plain room.
TEST(ProtocolCrossClassTest, RoomTakesTheRoomPartOfACashOffice)
{
    CRoom room(10, 20);
    const CCashOffice cashOffice(11, 21, 2);
    const CBasicClass* argument = &cashOffice;

    EXPECT_TRUE(room.Assign(argument));
    EXPECT_EQ(room.ClassName(), "CRoom");
    EXPECT_EQ(room.ToString(), "Room no. 11 covers an area of 21 square feet.\n");
    EXPECT_TRUE(room.IsEqual(argument));
    EXPECT_FALSE(cashOffice.IsEqual(&room));
}

// Groups digits in threes with a comma, as many national locales do.
class DigitGrouping : public std::numpunct<char> {
protected:
    [[nodiscard]] char do_thousands_sep() const override { return ','; }
    [[nodiscard]] std::string do_grouping() const override { return "\3"; }
};

// Installs a digit-grouping global locale for one test, then restores the old one.
class GlobalLocaleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // std::locale takes ownership of the facet it is given.
        m_previous = std::locale::global(std::locale(
            std::locale::classic(), new DigitGrouping)); // NOLINT(cppcoreguidelines-owning-memory)
    }
    void TearDown() override { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

// Texts never group digits, whatever locale the program has made global.
TEST_F(GlobalLocaleTest, TextsIgnoreTheGlobalLocale)
{
    std::ostringstream grouped;
    grouped << 1234567;
    ASSERT_EQ(grouped.str(), "1,234,567") << "the grouping locale did not take effect";

    EXPECT_EQ(CDate(5, 3, 2024, 7, 8, 4294967295U).ToString(), "05.03.2024 - 07:08:4294967295");
    EXPECT_EQ(CDate(5, 3, 2024, 7, 8, 9).DebugInfo(), "DEBUG info for 'CDate'\n"
                                                      "      m_nDay    = 5\n"
                                                      "      m_nMonth  = 3\n"
                                                      "      m_nYear   = 2024\n"
                                                      "      m_nHour   = 7\n"
                                                      "      m_nMinute = 8\n"
                                                      "      m_nSecond = 9\n");
    EXPECT_EQ(CCashOffice(1000, -20000, 30000).ToString(),
              "Room no. 1000 covers an area of -20000 square feet.\n Counter no. 30000.\n");
    EXPECT_EQ(CCashOffice(1000, 2000, 3000).DebugInfo(), "DEBUG info for 'CRoom'\n"
                                                         "      m_nArea         = 2000\n"
                                                         "      m_nNumberOfRoom = 1000\n"
                                                         "DEBUG info for 'CCashOffice'\n"
                                                         "      m_nNumberOfCounter = 3000\n");
    const CHouse house(CDate(1, 1, 10000, 0, 0, 0));
    EXPECT_EQ(house.ToString(),
              "The house was founded on 01.01.10000 - 00:00:00 and consists of 0 rooms: \n");
    EXPECT_NE(house.DebugInfo().find("m_dtDateOfFoundation=01.01.10000 - 00:00:00\n"),
              std::string::npos);
}

} // namespace
