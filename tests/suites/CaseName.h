#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test after the `name` field of its
// parameter, so that a failure says which row of the table broke.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& testCase) const
    {
        return testCase.param.name;
    }
};
