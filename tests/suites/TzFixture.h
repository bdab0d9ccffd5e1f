#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// A fixture for tests that set TZ: it puts the value from before the test
// back afterwards, so that no test sees another's zone.
class TzFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* current = std::getenv("TZ")) {
            m_savedZone = current;
        }
    }

    void TearDown() override
    {
        if (m_savedZone) {
            setenv("TZ", m_savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Only sets the variable: the conversions must notice it themselves.
    static void UseZone(const char* zone) { setenv("TZ", zone, 1); }

private:
    std::optional<std::string> m_savedZone;
};
