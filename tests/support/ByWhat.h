#pragma once
// Names the instances of a table-driven test after each row's `what` text,
// so a failing row reads as what it checks.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test {

struct ByWhat {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        std::string out;
        for (const char* c = info.param.what; *c; ++c)
            out += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
        return out;
    }
};

} // namespace test
